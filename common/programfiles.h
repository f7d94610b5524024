#ifndef PROGRAMFILES_H
#define PROGRAMFILES_H

#include <QString>

// Where the programs find what ships with them and where they keep what the user changes.
//
// Shipped data (translations in "language/", help pages in "doc/", the icon) lies
// beside the program in a build tree, a portable copy or a Windows folder, and in
// "<prefix>/share/overlaydesk" when the program runs from "<prefix>/bin".
//
// State ("sys.ini", downloaded firmware) stays beside the program, as it always
// did, while the program's folder is its own and writable; an installed program
// keeps it in the user's folders instead: "sys.ini" in
// "<config home>/overlaydesk", firmware in "<data home>/overlaydesk/firmware".
namespace ProgramFiles {

// The folder of the shipped data for a program in programDir (the running
// program's folder when empty).
QString dataFolder(const QString &programDir = QString());

// True when programDir is laid out as an installed prefix: no "language/"
// beside the program, and "../share/overlaydesk" exists.
bool isInstalledLayout(const QString &programDir = QString());

// A file that ships with the program: the name in the application's
// directory, else in the data folder; empty when in neither. Never looked up in
// the working directory, whatever folder the program was started from.
QString locateBesideProgram(const QString &relativePath);

// A companion program ("voxbox", "Updater": the platform's executable suffix
// is added) as locateBesideProgram() finds it; empty when it is not there.
QString locateCompanionProgram(const QString &baseName);

// Starts a companion program found by locateCompanionProgram(), detached and unwatched.
// Returns false when it is not there or does not start.
bool startCompanionProgram(const QString &baseName);

// What decides whether state stays beside the program.
struct ProgramFolderState {
    bool folderWritable = false;
    bool settingsWritable = false;  ///< "sys.ini" is a regular file that can be written
    bool installedLayout = false;
};
ProgramFolderState programFolderState(const QString &programDir);

// True when sys.ini and firmware stay beside the program: a writable sys.ini
// in a writable folder wins; otherwise a writable folder that is not an
// installed prefix keeps today's place (sys.ini is made there by the first write,
// and an unwritable one there is reported as such, not silently replaced).
bool keepsStateBesideProgram(const ProgramFolderState &state);

// The user's folder for the program's state of this kind ("<config home>/overlaydesk"
// or "<data home>/overlaydesk"), by the XDG rule: XDG_CONFIG_HOME or
// XDG_DATA_HOME when it is an absolute path (a relative one is ignored), else
// below HOME (".config", ".local/share"). Empty when there is no such folder:
// no usable variable and no absolute HOME; never a folder at the root or
// below the working directory.
enum class UserFolder { Config, Data };
QString userFolder(UserFolder kind);

// QSettings reads "sys.ini" whole and waits in open() for a FIFO's writer: it
// is handed the file only when it is missing (made by the first write) or a
// regular file of at most MaxSettingsBytes. A file past that is set aside.
constexpr qint64 MaxSettingsBytes = 64 * 1024;

struct SettingsPlace {
    enum class State {
        Usable,      ///< missing, or a regular file within the bound
        SetAside,    ///< it was past the bound and was just renamed to `setAsideAs`: missing now, so usable
        TooLarge,    ///< past the bound and not renamed (`systemError`): neither read nor written
        NotRegular,  ///< a FIFO, device, folder...: neither read nor written, never waited on
        NoPlace,     ///< the program's folder does not keep state and there is no user folder (no HOME)
    };
    State state = State::Usable;
    QString file;  ///< where sys.ini is; empty for NoPlace
    QString setAsideAs;
    QString systemError;

    bool usable() const { return state == State::Usable || state == State::SetAside; }
};

// Where "sys.ini" of a program in programDir (the running program's folder
// when empty) is, and whether it can be used; sets aside a file past the bound.
SettingsPlace settingsPlace(const QString &programDir = QString());

// The settings file when it can be used (settingsPlace()), else empty, which
// QSettings reads as no settings at all and never writes.
QString settingsFile(const QString &programDir = QString());

// The folder that holds "firmware/" for downloads: the working directory while
// state stays beside the program; else the user's data folder, made when
// missing; empty when there is none (userFolder()).
QString firmwareHome();

} // namespace ProgramFiles

#endif
