#ifndef DEVICESTATE_H
#define DEVICESTATE_H

#include "osdparameters.h"

#include <array>
#include <mutex>

// What the program knows about the module: a plain record.
struct DeviceState
{
    OsdParameters params;
    quint8 firmwareVersion = 0;            ///< version times 10 (12 is shown as 1.20)
    std::array<quint8, 64> charBuffer{};   ///< one font character, one byte per file line
    quint8 charIndex = 0;                  ///< character being sent; wraps 255 -> 0
};

// The one process-wide DeviceState. The pages write it on the user-interface
// thread; the link thread reads it for every frame and writes what the module
// reports. So the record itself is never handed out: readers get a copy, writers
// a short critical section. That makes every access race-free by construction,
// at the cost of one small copy a frame.
class DeviceStateStore
{
public:
    DeviceState snapshot() const
    {
        std::lock_guard<std::mutex> locker(mutex);
        return state;
    }

    // Runs f(DeviceState &) under the store's lock. Keep f short and never call
    // back into the store from inside it.
    template <typename F>
    void modify(F &&f)
    {
        std::lock_guard<std::mutex> locker(mutex);
        f(state);
    }

    OsdParameters params() const
    {
        std::lock_guard<std::mutex> locker(mutex);
        return state.params;
    }

    quint8 firmwareVersion() const
    {
        std::lock_guard<std::mutex> locker(mutex);
        return state.firmwareVersion;
    }

    quint8 charIndex() const
    {
        std::lock_guard<std::mutex> locker(mutex);
        return state.charIndex;
    }

private:
    // std::mutex rather than QMutex: the thread sanitizer sees its synchronisation.
    mutable std::mutex mutex;
    DeviceState state;
};

// The process-wide accessor. The store exists, zeroed, from first use to exit.
DeviceStateStore &deviceState();

#endif
