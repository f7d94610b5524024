#ifndef PORTCHECK_H
#define PORTCHECK_H

#include "hostfacts.h"
#include "portfinding.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// Looks on this machine for what keeps a serial port from working, and says
// for each cause found how to fix it: the user's permission on the device,
// another program holding it, a braille-display service that takes USB-serial
// adapters away from their driver, a modem manager probing new ports, and an
// FTDI adapter's latency timer. It only reads: nothing on the system changes
// unless the user runs a command it suggests.
//
// Everything is read through one root folder ("/" on a real run; the
// QOR_SYSTEM_ROOT variable or the constructor names another), as /dev, /proc,
// /sys, /etc and /usr/share below it, so a test can hand it a whole fake
// machine. What files cannot tell (owner, group and mode, the user's ids)
// comes from a HostFacts. Every read is bounded: the /proc scan in programs,
// descriptors and time, each file in bytes, and only regular files are read.
class PortCheck
{
    Q_DECLARE_TR_FUNCTIONS(PortCheck)

public:
    static constexpr int MaxProcesses = 16384;              ///< programs looked at in /proc
    static constexpr int MaxDescriptorsPerProcess = 16384;  ///< open files looked at per program
    static constexpr int MaxDescriptors = 262144;           ///< open files looked at in all
    static constexpr int ScanBudget = 3000;                 ///< ms for the whole /proc scan
    static constexpr qint64 MaxTableBytes = 1024 * 1024;    ///< /etc/group, /etc/passwd, the braille service's list
    static constexpr qint64 MaxAttributeBytes = 4096;       ///< a /sys or /proc attribute file
    static constexpr int MaxUsbDevices = 1024;              ///< entries of /sys/bus/usb/devices looked at
    static constexpr int MaxHoldersNamed = 8;

    // `facts` is not owned and must outlive the check; null means this machine's.
    explicit PortCheck(const QString &systemRoot = rootFromEnvironment(), const HostFacts *facts = nullptr);

    // QOR_SYSTEM_ROOT, or empty (this machine's root) when unset.
    static QString rootFromEnvironment();

    // The device a port name ("COM3") stands for, as a path of the checked
    // system: the target of its link in a port folder (QOR_COM_DIR), or the
    // device the name maps to even when it is absent, so that its absence is
    // what the check reports. Empty for a name that maps to nothing.
    static QString devicePathForPort(const QString &portName);

    // The findings for a device ("/dev/ttyUSB0"), most serious first; never empty.
    QList<PortFinding> checkDevice(const QString &device) const;

    // The group whose members may read and write a device of this status, when
    // joining one would help: a group other than root's with read and write.
    static bool groupGrantsAccess(const HostFacts::FileStatus &status);

    // A path or word made safe to paste into a shell.
    static QString shellQuoted(const QString &word);

private:
    struct UsbAdapter
    {
        QString id;    ///< "1a86:7523"
        QString maker;
        QString product;
    };
    struct ProcessScan
    {
        struct Program
        {
            qint64 pid = 0;
            QString name;
        };
        QList<Program> holders;
        QList<Program> brailleServices;
        QList<Program> modemManagers;
        bool complete = true;
    };

    const HostFacts &facts() const;
    QString onDisk(const QString &systemPath) const;
    QString resolveDevice(const QString &device) const;
    QByteArray readFile(const QString &systemPath, qint64 maxBytes) const;
    QString groupNameOf(uint groupId) const;
    QString userNameOf(uint userId) const;
    bool groupExists(const QString &name) const;
    bool userListedInGroup(uint groupId) const;
    ProcessScan scanProcesses(const QString &device) const;
    UsbAdapter adapterOf(const QString &ttyName) const;
    QList<UsbAdapter> pluggedUsbDevices() const;
    QStringList brailleServiceClaims() const;

    void checkPermission(const QString &device, const HostFacts::FileStatus &status, QList<PortFinding> &findings) const;
    void checkHolders(const QString &device, const ProcessScan &scan, QList<PortFinding> &findings) const;
    void checkBrailleService(const ProcessScan &scan, const UsbAdapter &adapter, QList<PortFinding> &findings) const;
    void checkModemManager(const ProcessScan &scan, const UsbAdapter &adapter, QList<PortFinding> &findings) const;
    void checkLatencyTimer(const QString &ttyName, QList<PortFinding> &findings) const;

    QString root;  ///< empty for this machine's "/"
    HostFacts ownFacts;
    const HostFacts *givenFacts = nullptr;  ///< not owned; ownFacts when null
};

#endif
