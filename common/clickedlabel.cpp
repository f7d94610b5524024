#include "clickedlabel.h"

ClickedLabel::ClickedLabel(QWidget *parent)
    : QLabel(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(pal);
}

void ClickedLabel::mouseReleaseEvent(QMouseEvent *)
{
    emit clicked();
}

void ClickedLabel::enterEvent(QEnterEvent *)
{
    plainText = text();
    setText(QStringLiteral("<u>") + plainText + QStringLiteral("</u>"));
}

void ClickedLabel::leaveEvent(QEvent *)
{
    // A text set while hovered (an update arriving meanwhile) is newer than the
    // one saved on enter: keep it.
    if (text() == QStringLiteral("<u>") + plainText + QStringLiteral("</u>"))
        setText(plainText);
}
