/*
 * Renders an OsdFont as a grid of character cells separated by Line-pixel grid lines, keeping the
 * result in a cached image that each paint event copies to the screen. setOsdFont and setZoom
 * rebuild that image through redraw, which has drawCharacter render each character at the current
 * scale and places it at characterRect. setZoom resizes the widget before redrawing, since
 * sizeHint and the cached image both depend on scale. Pointer moves are mapped to a character by
 * characterAt, and only a change of hovered index shows or hides the tool tip and emits hovered;
 * leaving emits -1 once.
 */
#include "fontgridwidget.h"

#include "fontsheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Fills the whole image before the cells are drawn, so what stays visible of it is the Line-pixel
// gaps that form the grid lines.
constexpr QRgb GridColour = 0xff404040;
// The two checker shades for pixels that are neither black nor white, alternating with the parity
// of x + y inside the character.
constexpr QRgb CheckerLight = 0xff8c8c8c;
constexpr QRgb CheckerDark = 0xff7a7a7a;
}

FontGridWidget::FontGridWidget(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, mouseMoveEvent arrives only while a button is held, and hovering would
    // show nothing.
    setMouseTracking(true);
    // sizeHint depends on scale (2 until setZoom), so the fixed size is taken again whenever the
    // zoom changes.
    setFixedSize(sizeHint());
    // Builds the first cached image from a default OsdFont, so paintEvent has a full-size picture
    // before setOsdFont is called.
    setOsdFont(OsdFont());
}

QSize FontGridWidget::sizeHint() const
{
    // Each cell spans one scaled character plus the Line before it; the extra Line closes the grid
    // on the right and bottom edges.
    return QSize(FontSheet::Columns * cellWidth() + Line, FontSheet::Rows * cellHeight() + Line);
}

QRect FontGridWidget::characterRect(int index) const
{
    // Row-major layout: with 16 columns, index 17 gives column 1, row 1.
    const int column = index % FontSheet::Columns;
    const int row = index / FontSheet::Columns;
    // The rectangle starts Line pixels into its cell, past the grid line, and is exactly one
    // scaled character in size.
    return QRect(Line + column * cellWidth(), Line + row * cellHeight(), OsdFont::Width * scale,
                 OsdFont::Height * scale);
}

int FontGridWidget::characterAt(const QPoint &point) const
{
    // Rejected before dividing because integer division truncates toward zero: x = -3 would
    // otherwise give column 0.
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int column = point.x() / cellWidth();
    const int row = point.y() / cellHeight();
    if (column >= FontSheet::Columns || row >= FontSheet::Rows)
        return -1;
    const int index = row * FontSheet::Columns + column;
    // The cell band found by division begins with its grid line, which characterRect excludes, so
    // a point on a line gives -1.
    return characterRect(index).contains(point) ? index : -1;
}

void FontGridWidget::setOsdFont(const OsdFont &font)
{
    shown = font;
    redraw();
}

void FontGridWidget::setZoom(int zoom)
{
    // A zoom below 1 is taken as 1, so a character never gets zero or negative size.
    scale = qMax(1, zoom);
    // Resized first, because redraw sizes the new image from sizeHint.
    setFixedSize(sizeHint());
    redraw();
}

void FontGridWidget::redraw()
{
    // A new image each time, filled with the grid colour so only the gaps between characters keep
    // it.
    picture = QImage(sizeHint(), QImage::Format_RGB32);
    picture.fill(GridColour);
    QPainter painter(&picture);
    for (int index = 0; index < OsdFont::CharacterCount; ++index)
        painter.drawImage(characterRect(index).topLeft(), drawCharacter(shown, index, scale));
    painter.end();
    update();
}

QImage FontGridWidget::drawCharacter(const OsdFont &font, int index, int zoom)
{
    // No fill is needed: the loops below write every pixel of the zoom x zoom block for each chip
    // pixel.
    QImage drawn(OsdFont::Width * zoom, OsdFont::Height * zoom, QImage::Format_RGB32);
    for (int y = 0; y < OsdFont::Height; ++y) {
        for (int x = 0; x < OsdFont::Width; ++x) {
            const OsdFont::Pixel pixel = font.pixel(index, x, y);
            QRgb colour = (x + y) % 2 ? CheckerDark : CheckerLight;
            if (pixel == OsdFont::Black)
                colour = FontSheet::BlackColour;
            else if (pixel == OsdFont::White)
                colour = FontSheet::WhiteColour;
            for (int dy = 0; dy < zoom; ++dy) {
                // Writes QRgb values straight into the scan line, which Format_RGB32 lays out as
                // one 32-bit value per pixel; with zoom 2, chip pixel (3, 1) fills rows 2 and 3,
                // columns 6 and 7.
                auto *line = reinterpret_cast<QRgb *>(drawn.scanLine(y * zoom + dy));
                for (int dx = 0; dx < zoom; ++dx)
                    line[x * zoom + dx] = colour;
            }
        }
    }
    return drawn;
}

QString FontGridWidget::characterName(int index)
{
    // At least two uppercase hex digits: 10 gives "Character 10 (0x0A)", 255 gives "Character 255
    // (0xFF)".
    return tr("Character %1 (0x%2)").arg(index).arg(QString::number(index, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

void FontGridWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Copies the cached image; no character is rendered during painting.
    painter.drawImage(0, 0, picture);
}

void FontGridWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int index = characterAt(event->position().toPoint());
    // Moving inside one character, or along grid lines, neither shows the tool tip again nor emits
    // again.
    if (index == lastHovered)
        return;
    lastHovered = index;
    // Passing the character's rectangle lets Qt hide the tool tip once the pointer leaves it.
    if (index >= 0)
        QToolTip::showText(event->globalPosition().toPoint(), characterName(index), this, characterRect(index));
    else
        QToolTip::hideText();
    emit hovered(index);
}

void FontGridWidget::leaveEvent(QEvent *)
{
    // Nothing is emitted when the last move already reported -1, for example from a grid line.
    if (lastHovered < 0)
        return;
    lastHovered = -1;
    emit hovered(-1);
}
