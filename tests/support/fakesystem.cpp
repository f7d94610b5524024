/*
 * Builds a fake root in a temporary folder. Password and group lines, sysfs USB trees, /proc
 * entries and links are written there as real files. A device's owner, group and mode are kept in
 * a table keyed by canonical on-disk path, which status() consults before falling back to the real
 * HostFacts lookup. setUser and setOwnProcess only set fields that the HostFacts overrides return.
 * Every add method takes a system path, maps it below the root through onDisk(), and creates the
 * parent folders it needs.
 */
#include "fakesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FakeSystem::FakeSystem()
{
    // Made up front so that code listing these folders finds them even when a test adds nothing
    // below them.
    for (const char *path : {"dev", "proc", "sys/class/tty", "sys/bus/usb/devices", "etc"})
        QDir(folder.path()).mkpath(QLatin1String(path));
}

QString FakeSystem::onDisk(const QString &systemPath) const
{
    // The leading slash makes a relative and an absolute system path map alike: "dev//ttyUSB0" and
    // "/dev/ttyUSB0" both become root + "/dev/ttyUSB0".
    return folder.path() + QDir::cleanPath(QLatin1Char('/') + systemPath);
}

void FakeSystem::setUser(uint userId, const QString &userName, const QList<uint> &groups)
{
    uid = userId;
    name = userName;
    sessionGroups = groups;
}

void FakeSystem::addUser(const QString &userName, uint userId, uint primaryGroup)
{
    // For example, addUser("pilot", 1000, 1000) appends "pilot:x:1000:1000::/home/pilot:/bin/sh";
    // %1 fills both the name and the home folder.
    appendLine(QStringLiteral("/etc/passwd"), QStringLiteral("%1:x:%2:%3::/home/%1:/bin/sh")
                                                   .arg(userName)
                                                   .arg(userId)
                                                   .arg(primaryGroup));
}

void FakeSystem::addGroup(const QString &groupName, uint groupId, const QStringList &members)
{
    // Members are joined with commas, and an empty list leaves the last field empty, as in
    // "dialout:x:20:".
    appendLine(QStringLiteral("/etc/group"),
               QStringLiteral("%1:x:%2:%3").arg(groupName).arg(groupId).arg(members.join(QLatin1Char(','))));
}

void FakeSystem::addDevice(const QString &systemPath, uint owner, uint group, uint mode)
{
    // The empty file gives the path existence and a canonical name; the stated owner, group and
    // mode live only in the table.
    addFile(systemPath, QByteArray());
    FileStatus device;
    device.type = FileType::CharDevice;
    device.owner = owner;
    device.group = group;
    device.mode = mode;
    // The key is the canonical path, so a lookup through a link to the device finds the same
    // entry. This needs the file made just above, because canonicalFilePath() of a missing file is
    // empty.
    devices.insert(QFileInfo(onDisk(systemPath)).canonicalFilePath(), device);
}

void FakeSystem::addFile(const QString &systemPath, const QByteArray &contents)
{
    const QString path = onDisk(systemPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

void FakeSystem::addLink(const QString &systemPath, const QString &target)
{
    const QString path = onDisk(systemPath);
    QDir().mkpath(QFileInfo(path).path());
    // Removing first lets a call replace an existing link, since QFile::link does not overwrite a
    // path that exists.
    QFile::remove(path);
    QFile::link(target, path);
}

void FakeSystem::addProcess(qint64 pid, const QString &programName, const QStringList &openFiles)
{
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    addFile(process + QStringLiteral("/comm"), programName.toUtf8() + '\n');
    QDir().mkpath(onDisk(process + QStringLiteral("/fd")));
    // Descriptors 0 to 2 as a terminal program has them, then the files.
    for (int fd = 0; fd < 3; ++fd)
        addLink(process + QStringLiteral("/fd/%1").arg(fd), QStringLiteral("/dev/pts/0"));
    // Open files take descriptors from 3 upward in list order, so two files become fd/3 and fd/4.
    for (int i = 0; i < openFiles.size(); ++i)
        addLink(process + QStringLiteral("/fd/%1").arg(i + 3), openFiles.at(i));
}

void FakeSystem::addUsbAdapter(const QString &vendorId, const QString &productId, const QString &maker,
                               const QString &product, const QString &ttyName, int latencyTimer)
{
    // Each adapter gets the next bus port, "1-1", "1-2" and so on, so no two adapters share a
    // sysfs folder.
    ++usbPorts;
    const QString bus = QStringLiteral("1-%1").arg(usbPorts);
    const QString device = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/") + bus;
    addFile(device + QStringLiteral("/idVendor"), vendorId.toLatin1() + '\n');
    addFile(device + QStringLiteral("/idProduct"), productId.toLatin1() + '\n');
    if (!maker.isEmpty())
        addFile(device + QStringLiteral("/manufacturer"), maker.toUtf8() + '\n');
    if (!product.isEmpty())
        addFile(device + QStringLiteral("/product"), product.toUtf8() + '\n');
    // The relative target climbs from /sys/bus/usb/devices three levels up to /sys and into the
    // device folder, so it resolves inside the fake root.
    addLink(QStringLiteral("/sys/bus/usb/devices/") + bus, QStringLiteral("../../../devices/pci0000:00/0000:00:14.0/usb1/") + bus);
    if (ttyName.isEmpty())
        return;

    // The interface, the serial port below it, and the tty class's link to the port.
    const QString port = device + QStringLiteral("/%1:1.0/%2").arg(bus, ttyName);
    QDir().mkpath(onDisk(port));
    if (latencyTimer >= 0)
        addFile(port + QStringLiteral("/latency_timer"), QByteArray::number(latencyTimer) + '\n');
    QDir().mkpath(onDisk(QStringLiteral("/sys/class/tty/") + ttyName));
    // The link sits in /sys/class/tty/<name>, climbs three levels to /sys and points at the port
    // folder made above.
    addLink(QStringLiteral("/sys/class/tty/%1/device").arg(ttyName),
            QStringLiteral("../../../devices/pci0000:00/0000:00:14.0/usb1/%1/%1:1.0/%2").arg(bus, ttyName));
}

HostFacts::FileStatus FakeSystem::status(const QString &path) const
{
    // A path that leads to a recorded device, directly or through links, gets the stated status;
    // every other path gets the real file's status.
    const auto device = devices.constFind(QFileInfo(path).canonicalFilePath());
    return device != devices.constEnd() ? *device : HostFacts::status(path);
}

void FakeSystem::appendLine(const QString &systemPath, const QString &line)
{
    const QString path = onDisk(systemPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Append mode lets repeated addUser and addGroup calls build the file one line at a time.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}
