#ifndef LINKPORT_H
#define LINKPORT_H

#include <QString>
#include <QtGlobal>

// The serial line as the link thread sees it: opened, polled and closed from
// that thread only. Nothing here blocks longer than a wait asks for.
class LinkPort
{
public:
    enum class Readiness {
        Readable,  ///< bytes are waiting to be read
        Quiet,     ///< nothing came within the wait
        HungUp,    ///< the other end hung up with nothing left to read; waiting again returns at once
    };

    virtual ~LinkPort() = default;

    // False with errorString() when the line cannot be opened.
    virtual bool open() = 0;
    // Closes the line if it is open.
    virtual void close() = 0;

    // Hands one frame to the line without waiting for the wire. A line that
    // stopped taking bytes gets no backlog of stale frames: when it drains, the
    // next frame carries the current state anyway.
    virtual void write(const quint8 *data, qsizetype length) = 0;
    // Reads what has arrived, up to capacity bytes, without waiting.
    virtual qsizetype read(quint8 *data, qsizetype capacity) = 0;
    // Waits at most timeoutMs for bytes to arrive.
    virtual Readiness waitForBytes(int timeoutMs) = 0;

    // True once the line has failed for good (the device went away, a read or
    // a write failed); errorString() tells why.
    virtual bool hasFailed() const = 0;
    virtual QString errorString() const = 0;
};

#endif
