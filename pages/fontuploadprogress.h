#ifndef FONTUPLOADPROGRESS_H
#define FONTUPLOADPROGRESS_H

#include <QCoreApplication>
#include <QString>

// How a font upload ended.
enum class FontUploadEnd { Completed, FileOpenFailed, HeadError, Rejected, Timeout, Disconnected, Aborted };

// A font upload as the user follows it: how many characters the module took
// so far and, once it is over, how it ended, with the line that says so.
struct FontUploadProgress
{
    Q_DECLARE_TR_FUNCTIONS(FontUploadProgress)

public:
    bool started = false;  ///< an upload ran or runs
    bool running = false;
    int acknowledged = 0;  ///< characters the module took
    int total = 0;         ///< characters to send
    FontUploadEnd end = FontUploadEnd::Completed;  ///< when started and no longer running

    // A new upload of `characters` characters.
    void start(int characters);
    void finish(FontUploadEnd how);

    bool failed() const { return started && !running && end != FontUploadEnd::Completed; }
    // The line under the progress bar: how far it is, or how it ended and what to do next.
    QString text() const;
};

#endif
