#ifndef PORTCHECK_H
#define PORTCHECK_H

#include "hostfacts.h"
#include "portfinding.h"
#include "systemview.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// Looks on this machine for what keeps a serial port from working, and says
// for each cause found how to fix it: the user's permission on the device,
// another program holding it, a braille-display service that takes USB-serial
// adapters away from their driver, a modem manager probing new ports, and an
// FTDI adapter's latency timer. It only reads (through a SystemView): nothing
// on the system changes unless the user runs a command it suggests.
//
// The machine is read through one root folder: "/", or the folder that the
// QOR_SYSTEM_ROOT variable or the constructor names, so that a test can hand
// it a whole made-up machine.
class PortCheck
{
    Q_DECLARE_TR_FUNCTIONS(PortCheck)

public:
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

    // Whether joining the device's group would let a user read and write it:
    // a group other than root's, with read and write.
    static bool groupGrantsAccess(const HostFacts::FileStatus &status);

    // A word made safe to paste into a shell.
    static QString shellQuoted(const QString &word);

private:
    const HostFacts &facts() const;

    void checkPermission(const SystemView &system, const QString &device, const HostFacts::FileStatus &status,
                         QList<PortFinding> &findings) const;
    void checkHolders(const QString &device, const SystemView::ProgramScan &scan, QList<PortFinding> &findings) const;
    void checkBrailleService(const SystemView &system, const SystemView::ProgramScan &scan,
                             const SystemView::UsbDevice &adapter, QList<PortFinding> &findings) const;
    void checkModemManager(const SystemView::ProgramScan &scan, const SystemView::UsbDevice &adapter,
                           QList<PortFinding> &findings) const;
    void checkLatencyTimer(const SystemView &system, const QString &ttyName, QList<PortFinding> &findings) const;

    QString root;
    HostFacts ownFacts;
    const HostFacts *givenFacts = nullptr;  ///< not owned; ownFacts when null
};

#endif
