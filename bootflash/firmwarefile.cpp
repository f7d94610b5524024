/*
 * Judges a firmware path before any of it reaches the module. open() turns away a missing or
 * non-regular name by looking first, then opens through RegularFile and maps its outcome to a
 * Verdict. inspect() adds the size test, and its QFile closes the file on return. reportCode() and
 * refusal() turn a verdict into the run's report code and a reason for the user.
 */
#include "firmwarefile.h"

#include "loaderprotocol.h"
#include "regularfile.h"
#include "upgradeevent.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>

namespace FirmwareFile {

namespace {

QString translated(const char *text)
{
    // Uses the same context the QT_TRANSLATE_NOOP markers below give, so marked texts are the ones
    // looked up.
    return QCoreApplication::translate("FirmwareFile", text);
}

} // namespace

Inspection open(QFile &file, const QString &path)
{
    Inspection inspection;
    // A device or FIFO is not opened at all: a FIFO's open() waits for a
    // writer, and a device has no end.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        inspection.verdict = Verdict::Missing;
        // Gives Missing a reason here, because the opener's systemError is never reached on this
        // path.
        inspection.systemError = QString::fromLocal8Bit(std::strerror(ENOENT));
        return inspection;
    }
    if (!info.isFile()) {
        inspection.verdict = Verdict::NotRegular;
        return inspection;
    }
    QString systemError;
    // Missing and Unreadable break out to copy the opener's reason; Ok and NotRegular return
    // without one.
    switch (RegularFile::openForReading(file, path, &systemError)) {
    case RegularFile::Opened::Ok:
        // The size is set only for Ok, and the file stays open for the caller.
        inspection.size = file.size();
        return inspection;
    case RegularFile::Opened::NotRegular:
        inspection.verdict = Verdict::NotRegular;
        return inspection;
    case RegularFile::Opened::Missing:
        inspection.verdict = Verdict::Missing;
        break;
    case RegularFile::Opened::Unreadable:
        inspection.verdict = Verdict::Unreadable;
        break;
    }
    inspection.systemError = systemError;
    return inspection;
}

Inspection inspect(const QString &path)
{
    QFile file;
    Inspection inspection = open(file, path);
    if (inspection.verdict == Verdict::Ok && !LoaderProtocol::bodySizeValid(inspection.size))
        inspection.verdict = Verdict::WrongSize;
    return inspection;
}

qint32 reportCode(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Ok:
        return 0;
    case Verdict::Missing:
    case Verdict::Unreadable:
        return UpgradeCode::FileOpenError;
    case Verdict::NotRegular:
    case Verdict::WrongSize:
        return UpgradeCode::FileError;
    }
    return UpgradeCode::FileError;
}

QString refusal(const Inspection &inspection)
{
    switch (inspection.verdict) {
    case Verdict::Ok:
        return QString();
    case Verdict::Missing:
    case Verdict::Unreadable:
        return translated(QT_TRANSLATE_NOOP("FirmwareFile", "cannot be read: %1")).arg(inspection.systemError);
    case Verdict::NotRegular:
        return translated(QT_TRANSLATE_NOOP("FirmwareFile", "not a regular file"));
    case Verdict::WrongSize:
        return sizeRefusal(inspection.size);
    }
    return QString();
}

QString sizeRefusal(qint64 fileSize)
{
    // Grouped as "1,234" in every language: the number is the file's, not a sentence's.
    const QString bytes = QLocale(QLocale::English, QLocale::UnitedStates).toString(fileSize);
    // The first test keeps the subtraction from going negative. A 4,294,967,300-byte file leaves a
    // 4,294,967,296-byte body, one past 0xFFFFFFFF, so it gets the 4 GiB text. A 1,234-byte file
    // gets the units text.
    if (fileSize >= LoaderProtocol::HeadWordSize && fileSize - LoaderProtocol::HeadWordSize > qint64(0xFFFFFFFFu))
        return translated(QT_TRANSLATE_NOOP("FirmwareFile", "%1 bytes: a firmware body is at most 4 GiB")).arg(bytes);
    return translated(QT_TRANSLATE_NOOP(
                          "FirmwareFile",
                          "%1 bytes: a firmware file is a 4-byte head and a body of whole 16-byte units"))
        .arg(bytes);
}

} // namespace FirmwareFile
