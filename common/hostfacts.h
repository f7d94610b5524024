#ifndef HOSTFACTS_H
#define HOSTFACTS_H

#include <QList>
#include <QString>

// What the port check asks the operating system directly instead of reading
// it from a file: a file's owner, group and mode, and who the user is. These
// are what a test cannot give a fake tree without root (no chown, no other
// user), so a test states them through a subclass; this class reads the real ones.
class HostFacts
{
public:
    enum class FileType { Missing, CharDevice, RegularFile, Folder, Other };

    struct FileStatus
    {
        FileType type = FileType::Missing;
        uint owner = 0;  ///< user id
        uint group = 0;  ///< group id
        uint mode = 0;   ///< permission bits only (07777)
    };

    virtual ~HostFacts() = default;

    // The status of what `path` leads to (links followed), as stat(2) gives it.
    virtual FileStatus status(const QString &path) const;

    virtual uint userId() const;
    // The groups this process runs with: the effective group and the
    // supplementary ones. A group the user joined after logging in is not here.
    virtual QList<uint> groupIds() const;
    virtual QString userName() const;
    // The name of a group the group file does not list (a directory service's).
    virtual QString groupName(uint groupId) const;
    // This program, so that a port it holds itself is not reported as taken.
    virtual qint64 processId() const;
};

#endif
