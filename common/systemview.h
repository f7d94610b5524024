#ifndef SYSTEMVIEW_H
#define SYSTEMVIEW_H

#include "hostfacts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A machine as the port check reads it: /dev, /proc, /sys, /etc and /usr/share
// below one root folder ("/" on a real run, a made-up tree in tests), and what
// files cannot tell through a HostFacts. It only reads, and every read is
// bounded: the /proc scan in programs, open files and time, each file in bytes;
// only regular files are read (never a FIFO that could wait forever), and text
// from outside comes back printable.
class SystemView
{
public:
    static constexpr int MaxProcesses = 16384;              ///< programs looked at in /proc
    static constexpr int MaxDescriptorsPerProcess = 16384;  ///< open files looked at per program
    static constexpr int MaxDescriptors = 262144;           ///< open files looked at in all
    static constexpr int ScanBudget = 1000;                 ///< ms for the whole /proc scan (the window waits for it)
    static constexpr qint64 MaxTableBytes = 1024 * 1024;    ///< /etc/group, /etc/passwd, lists of packages
    static constexpr qint64 MaxAttributeBytes = 4096;       ///< a /sys or /proc attribute file
    static constexpr int MaxUsbDevices = 1024;              ///< entries of /sys/bus/usb/devices looked at
    static constexpr int MaxLinkHops = 16;

    struct UsbDevice
    {
        QString id;  ///< "1a86:7523"; empty when unknown
        QString maker;
        QString product;
    };
    struct Program
    {
        qint64 pid = 0;
        QString name;  ///< as /proc/<pid>/comm says
    };
    struct ProgramScan
    {
        QList<Program> holders;  ///< programs with the device open (never this one)
        QList<Program> named;    ///< running programs of the names asked for
        bool complete = true;    ///< false when a bound ended the scan early
    };

    // `facts` must outlive the view. An empty root or "/" is this machine's.
    SystemView(const QString &systemRoot, const HostFacts &facts);

    const HostFacts &facts() const { return hostFacts; }
    QString onDisk(const QString &systemPath) const;

    // The device a path leads to, links followed inside the tree ("/dev/ttyUSB0"
    // for "/dev/serial/by-id/usb-…"); the path itself when it is no link.
    QString resolveDevice(const QString &device) const;
    HostFacts::FileStatus status(const QString &systemPath) const;
    // At most `maxBytes` of a regular file; empty for anything else.
    QByteArray readFile(const QString &systemPath, qint64 maxBytes) const;

    QString groupName(uint groupId) const;  ///< empty when nothing names it
    QString userName(uint userId) const;    ///< the number when nothing names it
    std::optional<uint> groupId(const QString &name) const;  ///< from the group file
    // The group file (or the user's primary group) lists the user in it.
    bool userListedInGroup(uint groupId) const;

    ProgramScan scanPrograms(const QString &device, const QStringList &names) const;

    // The USB device behind a serial port ("ttyUSB0"), or nothing.
    UsbDevice adapterOf(const QString &ttyName) const;
    QList<UsbDevice> pluggedUsbDevices() const;

    // A name that is safe in a path, a rule or a command as it is.
    static bool isPlainName(const QString &name);
    // Text from outside as it may be shown: trimmed, short, no control characters.
    static QString printable(const QString &text);

private:
    static QByteArray readOnDisk(const QString &path, qint64 maxBytes);
    static UsbDevice usbDeviceIn(const QString &folder);
    QList<QStringList> table(const char *systemPath) const;

    QString root;  ///< empty for this machine's "/"
    const HostFacts &hostFacts;
};

#endif
