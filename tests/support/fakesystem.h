#ifndef FAKESYSTEM_H
#define FAKESYSTEM_H

#include "hostfacts.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

// A made-up machine for the port check in a temporary folder: /dev, /proc,
// /sys and /etc below one root, laid out as the kernel and the system lay
// them out. What a test cannot give a file without root (a device's owner,
// group and mode, another user, the groups of this session) is stated here
// and answered through HostFacts; everything else is real files and links.
class FakeSystem : public HostFacts
{
public:
    FakeSystem();

    bool isValid() const { return folder.isValid(); }
    QString root() const { return folder.path(); }
    // The file at `systemPath` ("/etc/group") in the tree.
    QString onDisk(const QString &systemPath) const;

    // Who runs the check: these groups are the session's; /etc/group and
    // /etc/passwd are written separately (addGroup, addUser).
    void setUser(uint userId, const QString &name, const QList<uint> &sessionGroups);
    void addUser(const QString &name, uint userId, uint primaryGroup);
    void addGroup(const QString &name, uint groupId, const QStringList &members = {});

    // A character device of this owner, group and mode (e.g. 0660).
    void addDevice(const QString &systemPath, uint owner, uint group, uint mode);
    void addFile(const QString &systemPath, const QByteArray &contents);
    void addLink(const QString &systemPath, const QString &target);

    // A running program: /proc/<pid>/comm and an fd link per open file.
    void addProcess(qint64 pid, const QString &name, const QStringList &openFiles = {});
    void setOwnProcess(qint64 pid) { ownPid = pid; }

    // A USB adapter as sysfs shows it: the USB device with its ids and names,
    // and, when `ttyName` is given, its serial port with the FTDI driver's
    // latency timer (when `latencyTimer` is not negative).
    void addUsbAdapter(const QString &vendorId, const QString &productId, const QString &maker,
                       const QString &product, const QString &ttyName = QString(), int latencyTimer = -1);

    FileStatus status(const QString &path) const override;
    uint userId() const override { return uid; }
    QList<uint> groupIds() const override { return sessionGroups; }
    QString userName() const override { return name; }
    QString groupName(uint) const override { return QString(); }
    qint64 processId() const override { return ownPid; }

private:
    void appendLine(const QString &systemPath, const QString &line);

    QTemporaryDir folder;
    QHash<QString, FileStatus> devices;  ///< by canonical path on disk
    uint uid = 1000;
    QString name = QStringLiteral("pilot");
    QList<uint> sessionGroups{1000};
    qint64 ownPid = 1;
    int usbPorts = 0;
};

#endif
