#ifndef DOORBELL_H
#define DOORBELL_H

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Wakes one waiting thread: the link thread, when a request is queued for it.
// A ring that comes while nobody waits is kept for the next wait, so a thread
// may look at its queue, find it empty and then wait without missing one.
// On Linux an eventfd: an idle wait is then a single system call, where a
// condition variable costs a further one to give its mutex back.
class Doorbell
{
public:
    using Clock = std::chrono::steady_clock;

    Doorbell();
    ~Doorbell();
    Doorbell(const Doorbell &) = delete;
    Doorbell &operator=(const Doorbell &) = delete;

    // Any thread.
    void ring();
    // The waiting thread: returns once rung, at the deadline (never before
    // it), or spuriously. Clock::time_point::max() waits for a ring only.
    void waitUntil(Clock::time_point deadline);

private:
    int eventFd = -1;  ///< -1: the condition variable below is used instead
    std::mutex lock;
    std::condition_variable rang;
    bool rung = false;
};

#endif
