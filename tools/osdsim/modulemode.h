#ifndef MODULEMODE_H
#define MODULEMODE_H

#include <atomic>

// Which of its two programs the simulated module runs. A real module runs one
// at a time: its application answers link frames only, its bootloader loader
// frames only. The two responders share one of these (any thread); without it
// both answer at once, which is simpler for tests of one side.
class ModuleMode
{
public:
    enum class Running { Application, Bootloader };

    explicit ModuleMode(Running start = Running::Application) : current(start) {}

    Running running() const { return current.load(); }
    bool inBootloader() const { return running() == Running::Bootloader; }
    void set(Running now) { current = now; }

private:
    std::atomic<Running> current;
};

#endif
