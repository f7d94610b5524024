#include "attachmentfile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

AttachmentFile::Status AttachmentFile::probe(const QString &path, qint64 *size)
{
    const QFileInfo info(path);   // stat() only, following links
    if (!info.exists())
        return Missing;
    if (!info.isFile())
        return NotRegular;
    if (size)
        *size = info.size();
    return Ok;
}

AttachmentFile::Status AttachmentFile::open(const QString &path, qint64 countedSize)
{
    close();
    // The probe keeps devices from being opened at all (opening some has
    // effects of its own).
    const Status found = probe(path);
    if (found != Ok)
        return found;

    qint64 held = 0;
#ifdef Q_OS_UNIX
    // The path may have been swapped for a FIFO since the probe: O_NONBLOCK
    // keeps open() from waiting for a writer, and fstat() of what was
    // actually opened decides.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? Missing : Unreadable;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return NotRegular;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Unreadable;
    }
    held = qint64(status.st_size);
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? Unreadable : Missing;
    held = file.size();
#endif
    if (countedSize >= 0 && held < countedSize) {
        close();
        return Shrunk;
    }
    filePath = path;
    length = countedSize >= 0 ? countedSize : held;
    return Ok;
}

void AttachmentFile::close()
{
    file.close();
    filePath.clear();
    length = 0;
}
