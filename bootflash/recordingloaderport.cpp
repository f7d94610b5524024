/*
 * Forwards every LoaderPort call to the wrapped port and adds entries to the traffic record: the
 * open or refused open, the reset pulse, each frame written, the bytes of each read and, once, the
 * line's failure. Input discards and the queries leave no entry.
 */
#include "recordingloaderport.h"

#include "trafficrecord.h"

using Kind = TrafficEntry::Kind;

RecordingLoaderPort::RecordingLoaderPort(std::unique_ptr<LoaderPort> wrapped, TrafficRecord &trafficRecord,
                                         const QString &portName)
    : port(std::move(wrapped))
    , record(trafficRecord)
    , name(portName)
{
}

RecordingLoaderPort::~RecordingLoaderPort() = default;

bool RecordingLoaderPort::open()
{
    const bool opened = port->open();
    if (opened) {
        record.recordEvent(Kind::Connect, name);
    } else {
        const QString reason = port->errorString();
        record.recordEvent(Kind::Note, QStringLiteral("%1 did not open%2")
                                           .arg(name, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    return opened;
}

bool RecordingLoaderPort::isOpen() const
{
    return port->isOpen();
}

void RecordingLoaderPort::close()
{
    // Asked before closing, so closing a port that was not open adds no Disconnect.
    const bool wasOpen = port->isOpen();
    port->close();
    if (wasOpen)
        record.recordEvent(Kind::Disconnect, name);
}

void RecordingLoaderPort::pulseReset()
{
    port->pulseReset();
    record.recordEvent(Kind::Note, QStringLiteral("reset pulse on RTS and DTR"));
}

void RecordingLoaderPort::discardInput()
{
    port->discardInput();
}

void RecordingLoaderPort::write(const quint8 *data, int length, const std::atomic<bool> &cancel)
{
    port->write(data, length, cancel);
    // The frame is recorded after the write returns, then any failure the write caused is noted.
    record.recordSent(data, length);
    noteFailure();
}

int RecordingLoaderPort::read(quint8 *data, int count, qint64 timeoutMs, const std::atomic<bool> &cancel)
{
    const int got = port->read(data, count, timeoutMs, cancel);
    // A read that got nothing leaves no entry, and the recorded length is capped at count.
    if (got > 0)
        record.recordReceived(data, qMin(got, count));
    noteFailure();
    return got;
}

bool RecordingLoaderPort::hasFailed() const
{
    return port->hasFailed();
}

QString RecordingLoaderPort::errorString() const
{
    return port->errorString();
}

void RecordingLoaderPort::noteFailure()
{
    // failureRecorded keeps PortLost to one entry, however many later calls still see the failure.
    if (failureRecorded || !port->hasFailed())
        return;
    failureRecorded = true;
    record.recordEvent(Kind::PortLost, QStringLiteral("%1: %2").arg(name, port->errorString()));
}
