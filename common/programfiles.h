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

// Starts a companion program ("voxbox", "Updater": the platform's executable
// suffix is added) found by locateBesideProgram(), detached and unwatched.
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

// The settings file "sys.ini" for a program in programDir (the running program's folder when empty).
QString settingsFile(const QString &programDir = QString());

// The folder that holds "firmware/" for downloads: the working directory while
// state stays beside the program; else the user's data folder, made when missing.
QString firmwareHome();

} // namespace ProgramFiles

#endif
