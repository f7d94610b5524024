/*
 * Reads a machine's files below a root folder, with a bound on every read. readOnDisk() opens only
 * regular files through RegularFile and stops at a byte count. table() splits /etc files into
 * colon-separated rows for the user and group lookups. scanPrograms() walks /proc for programs
 * that hold a device open, and adapterOf() and pluggedUsbDevices() read USB ids from /sys. System
 * paths become paths on disk through onDisk(), so a test tree and the real machine are read the
 * same way, and program names and USB maker and product text pass through printable().
 */
#include "systemview.h"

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

// The most characters printable() returns, counted after trimming.
constexpr int MaxNameLength = 64;

// A four-digit hex USB id as sysfs writes it ("1a86\n"), or empty.
QString usbId(const QByteArray &raw)
{
    // Trimmed for the newline sysfs ends with and lowered, so "1A86" and "1a86" compare alike.
    // Anything but four hex digits gives empty, which callers take as no id.
    const QString id = QString::fromLatin1(raw.trimmed()).toLower();
    static const QRegularExpression fourHex(QStringLiteral("^[0-9a-f]{4}$"));
    return fourHex.match(id).hasMatch() ? id : QString();
}

// A numeric id field of /etc/group or /etc/passwd that holds exactly this id.
bool isId(const QString &field, uint id)
{
    // && evaluates left to right, so toUInt sets ok before ok is read. Without the ok check, a
    // field that is no number would give 0 and match id 0.
    bool ok = false;
    return field.toUInt(&ok) == id && ok;
}

bool allDigits(const QByteArray &name)
{
    // Tells the /proc folders of processes from other entries; an empty name is never one.
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

#ifdef Q_OS_UNIX
QByteArray readLinkAt(const QByteArray &path)
{
    // A target that fills the whole buffer may be cut short, so it is treated like no link.
    // readlink adds no terminating zero, hence the explicit length.
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return QByteArray();
    return QByteArray(target, int(length));
}

// Calls `visit` with each name in a folder, at most `maxEntries` of them,
// until it returns false; false when the folder held more.
template <typename Visit>
bool forEachName(const QByteArray &folder, int maxEntries, Visit visit)
{
    // A folder that cannot be opened counts as complete with nothing in it, so a missing fd folder
    // does not by itself mark a scan incomplete.
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return true;
    int seen = 0;
    bool complete = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // "." and ".." are skipped and do not count toward maxEntries.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // The entry past the bound is never visited: with maxEntries 2 and three names, two are
        // visited and false comes back. A visitor that stops early leaves complete true.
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

} // namespace

SystemView::SystemView(const QString &systemRoot, const HostFacts &facts)
    : root(QDir::cleanPath(systemRoot))
    , hostFacts(facts)
{
    // Both mean the running machine. They are kept as an empty root, so onDisk() adds no prefix.
    if (systemRoot.isEmpty() || root == QLatin1String("/"))
        root.clear();
}

QString SystemView::onDisk(const QString &systemPath) const
{
    // Cleaning after a leading "/" is added makes relative and absolute input alike. With root
    // "/tmp/t", "dev/ttyS0" gives "/tmp/t/dev/ttyS0"; with the empty root, the cleaned system path
    // comes back as it is.
    return root + QDir::cleanPath(QLatin1Char('/') + systemPath);
}

QString SystemView::resolveDevice(const QString &device) const
{
    QString path = QDir::cleanPath(device);
#ifdef Q_OS_UNIX
    // At most MaxLinkHops links are followed, so a loop ends at whatever path the last hop
    // reached. Each hop is read under the root, while the path kept and returned stays a system
    // path.
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        const QByteArray target = readLinkAt(QFile::encodeName(onDisk(path)));
        if (target.isEmpty())
            break;
        const QString next = QFile::decodeName(target);
        // A relative target is taken from the link's own folder: "../../ttyUSB0" in
        // /dev/serial/by-id gives /dev/ttyUSB0.
        path = next.startsWith(QLatin1Char('/')) ? QDir::cleanPath(next)
                                                 : QDir::cleanPath(QFileInfo(path).path() + QLatin1Char('/') + next);
    }
#endif
    return path;
}

HostFacts::FileStatus SystemView::status(const QString &systemPath) const
{
    return hostFacts.status(onDisk(systemPath));
}

QByteArray SystemView::readFile(const QString &systemPath, qint64 maxBytes) const
{
    return readOnDisk(onDisk(systemPath), maxBytes);
}

QByteArray SystemView::readOnDisk(const QString &path, qint64 maxBytes)
{
    QFile file;
    if (RegularFile::openForReading(file, path) != RegularFile::Opened::Ok)
        return QByteArray();
    // Reading stops at maxBytes. A path that does not open as a regular file gives empty, the same
    // as an empty file.
    return file.read(maxBytes);
}

QList<QStringList> SystemView::table(const char *systemPath) const
{
    QList<QStringList> rows;
    // Blank lines and lines starting with # are skipped. Every other line becomes its
    // colon-separated fields, so in both files the name is field 0 and the id is field 2.
    for (const QByteArray &line : readFile(QLatin1String(systemPath), MaxTableBytes).split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            rows << QString::fromUtf8(line).split(QLatin1Char(':'));
    }
    return rows;
}

QString SystemView::groupName(uint groupId) const
{
    for (const QStringList &row : table("/etc/group")) {
        if (row.size() >= 3 && isId(row.at(2), groupId))
            return row.at(0);
    }
    // When the group file names no such group, the name comes from HostFacts instead.
    return hostFacts.groupName(groupId);
}

QString SystemView::userName(uint userId) const
{
    for (const QStringList &row : table("/etc/passwd")) {
        if (row.size() >= 3 && isId(row.at(2), userId))
            return row.at(0);
    }
    return QString::number(userId);
}

std::optional<uint> SystemView::groupId(const QString &name) const
{
    for (const QStringList &row : table("/etc/group")) {
        bool ok = false;
        // A row with fewer than three fields, or with a non-numeric id, leaves ok false and is
        // skipped. The first row with this name and a numeric id wins.
        const uint id = row.size() >= 3 ? row.at(2).toUInt(&ok) : 0;
        if (ok && row.at(0) == name)
            return id;
    }
    return std::nullopt;
}

bool SystemView::userListedInGroup(uint groupId) const
{
    const QString user = hostFacts.userName();
    if (user.isEmpty())
        return false;
    for (const QStringList &row : table("/etc/group")) {
        // Field 3 of a group row is its comma-separated member list, matched against the user's
        // name exactly.
        if (row.size() >= 4 && isId(row.at(2), groupId) && row.at(3).split(QLatin1Char(',')).contains(user))
            return true;
    }
    for (const QStringList &row : table("/etc/passwd")) {
        // The first passwd row for the user decides: the user is listed only when its primary
        // group id, field 3, is this group.
        if (row.size() >= 4 && row.at(0) == user)
            return isId(row.at(3), groupId);
    }
    return false;
}

SystemView::ProgramScan SystemView::scanPrograms(const QString &device, const QStringList &names) const
{
    ProgramScan scan;
#ifdef Q_OS_UNIX
    const QByteArray procFolder = QFile::encodeName(onDisk(QStringLiteral("/proc")));
    const QByteArray wanted = QFile::encodeName(device);
    const qint64 ownPid = hostFacts.processId();
    QElapsedTimer clock;
    clock.start();
    int programs = 0;
    int descriptors = 0;
    // Besides a folder for each program, /proc holds a few dozen other entries.
    const bool allListed = forEachName(procFolder, 2 * MaxProcesses, [&](const QByteArray &name) {
        if (!allDigits(name))
            return true;
        // Each bound is checked before a program is looked at. The scan stops at the 16385th
        // program, after ScanBudget ms, or once the descriptor total is spent.
        if (++programs > MaxProcesses || clock.elapsed() > ScanBudget || descriptors >= MaxDescriptors) {
            scan.complete = false;
            return false;
        }
        const qint64 pid = name.toLongLong();
        // The name is read and matched for this program too, so it can appear in named but never
        // in holders.
        const QString programName =
            printable(QString::fromUtf8(readFile(QStringLiteral("/proc/%1/comm").arg(pid), MaxAttributeBytes)));
        if (names.contains(programName))
            scan.named.append({pid, programName});
        if (pid == ownPid)
            return true;

        const QByteArray fdFolder = procFolder + '/' + name + "/fd";
        bool holds = false;
        const bool allOpenFiles = forEachName(fdFolder, MaxDescriptorsPerProcess, [&](const QByteArray &fd) {
            if (++descriptors > MaxDescriptors)
                return false;
            // Each fd link is compared byte for byte with the device path exactly as passed in,
            // with no resolving here. A match ends this program's fd walk.
            holds = readLinkAt(fdFolder + '/' + fd) == wanted;
            return !holds;
        });
        // Counting one descriptor past MaxDescriptors ends the walk and marks the scan incomplete;
        // the outer check then refuses any further program.
        if (!allOpenFiles || descriptors > MaxDescriptors)
            scan.complete = false;
        if (holds)
            scan.holders.append({pid, programName});
        return true;
    });
    if (!allListed)
        scan.complete = false;
#else
    Q_UNUSED(device);
    Q_UNUSED(names);
#endif
    return scan;
}

SystemView::UsbDevice SystemView::usbDeviceIn(const QString &folder)
{
    UsbDevice device;
    const QString vendor = usbId(readOnDisk(folder + QStringLiteral("/idVendor"), MaxAttributeBytes));
    const QString product = usbId(readOnDisk(folder + QStringLiteral("/idProduct"), MaxAttributeBytes));
    // Without both ids the folder is not taken as a USB device, and the returned id stays empty.
    if (vendor.isEmpty() || product.isEmpty())
        return device;
    device.id = vendor + QLatin1Char(':') + product;
    device.maker = printable(QString::fromUtf8(readOnDisk(folder + QStringLiteral("/manufacturer"), MaxAttributeBytes)));
    device.product = printable(QString::fromUtf8(readOnDisk(folder + QStringLiteral("/product"), MaxAttributeBytes)));
    return device;
}

SystemView::UsbDevice SystemView::adapterOf(const QString &ttyName) const
{
    // Only a plain name is put into the /sys path, so a slash or ".." in it cannot lead elsewhere.
    if (!isPlainName(ttyName))
        return UsbDevice();
    // Both paths are canonical, with links resolved, so the climb below can tell when it has left
    // this tree's /sys.
    const QString sysRoot = QFileInfo(onDisk(QStringLiteral("/sys"))).canonicalFilePath();
    QString folder = QFileInfo(onDisk(QStringLiteral("/sys/class/tty/%1/device").arg(ttyName))).canonicalFilePath();
    if (sysRoot.isEmpty() || folder.isEmpty())
        return UsbDevice();
    // The USB device sits a few folders above the serial port's: interface, then device.
    for (int level = 0; level < 8 && folder.startsWith(sysRoot + QLatin1Char('/')); ++level) {
        const UsbDevice device = usbDeviceIn(folder);
        if (!device.id.isEmpty())
            return device;
        folder = QFileInfo(folder).path();
    }
    return UsbDevice();
}

QList<SystemView::UsbDevice> SystemView::pluggedUsbDevices() const
{
    QList<UsbDevice> devices;
#ifdef Q_OS_UNIX
    const QString folder = onDisk(QStringLiteral("/sys/bus/usb/devices"));
    // At most MaxUsbDevices entries are looked at. Entries without both ids are left out.
    forEachName(QFile::encodeName(folder), MaxUsbDevices, [&](const QByteArray &name) {
        const UsbDevice device = usbDeviceIn(folder + QLatin1Char('/') + QFile::decodeName(name));
        if (!device.id.isEmpty())
            devices << device;
        return true;
    });
#endif
    return devices;
}

bool SystemView::isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(name).hasMatch();
}

QString SystemView::printable(const QString &text)
{
    // Trimmed before being cut to 64 characters, and each non-printing character, newline and tab
    // among them, becomes '?'.
    QString shown = text.trimmed().left(MaxNameLength);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return shown;
}
