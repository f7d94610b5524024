#include "comportmap.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QtGlobal>

namespace ComPortMap {

namespace {

struct Family
{
    const char *prefix;
    int firstPort;
};

// Ranges of 100 keep the kernel's number visible in the last two digits.
constexpr Family families[] = {
    {"ttyS", 1},
    {"ttyUSB", 101},
    {"ttyACM", 201},
    {"ttyAMA", 301},
};
constexpr int familyWidth = 100;

const QRegularExpression &comEntryPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]+)$"));
    return pattern;
}

// Port number -> device path, for the devices the system lists now.
QMap<int, QString> systemPorts()
{
    QMap<int, QString> ports;
    QStringList others;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
#ifdef Q_OS_WIN
        ports.insert(portNumber(info.portName()), windowsDeviceName(info.portName()));
#else
        const int n = automaticPortNumber(info.portName());
        if (n > 0)
            ports.insert(n, info.systemLocation());
        else
            others.append(info.systemLocation());
#endif
    }
    others.sort();
    int next = FirstOtherPort;
    for (const QString &location : std::as_const(others))
        ports.insert(next++, location);
    return ports;
}

// Port number -> entry path, for the COM<n> entries of the port folder whose
// device exists (a dangling link is a module that went away).
QMap<int, QString> folderPorts(const QString &folder)
{
    QMap<int, QString> ports;
    const QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const auto match = comEntryPattern().match(entry.fileName());
        if (!match.hasMatch() || !entry.exists())
            continue;
        // Only a name that maps back to itself: COM007 and COM99999999999 (read
        // as COM7 and, past the int range, COM0) would open another entry or none.
        bool isNumber = false;
        const int number = match.captured(1).toInt(&isNumber, 10);
        if (isNumber && number > 0 && entry.fileName() == QStringLiteral("COM%1").arg(number))
            ports.insert(number, entry.absoluteFilePath());
    }
    return ports;
}

QMap<int, QString> currentPorts()
{
    const QString folder = portFolder();
    return folder.isEmpty() ? systemPorts() : folderPorts(folder);
}

} // namespace

int portNumber(const QString &portName)
{
    // "COM" followed by anything that is not a plain decimal counts as 0.
    bool ok = false;
    const int n = portName.mid(3).toInt(&ok, 10);
    return ok ? n : 0;
}

QString windowsDeviceName(const QString &portName)
{
    if (portNumber(portName) > 9)
        return QStringLiteral("\\\\.\\") + portName;
    return portName;
}

int automaticPortNumber(const QString &ttyName)
{
    for (const Family &family : families) {
        const QString prefix = QLatin1String(family.prefix);
        if (!ttyName.startsWith(prefix))
            continue;
        const QString digits = ttyName.mid(prefix.size());
        if (digits.isEmpty() || digits.size() > 2)
            return 0;
        bool ok = false;
        const int k = digits.toInt(&ok, 10);
        return ok && digits.at(0).isDigit() ? family.firstPort + k : 0;
    }
    return 0;
}

QString automaticTtyName(int portNumber)
{
    for (const Family &family : families) {
        if (portNumber >= family.firstPort && portNumber < family.firstPort + familyWidth)
            return QLatin1String(family.prefix) + QString::number(portNumber - family.firstPort);
    }
    return QString();
}

QString portFolder()
{
    return qEnvironmentVariable("QOR_COM_DIR");
}

QString deviceForPortName(const QString &portName)
{
    if (!portName.startsWith(QLatin1String("COM")))
        return QString();
#ifdef Q_OS_WIN
    return windowsDeviceName(portName);
#else
    return deviceForPortNumber(portNumber(portName));
#endif
}

QString deviceForPortNumber(int portNumber)
{
#ifdef Q_OS_WIN
    return windowsDeviceName(QStringLiteral("COM%1").arg(portNumber));
#else
    const QString folder = portFolder();
    if (!folder.isEmpty())
        return QDir(folder).absoluteFilePath(QStringLiteral("COM%1").arg(portNumber));
    // The four families map without looking: a port that is absent fails to
    // open with the system's reason, which says more than an empty name.
    const QString tty = automaticTtyName(portNumber);
    if (!tty.isEmpty())
        return QStringLiteral("/dev/") + tty;
    return systemPorts().value(portNumber);
#endif
}

QList<PortDetails> availablePorts()
{
    QList<PortDetails> ports;
    const QMap<int, QString> current = currentPorts();
    const bool fromFolder = !portFolder().isEmpty();
    QList<QSerialPortInfo> infos;
    bool listed = !fromFolder;  // the system's list, asked for once and only when needed
    if (listed)
        infos = QSerialPortInfo::availablePorts();
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        PortDetails port;
        port.name = QStringLiteral("COM%1").arg(it.key());
        // A folder entry leads to its device; a pseudo-terminal is never in the system's list.
        port.device = fromFolder ? QFileInfo(it.value()).canonicalFilePath() : it.value();
        if (!listed && !port.device.startsWith(QLatin1String("/dev/pts/"))) {
            infos = QSerialPortInfo::availablePorts();
            listed = true;
        }
        for (const QSerialPortInfo &info : std::as_const(infos)) {
#ifdef Q_OS_WIN
            if (info.portName() != port.name)
                continue;
#else
            if (info.systemLocation() != port.device)
                continue;
#endif
            port.manufacturer = info.manufacturer();
            port.product = info.description();
            port.serialNumber = info.serialNumber();
            break;
        }
        ports.append(port);
    }
    return ports;
}

QStringList availablePortNames()
{
    QStringList names;
    const auto ports = currentPorts();
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        names.append(QStringLiteral("COM%1").arg(it.key()));
    return names;
}

} // namespace ComPortMap
