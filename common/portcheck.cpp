#include "portcheck.h"

#include "comportmap.h"
#include "regularfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <unistd.h>
#endif

namespace {

// USB-serial chips the braille display service takes for displays built on
// them, for a system where its own list (its AppStream metainfo) is not installed.
struct ClaimedChip
{
    const char *id;
    const char *name;
};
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

constexpr int MaxLinkHops = 16;
constexpr int MaxNameLength = 64;

// Text from outside (a process name, a USB maker) shown as it is, less what
// could upset a label or a terminal.
QString printable(const QString &text)
{
    QString shown = text.trimmed().left(MaxNameLength);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return shown;
}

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

// A four-digit hex USB id as sysfs writes it ("1a86\n"), or empty.
QString usbId(const QByteArray &raw)
{
    const QString id = QString::fromLatin1(raw.trimmed()).toLower();
    static const QRegularExpression fourHex(QStringLiteral("^[0-9a-f]{4}$"));
    return fourHex.match(id).hasMatch() ? id : QString();
}

bool isPlainWord(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(word).hasMatch();
}

// The lines of a colon-separated table (/etc/group, /etc/passwd) as fields.
QList<QStringList> tableRows(const QByteArray &table)
{
    QList<QStringList> rows;
    for (const QByteArray &line : table.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        rows << QString::fromUtf8(line).split(QLatin1Char(':'));
    }
    return rows;
}

#ifdef Q_OS_UNIX
QByteArray readLinkAt(const QByteArray &path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return QByteArray();
    return QByteArray(target, int(length));
}

// Calls `visit` with each name in a folder, at most `maxEntries` of them;
// false when there were more.
template <typename Visit>
bool forEachName(const QByteArray &folder, int maxEntries, Visit visit)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return true;
    int seen = 0;
    bool complete = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (++seen > maxEntries) {
            complete = false;
            break;
        }
        if (!visit(QByteArray(name)))
            break;
    }
    ::closedir(dir);
    return complete;
}
#endif

bool allDigits(const QByteArray &name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

PortCheck::PortCheck(const QString &systemRoot, const HostFacts *facts)
    : root(QDir::cleanPath(systemRoot))
    , givenFacts(facts)
{
    if (systemRoot.isEmpty() || root == QLatin1String("/"))
        root.clear();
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
    return link.isSymLink() ? link.symLinkTarget() : device;
}

bool PortCheck::groupGrantsAccess(const HostFacts::FileStatus &status)
{
    return status.group != 0 && (status.mode & 0060) == 0060;
}

QString PortCheck::shellQuoted(const QString &word)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
    if (safe.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

const HostFacts &PortCheck::facts() const
{
    return givenFacts ? *givenFacts : ownFacts;
}

QString PortCheck::onDisk(const QString &systemPath) const
{
    return root + QDir::cleanPath(QLatin1Char('/') + systemPath);
}

QString PortCheck::resolveDevice(const QString &device) const
{
    QString path = QDir::cleanPath(device);
#ifdef Q_OS_UNIX
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        const QByteArray target = readLinkAt(QFile::encodeName(onDisk(path)));
        if (target.isEmpty())
            break;
        const QString next = QFile::decodeName(target);
        path = next.startsWith(QLatin1Char('/')) ? QDir::cleanPath(next)
                                                 : QDir::cleanPath(QFileInfo(path).path() + QLatin1Char('/') + next);
    }
#endif
    return path;
}

QByteArray PortCheck::readFile(const QString &systemPath, qint64 maxBytes) const
{
    QFile file;
    if (RegularFile::openForReading(file, onDisk(systemPath)) != RegularFile::Opened::Ok)
        return QByteArray();
    return file.read(maxBytes);
}

QString PortCheck::groupNameOf(uint groupId) const
{
    for (const QStringList &row : tableRows(readFile(QStringLiteral("/etc/group"), MaxTableBytes))) {
        if (row.size() >= 3 && row.at(2).toUInt() == groupId && !row.at(2).isEmpty())
            return row.at(0);
    }
    return facts().groupName(groupId);
}

QString PortCheck::userNameOf(uint userId) const
{
    for (const QStringList &row : tableRows(readFile(QStringLiteral("/etc/passwd"), MaxTableBytes))) {
        if (row.size() >= 3 && row.at(2).toUInt() == userId && !row.at(2).isEmpty())
            return row.at(0);
    }
    return QString::number(userId);
}

bool PortCheck::groupExists(const QString &name) const
{
    for (const QStringList &row : tableRows(readFile(QStringLiteral("/etc/group"), MaxTableBytes))) {
        if (row.at(0) == name)
            return true;
    }
    return false;
}

bool PortCheck::userListedInGroup(uint groupId) const
{
    const QString user = facts().userName();
    if (user.isEmpty())
        return false;
    for (const QStringList &row : tableRows(readFile(QStringLiteral("/etc/group"), MaxTableBytes))) {
        if (row.size() >= 4 && row.at(2).toUInt() == groupId && row.at(3).split(QLatin1Char(',')).contains(user))
            return true;
    }
    for (const QStringList &row : tableRows(readFile(QStringLiteral("/etc/passwd"), MaxTableBytes))) {
        if (row.size() >= 4 && row.at(0) == user)
            return row.at(3).toUInt() == groupId && !row.at(3).isEmpty();
    }
    return false;
}

PortCheck::ProcessScan PortCheck::scanProcesses(const QString &device) const
{
    ProcessScan scan;
#ifdef Q_OS_UNIX
    const QByteArray procFolder = QFile::encodeName(onDisk(QStringLiteral("/proc")));
    const QByteArray wanted = QFile::encodeName(device);
    const qint64 ownPid = facts().processId();
    QElapsedTimer clock;
    clock.start();
    int descriptors = 0;
    const bool allListed = forEachName(procFolder, MaxProcesses * 4, [&](const QByteArray &name) {
        if (!allDigits(name))
            return true;
        if (clock.elapsed() > ScanBudget || descriptors >= MaxDescriptors) {
            scan.complete = false;
            return false;
        }
        const qint64 pid = name.toLongLong();
        const QString programName = printable(QString::fromUtf8(
            readFile(QStringLiteral("/proc/%1/comm").arg(pid), MaxAttributeBytes)));
        if (programName == QLatin1String(brailleServiceName))
            scan.brailleServices.append({pid, programName});
        else if (programName == QLatin1String(modemManagerName))
            scan.modemManagers.append({pid, programName});
        if (pid == ownPid)
            return true;

        const QByteArray fdFolder = procFolder + '/' + name + "/fd";
        bool holds = false;
        const bool allOpenFiles = forEachName(fdFolder, MaxDescriptorsPerProcess, [&](const QByteArray &fd) {
            if (++descriptors > MaxDescriptors)
                return false;
            holds = readLinkAt(fdFolder + '/' + fd) == wanted;
            return !holds;
        });
        if (!allOpenFiles || descriptors > MaxDescriptors)
            scan.complete = false;
        if (holds)
            scan.holders.append({pid, programName});
        return true;
    });
    // MaxProcesses counts programs; the folder also holds a few dozen other entries.
    if (!allListed)
        scan.complete = false;
#else
    Q_UNUSED(device);
#endif
    return scan;
}

PortCheck::UsbAdapter PortCheck::adapterOf(const QString &ttyName) const
{
    UsbAdapter adapter;
    if (!isPlainWord(ttyName))
        return adapter;
    const QString sysRoot = QFileInfo(onDisk(QStringLiteral("/sys"))).canonicalFilePath();
    QString folder = QFileInfo(onDisk(QStringLiteral("/sys/class/tty/%1/device").arg(ttyName))).canonicalFilePath();
    if (sysRoot.isEmpty() || folder.isEmpty())
        return adapter;
    // The USB device sits a few folders above the serial port's: interface, then device.
    for (int level = 0; level < 8 && folder.startsWith(sysRoot + QLatin1Char('/')); ++level) {
        QFile file;
        const QString vendorFile = folder + QStringLiteral("/idVendor");
        if (RegularFile::openForReading(file, vendorFile) == RegularFile::Opened::Ok) {
            const QString vendor = usbId(file.read(MaxAttributeBytes));
            file.close();
            const QString systemFolder = folder.mid(sysRoot.size());
            const QString product = usbId(readFile(QStringLiteral("/sys") + systemFolder + QStringLiteral("/idProduct"),
                                                   MaxAttributeBytes));
            if (!vendor.isEmpty() && !product.isEmpty())
                adapter.id = vendor + QLatin1Char(':') + product;
            adapter.maker = printable(QString::fromUtf8(
                readFile(QStringLiteral("/sys") + systemFolder + QStringLiteral("/manufacturer"), MaxAttributeBytes)));
            adapter.product = printable(QString::fromUtf8(
                readFile(QStringLiteral("/sys") + systemFolder + QStringLiteral("/product"), MaxAttributeBytes)));
            break;
        }
        folder = QFileInfo(folder).path();
    }
    return adapter;
}

QList<PortCheck::UsbAdapter> PortCheck::pluggedUsbDevices() const
{
    QList<UsbAdapter> devices;
#ifdef Q_OS_UNIX
    const QString folder = QStringLiteral("/sys/bus/usb/devices/");
    forEachName(QFile::encodeName(onDisk(folder)), MaxUsbDevices, [&](const QByteArray &name) {
        const QString device = folder + QFile::decodeName(name);
        const QString vendor = usbId(readFile(device + QStringLiteral("/idVendor"), MaxAttributeBytes));
        const QString product = usbId(readFile(device + QStringLiteral("/idProduct"), MaxAttributeBytes));
        if (!vendor.isEmpty() && !product.isEmpty()) {
            UsbAdapter found;
            found.id = vendor + QLatin1Char(':') + product;
            found.maker = printable(QString::fromUtf8(readFile(device + QStringLiteral("/manufacturer"), MaxAttributeBytes)));
            found.product = printable(QString::fromUtf8(readFile(device + QStringLiteral("/product"), MaxAttributeBytes)));
            devices << found;
        }
        return true;
    });
#endif
    return devices;
}

QStringList PortCheck::brailleServiceClaims() const
{
    QStringList claims;
    const QByteArray list = readFile(QLatin1String(brailleServiceList), MaxTableBytes);
    static const QRegularExpression modalias(QStringLiteral("usb:v([0-9A-Fa-f]{4})p([0-9A-Fa-f]{4})"));
    auto matches = modalias.globalMatch(QString::fromUtf8(list));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QString id = (match.captured(1) + QLatin1Char(':') + match.captured(2)).toLower();
        if (!claims.contains(id))
            claims << id;
    }
    if (claims.isEmpty()) {
        for (const ClaimedChip &chip : brailleClaimedChips)
            claims << QLatin1String(chip.id);
    }
    return claims;
}

QList<PortFinding> PortCheck::checkDevice(const QString &device) const
{
    QList<PortFinding> findings;
#ifdef Q_OS_LINUX
    const QString path = resolveDevice(device);
    const QString ttyName = QFileInfo(path).fileName();
    const HostFacts::FileStatus status = facts().status(onDisk(path));
    if (status.type == HostFacts::FileType::Missing) {
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::DeviceMissing,
                                tr("There is no device %1: the adapter is not plugged in, or a program took it away "
                                   "from its serial driver. The system's last messages tell which (look for the "
                                   "adapter's name):")
                                    .arg(path),
                                QStringLiteral("sudo dmesg | tail -n 20")};
    } else if (status.type != HostFacts::FileType::CharDevice) {
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NotADevice,
                                tr("%1 is not a serial device: choose the port of the module's USB adapter.").arg(path),
                                QString()};
        return findings;
    } else {
        checkPermission(path, status, findings);
    }

    const ProcessScan scan = scanProcesses(path);
    const UsbAdapter adapter = adapterOf(ttyName);
    if (status.type == HostFacts::FileType::CharDevice)
        checkHolders(path, scan, findings);
    checkBrailleService(scan, adapter, findings);
    checkModemManager(scan, adapter, findings);
    if (status.type == HostFacts::FileType::CharDevice)
        checkLatencyTimer(ttyName, findings);

    if (findings.isEmpty()) {
        findings << PortFinding{PortFinding::Severity::Note, PortFinding::Cause::NothingFound,
                                tr("Nothing on this computer keeps %1 from working. If the module still does not "
                                   "answer, check that it is powered, that the cable carries data, and that this is "
                                   "the module's port.")
                                    .arg(path),
                                QString()};
    }
    std::stable_sort(findings.begin(), findings.end(), [](const PortFinding &a, const PortFinding &b) {
        return int(a.severity) > int(b.severity);
    });
#else
    Q_UNUSED(device);
    findings << PortFinding{PortFinding::Severity::Note, PortFinding::Cause::CheckNotAvailable,
                            tr("The port check knows Linux systems only."), QString()};
#endif
    return findings;
}

void PortCheck::checkPermission(const QString &device, const HostFacts::FileStatus &status,
                                QList<PortFinding> &findings) const
{
    const uint user = facts().userId();
    if (user == 0)
        return;
    uint bits = status.mode & 07;
    if (status.owner == user)
        bits = (status.mode >> 6) & 07;
    else if (facts().groupIds().contains(status.group))
        bits = (status.mode >> 3) & 07;
    if ((bits & 06) == 06)
        return;

    QString group = groupNameOf(status.group);
    if (group.isEmpty())
        group = QString::number(status.group);
    if (groupGrantsAccess(status)) {
        if (facts().groupIds().contains(status.group)) {
            // In the group and still refused: the owner's bits leave the owner out.
            // Nothing a group can change: fall through to the general case below.
        } else if (userListedInGroup(status.group)) {
            findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::GroupNotYetActive,
                                    tr("You are a member of the group \"%1\", which may use %2, but this session "
                                       "started before you joined it. Log out and in again (or restart the "
                                       "computer) so that it counts.")
                                        .arg(group, device),
                                    QString()};
            return;
        } else {
            findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NoPermission,
                                    tr("You may not use %1: only the group \"%2\" may read and write it, and you "
                                       "are not a member. Join it with the command below, then log out and in "
                                       "again.")
                                        .arg(device, group),
                                    QStringLiteral("sudo usermod -aG %1 $USER").arg(shellQuoted(group))};
            return;
        }
    }

    const QString owner = userNameOf(status.owner);
    const QString ownership = tr("it belongs to user %1 and group %2 with mode %3")
                              .arg(owner, group, modeText(status.mode));
    const QString kernelName = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : QString();
    if (!isPlainWord(kernelName)) {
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
    const QString serialGroup = !groupExists(QStringLiteral("dialout")) && groupExists(QStringLiteral("uucp"))
                                    ? QStringLiteral("uucp")
                                    : QStringLiteral("dialout");
    QString command = QStringLiteral("echo 'KERNEL==\"%1\", GROUP=\"%2\", MODE=\"0660\"' | sudo tee "
                                     "/etc/udev/rules.d/70-overlaydesk-serial.rules && sudo udevadm control "
                                     "--reload-rules && sudo udevadm trigger --name-match=%1")
                          .arg(kernelName, serialGroup);
    command += QStringLiteral(" && sudo usermod -aG %1 $USER").arg(serialGroup);
    findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::NoGroupHasAccess,
                            tr("No group may use %1 (%2), so joining a group would not help. The command below "
                               "gives the device to the group \"%3\" whenever it appears and adds you to that "
                               "group; then log out and in again.")
                                .arg(device, ownership, serialGroup),
                            command};
}

void PortCheck::checkHolders(const QString &device, const ProcessScan &scan, QList<PortFinding> &findings) const
{
    for (int i = 0; i < scan.holders.size() && i < MaxHoldersNamed; ++i) {
        const ProcessScan::Program &holder = scan.holders.at(i);
        findings << PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::HeldByProgram,
                                tr("The program \"%1\" (process %2) has %3 open, so the module's answers go to it "
                                   "or the port cannot be opened. Close that program, or end it with the command "
                                   "below.")
                                    .arg(holder.name)
                                    .arg(holder.pid)
                                    .arg(device),
                                QStringLiteral("kill %1").arg(holder.pid)};
    }
    if (!scan.complete) {
        findings << PortFinding{PortFinding::Severity::Note, PortFinding::Cause::ScanIncomplete,
                                tr("Not every program could be looked at, so another program may still hold %1. "
                                   "The command below lists every program that has it open.")
                                    .arg(device),
                                QStringLiteral("sudo fuser -v %1").arg(shellQuoted(device))};
    }
}

namespace {

QString describeAdapter(const QString &maker, const QString &product, const QString &id)
{
    QString name = (maker + QLatin1Char(' ') + product).trimmed();
    if (name.isEmpty()) {
        for (const ClaimedChip &chip : brailleClaimedChips) {
            if (id == QLatin1String(chip.id))
                name = QLatin1String(chip.name);
        }
    }
    return name;
}

} // namespace

void PortCheck::checkBrailleService(const ProcessScan &scan, const UsbAdapter &adapter,
                                    QList<PortFinding> &findings) const
{
    if (scan.brailleServices.isEmpty())
        return;
    const QStringList claims = brailleServiceClaims();
    UsbAdapter claimed;
    if (!adapter.id.isEmpty()) {
        // This port's adapter is known: only it matters.
        if (!claims.contains(adapter.id))
            return;
        claimed = adapter;
    } else {
        // No adapter behind the port (it may be the one the service took):
        // any adapter of a kind the service takes that is plugged in now.
        for (const UsbAdapter &device : pluggedUsbDevices()) {
            if (claims.contains(device.id)) {
                claimed = device;
                break;
            }
        }
    }

    const qint64 pid = scan.brailleServices.constFirst().pid;
    const QString command = QStringLiteral("sudo apt remove brltty");
    if (!claimed.id.isEmpty()) {
        QString name = describeAdapter(claimed.maker, claimed.product, claimed.id);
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

void PortCheck::checkModemManager(const ProcessScan &scan, const UsbAdapter &adapter,
                                  QList<PortFinding> &findings) const
{
    if (scan.modemManagers.isEmpty())
        return;
    const qint64 pid = scan.modemManagers.constFirst().pid;
    if (!adapter.id.isEmpty()) {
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
    findings << PortFinding{PortFinding::Severity::Slows, PortFinding::Cause::ModemManager,
                            tr("The modem manager ModemManager (process %1) may probe new serial ports for a modem: "
                               "for some seconds after an adapter is plugged in it holds the port and sends modem "
                               "commands to the module. If you use no mobile-broadband modem, turn it off with the "
                               "command below.")
                                .arg(pid),
                            QStringLiteral("sudo systemctl disable --now ModemManager.service")};
}

void PortCheck::checkLatencyTimer(const QString &ttyName, QList<PortFinding> &findings) const
{
    if (!isPlainWord(ttyName))
        return;
    // Only the FTDI driver has this file: it holds bytes back up to this long.
    bool ok = false;
    const int latency =
        readFile(QStringLiteral("/sys/class/tty/%1/device/latency_timer").arg(ttyName), MaxAttributeBytes)
            .trimmed()
            .toInt(&ok);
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
