#ifndef STATUSWIDGET_H
#define STATUSWIDGET_H

#include <QWidget>

class QLabel;
class QPushButton;

// The status bar: one line of white text at the left edge.
class statusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit statusWidget(QWidget *parent = nullptr);

    QString text() const;

public slots:
    // Maps a link status code to its text; codes outside the table are ignored.
    void statusTextChanged(quint16 text);
    void statusTextChanged(QString str);
    void onDisplayCloseCOMPort();
    // The open port has not answered for the link's time-out: "Disconnected"
    // stays when the module had answered, otherwise the bar says so; either way
    // the text's tool tip names the usual causes until the next text.
    void showNoAnswer(const QString &portName);
    // The port could not be opened or went away: the text, and beside it
    // "Port check..." until the next text.
    void showPortFailure(const QString &message);
    // A port asked for by name (the command line's --connect) is not among
    // the ports `listed`: nothing was connected.
    void showPortNotListed(const QString &portName, const QStringList &listed);
    // The module answered as its bootloader: an upgrade did not finish, and
    // flashing firmware brings it back.
    void showBootloaderWaiting();

signals:
    // "Port check..." was pressed.
    void portCheckRequested();

private:
    void showText(const QString &text);

    QLabel *statusLabel = nullptr;
    QPushButton *portCheckButton = nullptr;  ///< shown beside a port failure or silence
    bool disconnectedShown = false;  ///< the text is the link's "Disconnected"
};

#endif
