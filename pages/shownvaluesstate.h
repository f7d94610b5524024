#ifndef SHOWNVALUESSTATE_H
#define SHOWNVALUESSTATE_H

#include <QCoreApplication>
#include <QString>

// Whether the values the settings page shows are the module's, and what the
// page says about them. While the module is not connected the values are
// those of the last connection (or none were ever read); an edit made then is
// not sent: the next connection reads the module's values, which replace it,
// and the page says so once.
class ShownValuesState
{
    Q_DECLARE_TR_FUNCTIONS(ShownValuesState)

public:
    enum class Note {
        None,                ///< connected: the values are the module's
        NeverRead,           ///< not connected, and no values were read in this run
        FromLastConnection,  ///< not connected: the values are those of the last connection
        EditsDiscarded,      ///< connected again: edits made meanwhile were replaced by the module's values
    };

    // The link's state as it is now; true when the note changed.
    bool follow(bool connected);
    // The user changed a value on the page.
    void edited();

    bool isConnected() const { return connected; }
    // An edit made now goes to the module (else it waits to be replaced).
    bool sendsEdits() const { return connected; }
    bool hasOfflineEdits() const { return offlineEdits; }
    Note note() const { return shownNote; }
    QString noteText() const;

private:
    bool connected = false;
    bool everConnected = false;
    bool offlineEdits = false;  ///< edited while not connected, not yet replaced
    Note shownNote = Note::NeverRead;
};

#endif
