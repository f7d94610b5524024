/*
 * Constructed on first call; C++ makes that first construction thread-safe.
 */
#include "devicestate.h"

DeviceStateStore &deviceState()
{
    static DeviceStateStore store;
    return store;
}
