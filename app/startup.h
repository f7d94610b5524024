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

} // namespace Startup

#endif
