#ifndef PORTWATCHER_H
#define PORTWATCHER_H

#include "comportmap.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Follows the serial ports as devices come and go: about once a second it
// looks whether anything changed and tells when the list of ports did. It
// opens no port, so an open one and the link's timing are left alone. Runs on
// the thread that owns it, the user-interface thread.
class PortWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 1000;

    explicit PortWatcher(QObject *parent = nullptr);

    // Starts looking from the ports there now, which it returns; only a
    // difference to them is news.
    QList<ComPortMap::PortDetails> start();
    void setInterval(int milliseconds) { timer.setInterval(milliseconds); }
    // In the order the port box shows them (by name, code-unit order, as the link sorts).
    static QList<ComPortMap::PortDetails> sortedPorts();

signals:
    // The ports now; `appeared` names those that were not there the last time.
    void portsChanged(const QList<ComPortMap::PortDetails> &ports, const QStringList &appeared);

private:
    void look();
    static QStringList deviceSignature();

    QTimer timer;
    QList<ComPortMap::PortDetails> known;
    QStringList knownSignature;
};

#endif
