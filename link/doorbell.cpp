/*
 * On Linux, when creating it succeeds, an eventfd counter holds the rings; otherwise a flag under
 * a mutex with a condition variable does. Either way one wait consumes every ring that came before
 * it.
 */
#include "doorbell.h"

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

Doorbell::Doorbell()
{
#ifdef Q_OS_LINUX
    // Non-blocking, so a write at the counter's limit fails instead of blocking; on failure
    // eventFd stays -1 and the fallback is used.
    eventFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
#endif
}

Doorbell::~Doorbell()
{
#ifdef Q_OS_LINUX
    if (eventFd >= 0)
        ::close(eventFd);
#endif
}

void Doorbell::ring()
{
#ifdef Q_OS_LINUX
    if (eventFd >= 0) {
        const std::uint64_t one = 1;
        // Fails only when the count is at its limit: rung already.
        [[maybe_unused]] const ssize_t written = ::write(eventFd, &one, sizeof one);
        return;
    }
#endif
    std::lock_guard<std::mutex> locker(lock);
    rung = true;
    rang.notify_one();
}

void Doorbell::waitUntil(Clock::time_point deadline)
{
#ifdef Q_OS_LINUX
    if (eventFd >= 0) {
        timespec timeout{};
        const timespec *limit = nullptr;
        if (deadline != Clock::time_point::max()) {
            // A deadline already past gives a zero timeout, a poll that returns at once. A
            // deadline 1.5 s away gives tv_sec 1 and tv_nsec 500000000.
            const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            timeout.tv_sec = time_t(seconds.count());
            timeout.tv_nsec = long(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
            limit = &timeout;
        }
        pollfd watched{eventFd, POLLIN, 0};
        // A timeout (0) or an error or signal (-1) returns without reading, which the header
        // counts as spurious.
        if (::ppoll(&watched, 1, limit, nullptr) > 0) {
            std::uint64_t count = 0;
            // Reading the counter resets it to zero, so several rings wake a single wait.
            [[maybe_unused]] const ssize_t taken = ::read(eventFd, &count, sizeof count);
        }
        return;
    }
#endif
    std::unique_lock<std::mutex> locker(lock);
    if (deadline == Clock::time_point::max())
        rang.wait(locker, [this] { return rung; });
    else
        rang.wait_until(locker, deadline, [this] { return rung; });
    // Cleared after a timeout as well as a ring.
    rung = false;
}
