/*
 * Writes a file through a hidden temporary file beside the target and replaces the target with it
 * only in commit(), so a failed or abandoned save leaves the old file as it was. open() follows a
 * link, refuses a target that is not a regular file or is the source, and creates the temporary
 * file. commit() flushes, syncs, closes and renames. The first failure spoils every later write
 * and makes commit() discard the temporary file, as cancel() and the destructor do.
 */
#include "safesavefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr int CreateAttempts = 16;

#ifdef Q_OS_UNIX
QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif

} // namespace

SafeSaveFile::SafeSaveFile(const QString &target, QObject *parent)
    : QIODevice(parent)
    , targetPath(target)
{
}

SafeSaveFile::~SafeSaveFile()
{
    discard();
}

void SafeSaveFile::setSource(const QString &path)
{
    sourcePath = path;
}

// Only the first failure and its reason are kept. It always returns false, so a caller can return
// its result directly.
bool SafeSaveFile::fail(Failure failure, const QString &reason)
{
    if (failed == Failure::None) {
        failed = failure;
        setErrorString(reason);
    }
    return false;
}

void SafeSaveFile::discard()
{
    // An empty temporary name means no temporary file is owned, which makes a second call, or the
    // destructor's call after a commit, do nothing.
    if (temporary.fileName().isEmpty())
        return;
    temporary.close();
    temporary.remove();
    temporary.setFileName(QString());
}

bool SafeSaveFile::open(OpenMode mode)
{
    // Only WriteOnly is accepted, with Unbuffered or Truncate allowed: ReadWrite, Append or a
    // second open is refused.
    if (isOpen() || (mode & ~(Unbuffered | Truncate)) != WriteOnly) {
        qWarning("SafeSaveFile::open: only WriteOnly, once");
        return false;
    }
    failed = Failure::None;
    const QFileInfo target(targetPath);
    finalPath = targetPath;
    if (target.isSymLink()) {
        // Write where the link leads: the link stays, its file is replaced.
        finalPath = target.canonicalFilePath();
        // A link whose target does not exist resolves to an empty path.
        if (finalPath.isEmpty())
            return fail(Failure::NotRegular, QString());
    }
#ifdef Q_OS_UNIX
    struct stat existing = {};
    const bool exists = ::stat(QFile::encodeName(finalPath).constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return fail(Failure::NotRegular, QString());
    struct stat source = {};
    // Comparing device and inode catches the source even when it is reached under another name or
    // through a link.
    if (exists && !sourcePath.isEmpty() && ::stat(QFile::encodeName(sourcePath).constData(), &source) == 0
        && source.st_dev == existing.st_dev && source.st_ino == existing.st_ino)
        return fail(Failure::SameAsSource, QString());
#else
    const QFileInfo existing(finalPath);
    const bool exists = existing.exists();
    if (exists && !existing.isFile())
        return fail(Failure::NotRegular, QString());
    if (exists && !sourcePath.isEmpty() && QFileInfo(sourcePath).canonicalFilePath() == existing.canonicalFilePath())
        return fail(Failure::SameAsSource, QString());
#endif

    // Beside the target, so that the rename stays on one file system.
    const QFileInfo finalInfo(finalPath);
    // For "/a/sys.ini" the temporary file is "/a/.sys.ini." followed by a random number in base
    // 36.
    const QString stem = finalInfo.dir().filePath(QLatin1Char('.') + finalInfo.fileName() + QLatin1Char('.'));
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        temporary.setFileName(stem + QString::number(QRandomGenerator::global()->generate(), 36));
        // NewOnly: never an existing file, nor one a link leads to.
        if (temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        // Only a name that already exists, a collision, is worth another attempt; any other
        // failure ends the open at once.
        if (temporary.error() != QFileDevice::OpenError || !QFileInfo::exists(temporary.fileName())) {
            const QString reason = temporary.errorString();
            temporary.setFileName(QString());
            return fail(Failure::CannotCreate, reason);
        }
    }
    if (!temporary.isOpen()) {
        const QString reason = temporary.errorString();
        temporary.setFileName(QString());
        return fail(Failure::CannotCreate, reason);
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists)
        temporary.setPermissions(QFileInfo(finalPath).permissions());
    // Unbuffered, so each write reaches writeData() at once and a failure is recorded when it
    // happens.
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 SafeSaveFile::readData(char *, qint64)
{
    return -1;
}

qint64 SafeSaveFile::writeData(const char *data, qint64 size)
{
    // One failed write spoils the file, whatever an encoder does after it.
    if (failed != Failure::None || !temporary.isOpen())
        return -1;
    qint64 done = 0;
    // QFile may write less than it is asked to, so the loop continues until every byte is written.
    while (done < size) {
        const qint64 written = temporary.write(data + done, size - done);
        if (written <= 0) {
            fail(Failure::WriteFailed, temporary.errorString());
            return -1;
        }
        done += written;
    }
    return done;
}

bool SafeSaveFile::commit()
{
    if (!isOpen())
        return false;
    QIODevice::close();
    if (failed == Failure::None && !temporary.flush())
        fail(Failure::WriteFailed, temporary.errorString());
#ifdef Q_OS_UNIX
    // A file system that reports a full disk only when the data goes out says so here.
    if (failed == Failure::None && ::fsync(temporary.handle()) != 0 && errno != EINVAL)
        fail(Failure::WriteFailed, systemErrorText(errno));
#endif
    if (failed == Failure::None) {
        temporary.close();
        if (temporary.error() != QFileDevice::NoError)
            fail(Failure::WriteFailed, temporary.errorString());
    }
    if (failed != Failure::None) {
        discard();
        return false;
    }
#ifdef Q_OS_UNIX
    // On Unix, rename() replaces an existing target in one step, so a reader sees either the old
    // file or the new one.
    const bool renamed = ::rename(QFile::encodeName(temporary.fileName()).constData(),
                                  QFile::encodeName(finalPath).constData())
                         == 0;
    if (!renamed)
        fail(Failure::CommitFailed, systemErrorText(errno));
#else
    // QFile::rename() does not overwrite an existing file, so the target is removed first.
    QFile::remove(finalPath);
    const bool renamed = temporary.rename(finalPath);
    if (!renamed)
        fail(Failure::CommitFailed, temporary.errorString());
#endif
    if (!renamed) {
        discard();
        return false;
    }
    // Cleared so that the destructor's discard() does not remove the file that is now at the
    // target.
    temporary.setFileName(QString());
    return true;
}

void SafeSaveFile::cancel()
{
    QIODevice::close();
    discard();
}
