#include "portwatcher.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

PortWatcher::PortWatcher(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(DefaultIntervalMs);
    connect(&timer, &QTimer::timeout, this, &PortWatcher::look);
}

QList<ComPortMap::PortDetails> PortWatcher::start()
{
    // The signature first: a port that comes meanwhile changes it again.
    knownSignature = deviceSignature();
    known = sortedPorts();
    timer.start();
    return known;
}

QList<ComPortMap::PortDetails> PortWatcher::sortedPorts()
{
    QList<ComPortMap::PortDetails> ports = ComPortMap::availablePorts();
    std::sort(ports.begin(), ports.end(),
              [](const ComPortMap::PortDetails &a, const ComPortMap::PortDetails &b) { return a.name < b.name; });
    return ports;
}

// What changes whenever a port comes or goes, and costs a fraction of listing
// the ports: the system's serial-port list reads every tty of the machine
// (about 20 ms here), the device folder's names about 0.1 ms. Empty where
// there is no such shortcut: then every look lists the ports.
QStringList PortWatcher::deviceSignature()
{
    QStringList signature;
    const QString folder = ComPortMap::portFolder();
    if (!folder.isEmpty()) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries)
            signature << entry.fileName() + QLatin1Char('>') + entry.symLinkTarget()
                             + (entry.exists() ? QLatin1String("") : QLatin1String(" gone"));
        return signature;
    }
#ifdef Q_OS_LINUX
    signature = QDir(QStringLiteral("/dev")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Name);
#endif
    return signature;
}

void PortWatcher::look()
{
    const QStringList signature = deviceSignature();
    if (!signature.isEmpty() && signature == knownSignature)
        return;
    knownSignature = signature;
    const QList<ComPortMap::PortDetails> ports = sortedPorts();
    if (ports == known)
        return;
    QStringList before;
    for (const ComPortMap::PortDetails &port : std::as_const(known))
        before << port.name;
    QStringList appeared;
    for (const ComPortMap::PortDetails &port : ports) {
        if (!before.contains(port.name))
            appeared << port.name;
    }
    known = ports;
    emit portsChanged(ports, appeared);
}
