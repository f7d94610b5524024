#ifndef SCRIPTEDLINKLINE_H
#define SCRIPTEDLINKLINE_H

#include "simresponder.h"
#include "vuzivevovadu.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>

// A line for the link thread with no device: every frame the link writes is
// kept and, when a responder is set, answered at once by it (the simulated
// module's own, say); the test puts further bytes on the line itself, refuses
// the open or makes a read or a write fail. The link makes a new port on every
// connect; they all share this line. Thread-safe: the link thread drives the
// ports while the test thread scripts and reads.
class ScriptedLinkLine : public std::enable_shared_from_this<ScriptedLinkLine>
{
public:
    static std::shared_ptr<ScriptedLinkLine> create() { return std::shared_ptr<ScriptedLinkLine>(new ScriptedLinkLine); }

    // For VUZIVEVovadu::setPortFactory(): every port it makes runs on this line.
    VUZIVEVovadu::PortFactory factory();

    void setResponder(std::shared_ptr<SimResponder> responder);
    // Bytes from the module that answer nothing in particular.
    void deliver(const QByteArray &bytes);
    // The next open() fails with this reason (empty: opens succeed again).
    void refuseOpen(const QString &reason);
    // The next read or write fails for good with this reason.
    void failNextRead(const QString &reason);
    void failNextWrite(const QString &reason);

    QList<QByteArray> frames() const;  ///< every frame written, in order
    QByteArray commands() const;       ///< byte 5 of each frame written
    QStringList opened() const;        ///< the port names opened, in order
    bool isOpen() const;

private:
    class Port;
    friend class Port;

    ScriptedLinkLine() = default;

    mutable std::mutex lock;
    std::condition_variable arrived;
    std::shared_ptr<SimResponder> responder;
    QByteArray inbox;
    QString openRefusal;
    QString readFailure;
    QString writeFailure;
    QList<QByteArray> written;
    QStringList names;
    bool open = false;
};

#endif
