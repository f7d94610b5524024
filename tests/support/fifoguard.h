#ifndef FIFOGUARD_H
#define FIFOGUARD_H

#include <QString>

#include <atomic>
#include <thread>

// A FIFO for testing code that must never wait on one. Opening a FIFO for
// reading waits for a writer; after a grace period a watchdog opens this one
// for writing whenever a reader waits, so code that wrongly waits is released
// (and readerWasReleased() says so) instead of hanging the test.
class FifoGuard
{
public:
    explicit FifoGuard(const QString &path, int graceMs = 3000);  ///< makes the FIFO at `path`
    ~FifoGuard();  ///< stops the watchdog; the FIFO stays

    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

    bool isValid() const { return made; }
    bool readerWasReleased() const { return released; }

private:
    QString path;
    bool made = false;
    std::atomic<bool> stopping{false};
    std::atomic<bool> released{false};
    std::thread watchdog;
};

#endif
