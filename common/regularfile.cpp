/*
 * On Unix, opens the path with O_NONBLOCK, checks with fstat() that the open descriptor is a
 * regular file, and only then hands it to the QFile. readWhole() builds on that to read at most a
 * capped number of bytes, mapping each open outcome to its own result.
 */
#include "regularfile.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RegularFile {

Opened openForReading(QFile &file, const QString &path, QString *systemError)
{
#ifdef Q_OS_UNIX
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; fstat() of
    // what was opened decides. Reads of a regular file never block anyway.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (systemError)
            *systemError = QString::fromLocal8Bit(std::strerror(error));
        // ENOENT or ENOTDIR means the name leads nowhere; any other error, such as a denied
        // permission, is Unreadable.
        return (error == ENOENT || error == ENOTDIR) ? Opened::Missing : Opened::Unreadable;
    }
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Opened::NotRegular;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile closes the descriptor once it owns it; on failure it does
    // not, so it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (systemError)
            *systemError = file.errorString();
        return Opened::Unreadable;
    }
    return Opened::Ok;
#else
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly))
        return Opened::Ok;
    if (systemError)
        *systemError = file.errorString();
    return file.exists() ? Opened::Unreadable : Opened::Missing;
#endif
}

Read readWhole(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *systemError)
{
    QFile file;
    switch (openForReading(file, path, systemError)) {
    case Opened::Ok:
        break;
    case Opened::Missing:
        return Read::Missing;
    case Opened::NotRegular:
        return Read::NotRegular;
    case Opened::Unreadable:
        return Read::Unreadable;
    }
    // With maxBytes 65536, a file of 65537 bytes or more returns 65537 bytes here and is TooLarge;
    // a file of exactly 65536 bytes is Ok.
    QByteArray read = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (systemError)
            *systemError = file.errorString();
        return Read::Unreadable;
    }
    if (read.size() > maxBytes)
        return Read::TooLarge;
    *bytes = read;
    return Read::Ok;
}

} // namespace RegularFile
