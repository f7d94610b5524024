#include "fontfileerror.h"

#include "fontsheet.h"
#include "mcmfontfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString FontFileError::reasonText() const
{
    switch (reason) {
    case None:
        return QString();
    case NotAFile:
        return tr("not a regular file");
    case TooLarge:
        return tr("larger than %1 bytes").arg(limit);
    case Unreadable:
        return tr("cannot be read (%1)").arg(systemError);
    case WrongHead:
        return tr("the first line is not \"MAX7456\"");
    case BadLine:
        return tr("the line is not eight binary digits");
    case TooFewLines:
        return tr("the file ends here; a font has %1 lines").arg(McmFontFile::LineCount);
    case TooManyLines:
        return tr("more than %1 lines").arg(McmFontFile::LineCount);
    case NotAPicture:
        return tr("not a PNG picture, or a damaged one");
    case WrongPictureSize:
        return tr("the picture is %1 x %2 pixels; a font sheet is %3")
            .arg(pictureSize.width())
            .arg(pictureSize.height())
            .arg(FontSheet::acceptedSizes());
    case WriteFailed:
        return tr("cannot be written (%1)").arg(systemError);
    }
    return QString();
}

QString FontFileError::message() const
{
    const QString name = QFileInfo(file).fileName().isEmpty() ? file : QFileInfo(file).fileName();
    if (line > 0)
        return tr("%1, line %2: %3").arg(name).arg(line).arg(reasonText());
    return tr("%1: %2").arg(name, reasonText());
}

FontFileError FontFileError::readWholeFile(const QString &path, qint64 maxSize, QByteArray *bytes)
{
    // The check keeps devices from being opened at all (opening some has effects).
    const QFileInfo info(path);
    if (!info.isFile())
        return FontFileError(NotAFile, path);
    QFile file;
#ifdef Q_OS_UNIX
    if (info.isNativePath()) {
        // The name may have been swapped for a FIFO since: open without
        // waiting for a writer, and look at what was opened.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            FontFileError error(Unreadable, path);
            error.systemError = QString::fromLocal8Bit(std::strerror(errno));
            return error;
        }
        struct stat opened = {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return FontFileError(NotAFile, path);
        }
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            FontFileError error(Unreadable, path);
            error.systemError = file.errorString();
            return error;
        }
    }
#endif
    if (!file.isOpen()) {
        file.setFileName(path);  // a resource, or not Unix
        file.open(QIODevice::ReadOnly);
    }
    if (file.isOpen())
        *bytes = file.read(maxSize + 1);
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        FontFileError error(Unreadable, path);
        error.systemError = file.errorString();
        return error;
    }
    if (bytes->size() > maxSize) {
        FontFileError error(TooLarge, path);
        error.limit = maxSize;
        return error;
    }
    return FontFileError();
}
