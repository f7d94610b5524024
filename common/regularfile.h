#ifndef REGULARFILE_H
#define REGULARFILE_H

#include <QByteArray>
#include <QString>

class QFile;

// Opens a file from outside for reading when it is a regular file, without
// ever waiting: a name checked as a regular file may have been swapped for a
// FIFO (whose open() waits for a writer that may never come) or a device by
// the time it is opened. Callers check the name first, so that devices are
// not opened at all; this decides on what was actually opened.
namespace RegularFile {

enum class Opened {
    Ok,          ///< `file` is open for reading
    Missing,     ///< no such file (or a folder on its path is not one)
    NotRegular,  ///< what was opened is a FIFO, device, folder…
    Unreadable,  ///< any other failure; `systemError` says which
};

// `file` must not be open; it is left closed unless the result is Ok.
Opened openForReading(QFile &file, const QString &path, QString *systemError = nullptr);

enum class Read {
    Ok,          ///< `bytes` holds the whole file
    Missing,
    NotRegular,
    TooLarge,    ///< more than maxBytes
    Unreadable,  ///< `systemError` says why
};

// Reads a whole regular file of at most maxBytes, opened as openForReading()
// does. One byte past the cap is read rather than trusting the size the folder
// reports, so a file that grows, or a sparse one of gigabytes, costs no more.
Read readWhole(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *systemError = nullptr);

} // namespace RegularFile

#endif
