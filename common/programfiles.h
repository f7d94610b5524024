#ifndef PROGRAMFILES_H
#define PROGRAMFILES_H

#include <QString>

// Files and companion programs the program finds where it was started or beside itself.
namespace ProgramFiles {

// A file the program names relative to the working directory; when it is not
// there, the same name in the application's directory. Lets the program run
// when started from another folder.
QString locateBesideProgram(const QString &relativePath);

// Starts a companion program ("voxbox", "Updater": the platform's executable
// suffix is added) found by locateBesideProgram(), detached and unwatched.
// Returns false when it is not there or does not start.
bool startCompanionProgram(const QString &baseName);

} // namespace ProgramFiles

#endif
