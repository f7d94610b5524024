#ifndef UPLOADFAILURE_H
#define UPLOADFAILURE_H

#include <QMetaType>
#include <QString>

// Why a feedback submission failed, told once by the upload engine: the step
// that failed, with the numeric codes the feedback program has always used,
// the server's own words, and what became of the part of the submission
// already stored. Composing the text for the user is left to the page that
// shows it.
struct UploadFailure
{
    enum class Step : qint8 {
        Connect = 1,       ///< connecting to the server failed
        Login = 2,         ///< the login failed
        Store = 3,         ///< storing a file failed ("user_advice.txt" or an attachment)
        MakeFolder = 4,    ///< creating the submission's folder failed
        NoProgress = 100   ///< watchdog: nothing moved for more than 40 ticks
    };

    enum class Leftover {
        None,      ///< nothing had been stored
        Removed,   ///< what had been stored was removed again
        Kept       ///< what had been stored could not be removed
    };

    Step step = Step::Connect;
    QString serverWords;     ///< one bounded line; empty for the watchdog
    Leftover leftover = Leftover::None;
    QString leftoverWords;   ///< why it was kept: one bounded line

    qint8 code() const { return qint8(step); }

    // Text from outside (a server's reply) as one printable line of at most
    // kWordsCharacters characters.
    static constexpr int kWordsCharacters = 160;
    static QString oneLine(const QString &text);
};

Q_DECLARE_METATYPE(UploadFailure)

#endif
