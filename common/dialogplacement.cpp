#include "dialogplacement.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace DialogPlacement {

void centreOn(QWidget *dialog, const QWidget *over)
{
    const QWidget *anchor = over ? over->window() : nullptr;
    if (!dialog || !anchor || anchor == dialog || !anchor->isVisible())
        return;
    // A dialog not shown yet has not taken its size from its layout.
    if (!dialog->isVisible() && !dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    QRect placed(QPoint(0, 0), dialog->size());
    placed.moveCenter(anchor->geometry().center());
    if (const QScreen *screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveLeft(qBound(room.left(), placed.left(), qMax(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(qBound(room.top(), placed.top(), qMax(room.top(), room.bottom() - placed.height() + 1)));
    }
    // By the inner geometry: a frame the window manager adds is not known before the dialog is shown.
    dialog->setGeometry(placed);
}

int roomAbove(const QWidget *widget)
{
    const QWidget *window = widget->window();
    const int bottom = widget->mapTo(window, QPoint(0, widget->height())).y();
    return qMax(0, 2 * bottom - window->height());
}

} // namespace DialogPlacement
