/*
 * Diagnoses, on Linux, why a serial port may not work, returning findings that each carry a
 * severity, a cause, a translated message and an optional shell command for the user. checkDevice
 * builds a SystemView from the system root and the HostFacts in use, resolves the device, then
 * runs its checks in a fixed order, each appending to one shared list: existence and type,
 * permission, programs holding the port, the brltty braille service, ModemManager and the FTDI
 * latency timer. The list is then sorted by severity. HostFacts handed to the constructor replace
 * the real ones, so a test can state ownership and identity.
 */
#include "portcheck.h"

#include "comportmap.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// USB-serial chips the braille display service takes for displays built on
// them, for a system where its own list (its AppStream metainfo) is not installed.
struct ClaimedChip
{
    // USB vendor:product in lowercase hex, the same vvvv:pppp form brailleServiceClaims produces.
    const char *id;
    const char *name;
};
// Used twice: as the claims when the installed list yields none, and to name an adapter that
// reports no maker or product.
constexpr ClaimedChip brailleClaimedChips[] = {
    {"0403:6001", "FTDI FT232R"},
    {"0921:1200", "GoHubs MCT"},
    {"10c4:ea60", "Silicon Labs CP210x"},
    {"10c4:ea80", "Silicon Labs CP210x"},
    {"1a86:7523", "WCH CH340"},
};
const char brailleServiceList[] = "/usr/share/metainfo/org.a11y.brltty.metainfo.xml";
const char brailleServiceName[] = "brltty";
const char modemManagerName[] = "ModemManager";

// ls-style text for a character device: the leading 'c' is fixed and only the nine permission bits
// show, so setuid and sticky bits vanish. Example: 0660 sets 0400, 0200, 040 and 020, giving
// crw-rw----.
QString modeText(uint mode)
{
    QString text = QStringLiteral("c---------");
    static const char letters[] = "rwx";
    for (int bit = 0; bit < 9; ++bit) {
        if (mode & (0400u >> bit))
            text[1 + bit] = QLatin1Char(letters[bit % 3]);
    }
    return text;
}

QString describeAdapter(const SystemView::UsbDevice &adapter)
{
    // Trimmed so that a missing maker or product leaves no stray space, and both missing give
    // empty.
    QString name = (adapter.maker + QLatin1Char(' ') + adapter.product).trimmed();
    // Only an unnamed adapter falls back to the chip table; the result can still be empty, and
    // checkBrailleService then writes a generic name.
    if (name.isEmpty()) {
        for (const ClaimedChip &chip : brailleClaimedChips) {
            if (adapter.id == QLatin1String(chip.id))
                name = QLatin1String(chip.name);
        }
    }
    return name;
}

// The USB ids the braille display service takes: its installed list, or ours.
QStringList brailleServiceClaims(const SystemView &system)
{
    QStringList claims;
    const QByteArray list = system.readFile(QLatin1String(brailleServiceList), SystemView::MaxTableBytes);
    // Finds modalias text such as usb:v0403p6001 anywhere in the file; other fields are ignored.
    static const QRegularExpression modalias(QStringLiteral("usb:v([0-9A-Fa-f]{4})p([0-9A-Fa-f]{4})"));
    auto matches = modalias.globalMatch(QString::fromUtf8(list));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Lower-cased to vvvv:pppp so the ids compare with the chip table and with adapter ids; an
        // id the file repeats is added once.
        const QString id = (match.captured(1) + QLatin1Char(':') + match.captured(2)).toLower();
        if (!claims.contains(id))
            claims << id;
    }
    // No file, or no usb modalias in it: the built-in chips stand in.
    if (claims.isEmpty()) {
        for (const ClaimedChip &chip : brailleClaimedChips)
            claims << QLatin1String(chip.id);
    }
    return claims;
}

QList<SystemView::Program> programsNamed(const SystemView::ProgramScan &scan, const char *name)
{
    QList<SystemView::Program> found;
    // Exact name match; every process with that name is kept in scan order, and callers use the
    // first one's pid.
    for (const SystemView::Program &program : scan.named) {
        if (program.name == QLatin1String(name))
            found << program;
    }
    return found;
}

} // namespace

// facts may be null, and then this object's own HostFacts are used; a given pointer is only
// stored, not owned, and must outlive the PortCheck.
PortCheck::PortCheck(const QString &systemRoot, const HostFacts *facts)
    : root(systemRoot)
    , givenFacts(facts)
{
}

QString PortCheck::rootFromEnvironment()
{
    return qEnvironmentVariable("QOR_SYSTEM_ROOT");
}

QString PortCheck::devicePathForPort(const QString &portName)
{
    const QString device = ComPortMap::deviceForPortName(portName);
    if (ComPortMap::portFolder().isEmpty())
        return device;
    // A port folder's entries are links to devices of the system: the check
    // follows the link's target, not the folder itself.
    const QFileInfo link(device);
    // An entry that is not a link is passed on unchanged, as is the empty name deviceForPortName
    // gives for a name not starting with COM.
    return link.isSymLink() ? link.symLinkTarget() : device;
}

const HostFacts &PortCheck::facts() const
{
    return givenFacts ? *givenFacts : ownFacts;
}

bool PortCheck::groupGrantsAccess(const HostFacts::FileStatus &status)
{
    // Group read and write both set (0060) on a group other than 0, so the join-this-group advice
    // is never given for group 0. Example: 0660 with group 20 gives true; 0640, or group 0, gives
    // false.
    return status.group != 0 && (status.mode & 0060) == 0060;
}

QString PortCheck::shellQuoted(const QString &word)
{
    // Words made only of these characters need no quoting in a POSIX shell; the + demands one
    // character, so an empty word becomes ''.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
    if (safe.match(word).hasMatch())
        return word;
    QString quoted = word;
    // A quote cannot appear inside single quotes: each ' closes the string, adds an escaped quote
    // and reopens, so it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QList<PortFinding> PortCheck::checkDevice(const QString &device) const
{
    QList<PortFinding> findings;
#ifdef Q_OS_LINUX
    const SystemView system(root, facts());
    const QString path = system.resolveDevice(device);
    // The kernel name, such as ttyUSB0 for /dev/ttyUSB0, keys the adapter lookup and the
    // latency-timer file.
    const QString ttyName = QFileInfo(path).fileName();
    const HostFacts::FileStatus status = system.status(path);
    // A missing device does not return: the brltty check below still runs, and with no adapter
    // behind the port it looks at every plugged USB device.
    if (status.type == HostFacts::FileType::Missing) {
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::DeviceMissing,
                                tr("There is no device %1: the adapter is not plugged in, or a program took it away "
                                   "from its serial driver. The system's last messages tell which (look for the "
                                   "adapter's name):")
                                    .arg(path),
                                QStringLiteral("sudo dmesg | tail -n 20")};
    } else if (status.type != HostFacts::FileType::CharDevice) {
        // Anything that exists but is not a character device ends the check here with this single
        // finding.
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NotADevice,
                                tr("%1 is not a serial device: choose the port of the module's USB adapter.").arg(path),
                                QString()};
        return findings;
    } else {
        checkPermission(system, path, status, findings);
    }

    // One scan serves both the holders of this path and the two services looked for by name.
    const SystemView::ProgramScan scan =
        system.scanPrograms(path, {QLatin1String(brailleServiceName), QLatin1String(modemManagerName)});
    const SystemView::UsbDevice adapter = system.adapterOf(ttyName);
    // Holders and the latency timer are looked at only for a present character device.
    if (status.type == HostFacts::FileType::CharDevice)
        checkHolders(path, scan, findings);
    checkBrailleService(system, scan, adapter, findings);
    checkModemManager(scan, adapter, findings);
    if (status.type == HostFacts::FileType::CharDevice)
        checkLatencyTimer(system, ttyName, findings);

    // Any finding at all, a Note or Slows included, suppresses the all-clear.
    if (findings.isEmpty()) {
        findings << PortFinding{PortFinding::Severity::Note, PortFinding::Cause::NothingFound,
                                tr("Nothing on this computer keeps %1 from working. If the module still does not "
                                   "answer, check that it is powered, that the cable carries data, and that this is "
                                   "the module's port.")
                                    .arg(path),
                                QString()};
    }
    // Sorted by the enum's numeric value, larger first; stable_sort keeps findings of equal
    // severity in the order the checks added them.
    std::stable_sort(findings.begin(), findings.end(), [](const PortFinding &a, const PortFinding &b) {
        return int(a.severity) > int(b.severity);
    });
#else
    Q_UNUSED(device);
    // Other systems get one Note and no checks.
    findings << PortFinding{PortFinding::Severity::Note, PortFinding::Cause::CheckNotAvailable,
                            tr("The port check knows Linux systems only."), QString()};
#endif
    return findings;
}

void PortCheck::checkPermission(const SystemView &system, const QString &device,
                                const HostFacts::FileStatus &status, QList<PortFinding> &findings) const
{
    const uint user = facts().userId();
    // Effective uid 0 opens the device whatever its mode, so no permission finding is produced.
    if (user == 0)
        return;
    // Exactly one class of bits applies: the owner's if the uid matches, else the group's if any
    // process group matches, else the others'. An owner with r-- is refused even when the group
    // could write.
    uint bits = status.mode & 07;
    if (status.owner == user)
        bits = (status.mode >> 6) & 07;
    else if (facts().groupIds().contains(status.group))
        bits = (status.mode >> 3) & 07;
    // Both read and write are needed. Example: mode 0660, group dialout, a user in dialout gets
    // bits 6 and no finding; a user not in it gets bits 0 and goes on.
    if ((bits & 06) == 06)
        return;

    QString group = system.groupName(status.group);
    if (group.isEmpty())
        group = QString::number(status.group);
    // Refused although not the owner (whose own bits would decide), and the
    // group may read and write: the user is not in it, at least not yet.
    if (groupGrantsAccess(status) && status.owner != user) {
        // Reaching here means the group is not among the process's groups (its rw bits would have
        // passed above), so being listed in it means the membership is newer than the session.
        if (system.userListedInGroup(status.group)) {
            findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::GroupNotYetActive,
                                    tr("You are a member of the group \"%1\", which may use %2, but this session "
                                       "started before you joined it. Log out and in again (or restart the "
                                       "computer) so that it counts.")
                                        .arg(group, device),
                                    QString()};
        } else {
            // The group name is shell-quoted inside the command; $USER is left for the shell to
            // expand.
            findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NoPermission,
                                    tr("You may not use %1: only the group \"%2\" may read and write it, and you "
                                       "are not a member. Join it with the command below, then log out and in "
                                       "again.")
                                        .arg(device, group),
                                    QStringLiteral("sudo usermod -aG %1 $USER").arg(shellQuoted(group))};
        }
        // Joining the group is the whole answer, so the ownership-based advice below is not added.
        return;
    }

    const QString owner = system.userName(status.owner);
    const QString ownership = tr("it belongs to user %1 and group %2 with mode %3")
                              .arg(owner, group, modeText(status.mode));
    // Empty for a path outside /dev; /dev/ttyUSB0 gives ttyUSB0, which the udev rule below matches
    // as KERNEL.
    const QString kernelName = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : QString();
    if (!SystemView::isPlainName(kernelName)) {
        // A pseudo-terminal or a device outside /dev: no rule of the device
        // manager gives it to a group.
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NoGroupHasAccess,
                                tr("No group may use %1 (%2), so joining a group would not help. Use the port as "
                                   "its owner, or ask the one who made it to share it.")
                                    .arg(device, ownership),
                                QString()};
        return;
    }
    // The group serial ports go to on Debian and its kin; "uucp" on others.
    QString serialGroup = QStringLiteral("dialout");
    // dialout is tried first; uucp is taken only when dialout does not exist and uucp does. With
    // neither, dialout is still named and serialGroupId stays empty, which leads to the usermod
    // variant below.
    std::optional<uint> serialGroupId = system.groupId(serialGroup);
    if (!serialGroupId && system.groupId(QStringLiteral("uucp"))) {
        serialGroup = QStringLiteral("uucp");
        serialGroupId = system.groupId(serialGroup);
    }
    // One rule file makes the device read-write for the serial group each time it appears;
    // reloading and triggering only this kernel name applies it to the device present now.
    QString command = QStringLiteral("echo 'KERNEL==\"%1\", GROUP=\"%2\", MODE=\"0660\"' | sudo tee "
                                     "/etc/udev/rules.d/70-overlaydesk-serial.rules && sudo udevadm control "
                                     "--reload-rules && sudo udevadm trigger --name-match=%1")
                          .arg(kernelName, serialGroup);
    // Already in the serial group: the rule alone is enough, and no new login is needed.
    if (serialGroupId && facts().groupIds().contains(*serialGroupId)) {
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NoGroupHasAccess,
                                tr("No group may use %1 (%2), so joining a group would not help. The command below "
                                   "gives the device to the group \"%3\", which you are in, whenever it appears.")
                                    .arg(device, ownership, serialGroup),
                                command};
        return;
    }
    // Otherwise the same command also adds the user, and the new membership needs a new session.
    command += QStringLiteral(" && sudo usermod -aG %1 $USER").arg(serialGroup);
    findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NoGroupHasAccess,
                            tr("No group may use %1 (%2), so joining a group would not help. The command below "
                               "gives the device to the group \"%3\" whenever it appears and adds you to that "
                               "group; then log out and in again.")
                                .arg(device, ownership, serialGroup),
                            command};
}

void PortCheck::checkHolders(const QString &device, const SystemView::ProgramScan &scan,
                             QList<PortFinding> &findings) const
{
    // At most MaxHoldersNamed programs get a finding of their own; further holders are not named.
    for (int i = 0; i < scan.holders.size() && i < MaxHoldersNamed; ++i) {
        const SystemView::Program &holder = scan.holders.at(i);
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::HeldByProgram,
                                tr("The program \"%1\" (process %2) has %3 open, so the module's answers go to it "
                                   "or the port cannot be opened. Close that program, or end it with the command "
                                   "below.")
                                    .arg(holder.name)
                                    .arg(holder.pid)
                                    .arg(device),
                                QStringLiteral("kill %1").arg(holder.pid)};
    }
    // Holders may have been missed, so a Note follows whose fuser command lists them all with root
    // rights.
    if (!scan.complete) {
        findings << PortFinding{PortFinding::Severity::Note, PortFinding::Cause::ScanIncomplete,
                                tr("Not every program could be looked at, so another program may still hold %1. "
                                   "The command below lists every program that has it open.")
                                    .arg(device),
                                QStringLiteral("sudo fuser -v %1").arg(shellQuoted(device))};
    }
}

void PortCheck::checkBrailleService(const SystemView &system, const SystemView::ProgramScan &scan,
                                    const SystemView::UsbDevice &adapter, QList<PortFinding> &findings) const
{
    const QList<SystemView::Program> services = programsNamed(scan, brailleServiceName);
    if (services.isEmpty())
        return;
    const QStringList claims = brailleServiceClaims(system);
    SystemView::UsbDevice claimed;
    // A known adapter that the service does not claim ends this check with no finding, even though
    // brltty runs.
    if (!adapter.id.isEmpty()) {
        // This port's adapter is known: only it matters.
        if (!claims.contains(adapter.id))
            return;
        claimed = adapter;
    } else {
        // No adapter behind the port (it may be the one the service took):
        // any adapter of a kind the service takes that is plugged in now.
        for (const SystemView::UsbDevice &device : system.pluggedUsbDevices()) {
            if (claims.contains(device.id)) {
                claimed = device;
                break;
            }
        }
    }

    const qint64 pid = services.constFirst().pid;
    const QString command = QStringLiteral("sudo apt remove brltty");
    // A claimed adapter found gives Blocks; none found gives only a Slows warning that it will
    // happen once such an adapter is plugged in.
    if (!claimed.id.isEmpty()) {
        QString name = describeAdapter(claimed);
        // describeAdapter can still come back empty for an id outside the chip table.
        if (name.isEmpty())
            name = tr("USB-serial adapter");
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::BrailleService,
                                tr("The braille display service brltty (process %1) takes adapters like the %2 "
                                   "(USB id %3) plugged in here away from their serial driver: the port then "
                                   "vanishes or cannot be opened. If you use no braille display, remove the "
                                   "service with the command below, then unplug the adapter and plug it in again.")
                                    .arg(pid)
                                    .arg(name, claimed.id),
                                command};
        return;
    }
    findings << PortFinding{PortFinding::Severity::Slows, PortFinding::Cause::BrailleService,
                            tr("The braille display service brltty (process %1) is running: when a USB-serial "
                               "adapter with a chip it knows (FTDI FT232R, Silicon Labs CP210x, WCH CH340) is "
                               "plugged in, it takes the adapter away from its serial driver. If you use no braille "
                               "display, remove the service with the command below.")
                                .arg(pid),
                            command};
}

void PortCheck::checkModemManager(const SystemView::ProgramScan &scan, const SystemView::UsbDevice &adapter,
                                  QList<PortFinding> &findings) const
{
    const QList<SystemView::Program> managers = programsNamed(scan, modemManagerName);
    if (managers.isEmpty())
        return;
    const qint64 pid = managers.constFirst().pid;
    if (!adapter.id.isEmpty()) {
        // adapter.id is vvvv:pppp; its halves fill idVendor and idProduct of a rule that sets
        // ID_MM_DEVICE_IGNORE so ModemManager skips this adapter.
        const QStringList ids = adapter.id.split(QLatin1Char(':'));
        findings << PortFinding{
            PortFinding::Severity::Slows, PortFinding::Cause::ModemManager,
            tr("The modem manager ModemManager (process %1) may probe new serial ports for a modem: for some seconds "
               "after the adapter is plugged in it holds the port and sends modem commands to the module. The "
               "command below tells it to leave this adapter (USB id %2) alone; unplug the adapter and plug it in "
               "again afterwards.")
                .arg(pid)
                .arg(adapter.id),
            QStringLiteral("echo 'ATTRS{idVendor}==\"%1\", ATTRS{idProduct}==\"%2\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"' "
                           "| sudo tee /etc/udev/rules.d/70-overlaydesk-modemmanager.rules && sudo udevadm control "
                           "--reload-rules")
                .arg(ids.at(0), ids.at(1))};
        return;
    }
    // With no adapter known, the only remedy offered is turning the whole service off.
    findings << PortFinding{PortFinding::Severity::Slows, PortFinding::Cause::ModemManager,
                            tr("The modem manager ModemManager (process %1) may probe new serial ports for a modem: "
                               "for some seconds after an adapter is plugged in it holds the port and sends modem "
                               "commands to the module. If you use no mobile-broadband modem, turn it off with the "
                               "command below.")
                                .arg(pid),
                            QStringLiteral("sudo systemctl disable --now ModemManager.service")};
}

void PortCheck::checkLatencyTimer(const SystemView &system, const QString &ttyName,
                                  QList<PortFinding> &findings) const
{
    // ttyName goes into a /sys path, so anything but a plain name is not looked up.
    if (!SystemView::isPlainName(ttyName))
        return;
    // Only the FTDI driver has this file: it holds bytes back up to this long.
    bool ok = false;
    // A file that cannot be read or does not hold a number leaves ok false and ends the check.
    const int latency =
        system.readFile(QStringLiteral("/sys/class/tty/%1/device/latency_timer").arg(ttyName),
                        SystemView::MaxAttributeBytes)
            .trimmed()
            .toInt(&ok);
    // 1 ms or less passes; a reading of 16 yields "up to 16 ms" and the command.
    if (!ok || latency <= 1)
        return;
    findings << PortFinding{
        PortFinding::Severity::Slows, PortFinding::Cause::SlowLatencyTimer,
        tr("The FTDI adapter of /dev/%1 holds back what the module sends for up to %2 ms (its latency timer), and "
           "a firmware upgrade waits for that on every block. The command below sets it to 1 ms now and, through a "
           "rule, whenever an FTDI adapter is plugged in.")
            .arg(ttyName)
            .arg(latency),
        QStringLiteral("echo 1 | sudo tee /sys/bus/usb-serial/devices/%1/latency_timer && echo 'ACTION==\"add\", "
                       "SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"' | sudo tee "
                       "/etc/udev/rules.d/70-overlaydesk-ftdi-latency.rules")
            .arg(ttyName)};
}
