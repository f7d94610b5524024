#ifndef STARTUP_H
#define STARTUP_H

#include <QString>

class QApplication;

// The start-up steps shared by the program and the tests that rebuild it.
namespace Startup {

// Registers the compiled-in resource bundle (images, style sheet, font file).
void registerResources();

// Palette (black window text everywhere), window icon and application identity.
void applyLookAndIdentity(QApplication &app);

// A file the program names relative to the working directory; when it is not
// there, the same name in the application's directory. Lets the program run
// when started from another folder.
QString locateBesideProgram(const QString &relativePath);

// Starts a companion program ("voxbox", "Updater": the platform's executable
// suffix is added) found by locateBesideProgram(), detached and unwatched.
// Returns false when it is not there or does not start.
bool startCompanionProgram(const QString &baseName);

} // namespace Startup

#endif
