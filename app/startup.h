#ifndef STARTUP_H
#define STARTUP_H

#include <QString>

class QApplication;

// The start-up steps shared by the program and the tests that rebuild it.
namespace Startup {

// Registers the compiled-in resource bundle (images, style sheet, font file).
void registerResources();

// Palette (black window text everywhere) and application identity.
void applyLookAndIdentity(QApplication &app);

// The window icon, from the file beside the program. It is read through an
// image plugin, which costs the start more than the icon is worth before the
// window's first picture: set it after that.
void applyWindowIcon(QApplication &app);

} // namespace Startup

#endif
