#include "portwatcher.h"

#include <algorithm>

PortWatcher::PortWatcher(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(DefaultIntervalMs);
    connect(&timer, &QTimer::timeout, this, &PortWatcher::look);
}

void PortWatcher::start(const QList<ComPortMap::PortDetails> &ports)
{
    known = ports;
    timer.start();
}

QList<ComPortMap::PortDetails> PortWatcher::sortedPorts()
{
    QList<ComPortMap::PortDetails> ports = ComPortMap::availablePorts();
    std::sort(ports.begin(), ports.end(),
              [](const ComPortMap::PortDetails &a, const ComPortMap::PortDetails &b) { return a.name < b.name; });
    return ports;
}

void PortWatcher::look()
{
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
