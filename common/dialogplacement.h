#ifndef DIALOGPLACEMENT_H
#define DIALOGPLACEMENT_H

class QWidget;

// Where a dialog opens: centred on the window it belongs to and kept on that
// window's screen, whatever the window manager would choose (a dialog without
// a parent would otherwise sit in the middle of the screen).
namespace DialogPlacement {

// Moves `dialog` (before it is shown, or again later) so that it is centred on
// the window of `over`; nothing when that window is not shown.
void centreOn(QWidget *dialog, const QWidget *over);

// The height a dialog centred on the window of `widget` may have so that its
// bottom edge stays above the bottom of `widget` (what lies below it, a
// status bar, stays in view).
int roomAbove(const QWidget *widget);

} // namespace DialogPlacement

#endif
