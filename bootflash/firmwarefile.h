#ifndef FIRMWAREFILE_H
#define FIRMWAREFILE_H

#include <QString>

class QFile;

// What the loader takes as a firmware file (.osdf): a regular file that can be
// read, of a 4-byte head word and a body of whole 16-byte units. Those who can
// look before the module's port is touched do (the Info page, the download
// dialog, qorflash); the run looks again at what it opened. The reasons are
// words for the user, translated under "FirmwareFile" where the program has
// loaded a translation.
namespace FirmwareFile {

enum class Verdict {
    Ok,
    Missing,     ///< no such file
    NotRegular,  ///< a folder, FIFO, device…
    Unreadable,  ///< systemError says why
    WrongSize,   ///< not a head word and whole 16-byte units (or larger than the loader can send)
};

struct Inspection
{
    Verdict verdict = Verdict::Ok;
    qint64 size = 0;      ///< bytes, once opened
    QString systemError;  ///< for Missing and Unreadable

    bool refused() const { return verdict != Verdict::Ok; }
};

// Opens `path` for reading without ever waiting: a name that is no regular
// file is not opened at all, and what was opened is checked again. `file` is
// left open only when the verdict is Ok; the size is not judged here.
Inspection open(QFile &file, const QString &path);
// open(), then the size; the file is closed again.
Inspection inspect(const QString &path);

// The report a refusal ends a run with: FileOpenError for a file that cannot
// be read, FileError for one that is no firmware; 0 for Ok.
qint32 reportCode(Verdict verdict);
// Why, e.g. "1,234 bytes: a firmware file is a 4-byte head and a body of whole
// 16-byte units", "not a regular file", "cannot be read: Permission denied";
// empty for Ok.
QString refusal(const Inspection &inspection);
QString sizeRefusal(qint64 fileSize);

} // namespace FirmwareFile

#endif
