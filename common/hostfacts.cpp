/*
 * Reads file status and the process's user and group identity from the POSIX calls on Unix.
 * Elsewhere status says only Other or Missing, the user id is 0, there are no groups, the user
 * name comes from USER and group names are empty.
 */
#include "hostfacts.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

HostFacts::FileStatus HostFacts::status(const QString &path) const
{
    FileStatus result;
#ifdef Q_OS_UNIX
    struct stat info = {};
    // A failing stat, for a missing path or a dangling link, leaves type Missing with owner, group
    // and mode 0.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return result;
    if (S_ISCHR(info.st_mode))
        result.type = FileType::CharDevice;
    else if (S_ISREG(info.st_mode))
        result.type = FileType::RegularFile;
    else if (S_ISDIR(info.st_mode))
        result.type = FileType::Folder;
    else
        result.type = FileType::Other;
    result.owner = info.st_uid;
    result.group = info.st_gid;
    // The file-type bits are dropped: a character device's 020660 becomes 0660.
    result.mode = info.st_mode & 07777;
#else
    if (QFile::exists(path))
        result.type = FileType::Other;
#endif
    return result;
}

uint HostFacts::userId() const
{
#ifdef Q_OS_UNIX
    return ::geteuid();
#else
    // PortCheck reads 0 as root and skips its permission check.
    return 0;
#endif
}

QList<uint> HostFacts::groupIds() const
{
    QList<uint> ids;
#ifdef Q_OS_UNIX
    ids << ::getegid();
    // A first call with size 0 only returns the count; the second fills the vector.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<size_t>(count));
        const int got = ::getgroups(count, groups.data());
        // The effective group may reappear among the supplementary ones, so duplicates are
        // skipped; a second call that fails returns -1 and adds nothing.
        for (int i = 0; i < got; ++i) {
            if (!ids.contains(groups[size_t(i)]))
                ids << groups[size_t(i)];
        }
    }
#endif
    return ids;
}

QString HostFacts::userName() const
{
#ifdef Q_OS_UNIX
    struct passwd entry = {};
    struct passwd *found = nullptr;
    std::vector<char> buffer(16384);
    // The reentrant lookup needs a buffer from the caller; when the uid has no entry or the call
    // fails, USER is used.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
#endif
    return qEnvironmentVariable("USER");
}

QString HostFacts::groupName(uint groupId) const
{
#ifdef Q_OS_UNIX
    struct group entry = {};
    struct group *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(gid_t(groupId), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
#else
    Q_UNUSED(groupId);
#endif
    return QString();
}

qint64 HostFacts::processId() const
{
    return QCoreApplication::applicationPid();
}
