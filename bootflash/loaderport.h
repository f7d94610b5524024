#ifndef LOADERPORT_H
#define LOADERPORT_H

#include <QString>
#include <atomic>

// The serial line as the upgrade run sees it. Everything here is called from
// the run's own thread only; a stop request reaches a blocked read through the
// cancel flag, never by touching the port from another thread.
class LoaderPort
{
public:
    virtual ~LoaderPort() = default;

    virtual bool open() = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Clears RTS and DTR, then raises DTR again, so the module restarts into its bootloader.
    virtual void pulseReset() = 0;
    // Drops input left from earlier replies, so every reply is read from its first byte.
    virtual void discardInput() = 0;
    // Writes a whole frame, waiting at most a second for a stalled line, or until cancel is set.
    virtual void write(const quint8 *data, int length, const std::atomic<bool> &cancel) = 0;
    // Reads up to count bytes, waiting at most timeoutMs for all of them, or
    // until cancel is set. Returns how many bytes were read.
    virtual int read(quint8 *data, int count, qint64 timeoutMs, const std::atomic<bool> &cancel) = 0;

    // True once the line has failed for good: the device went away, or a read
    // or a write failed. Nothing read or written after that counts.
    virtual bool hasFailed() const { return false; }
    // The system's reason for a failure or a refused open(); empty when none was given.
    virtual QString errorString() const { return QString(); }
};

#endif
