/*
 * Makes a FIFO with mode 0600 and, only when that succeeds, starts a watchdog thread. After the
 * grace period the thread tries every 20 ms to open the FIFO for writing, which frees any reader
 * blocked in open() and records that it happened. The destructor stops and joins the thread.
 */
#include "fifoguard.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FifoGuard::FifoGuard(const QString &path, int graceMs)
    : path(path)
{
    const QByteArray name = QFile::encodeName(path);
    // When mkfifo fails, for example because a file already exists at `path`, the guard is invalid
    // and no watchdog runs.
    made = ::mkfifo(name.constData(), 0600) == 0;
    if (!made)
        return;
    // `name` is captured by value, so the thread keeps its own copy after the constructor returns.
    watchdog = std::thread([this, name, graceMs] {
        const auto start = std::chrono::steady_clock::now();
        while (!stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(graceMs))
                continue;
            // Succeeds only while a reader has the FIFO open: one that waits in open().
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released = true;
                ::close(fd);
            }
        }
    });
}

FifoGuard::~FifoGuard()
{
    stopping = true;
    if (watchdog.joinable())
        watchdog.join();
}
