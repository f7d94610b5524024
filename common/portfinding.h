#ifndef PORTFINDING_H
#define PORTFINDING_H

#include <QString>

// One thing the port check found: a plain sentence for the user and, where a
// command fixes it, that command for the user to copy into a terminal.
struct PortFinding
{
    enum class Severity {
        Note,     ///< nothing wrong, or something to know
        Slows,    ///< the port works, but slower or disturbed
        Blocks,   ///< the port cannot be used until this is fixed
    };

    enum class Cause {
        NothingFound,
        CheckNotAvailable,  ///< not a system the check knows
        DeviceMissing,
        NotADevice,
        NoPermission,        ///< a group has access and the user is not in it
        GroupNotYetActive,   ///< the user joined that group after logging in
        NoGroupHasAccess,    ///< only the owner (root) may use it: joining a group will not help
        HeldByProgram,
        BrailleService,
        ModemManager,
        SlowLatencyTimer,
        ScanIncomplete,      ///< more programs than the check looks at
    };

    Severity severity = Severity::Note;
    Cause cause = Cause::NothingFound;
    QString sentence;
    QString command;  ///< empty when no command helps (log out and in, for example)
};

#endif
