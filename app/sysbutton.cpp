/*
 * Paints a sysButton from one frame of its sprite, picked by its state; mouse events move the
 * state between Normal, Hover and Pressed and repaint.
 */
#include "sysbutton.h"

#include <QPainter>

sysButton::sysButton(const QString &spriteName, const QString &toolTip, QWidget *parent)
    : QPushButton(parent)
{
    setFlat(true);
    sprite.load(QStringLiteral(":/images/sysButton/") + spriteName);
    // A 112-pixel-wide sprite gives 28-pixel frames, and the button is fixed to one frame's size.
    frameWidth = sprite.width() / 4;
    frameHeight = sprite.height();
    setFixedSize(frameWidth, frameHeight);
    setToolTip(toolTip);
    setAccessibleName(toolTip);  // a picture alone says nothing to a screen reader
}

void sysButton::setState(int state)
{
    buttonState = state;
    update();
}

void sysButton::mousePressEvent(QMouseEvent *)
{
    setState(Pressed);
}

void sysButton::mouseReleaseEvent(QMouseEvent *)
{
    setState(Hover);
    emit clicked();
}

void sysButton::enterEvent(QEnterEvent *)
{
    setState(Hover);
}

void sysButton::leaveEvent(QEvent *)
{
    setState(Normal);
}

void sysButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Hover (1) with 28-pixel frames copies columns 28 to 55.
    painter.drawPixmap(rect(), sprite.copy(buttonState * frameWidth, 0, frameWidth, frameHeight));
}
