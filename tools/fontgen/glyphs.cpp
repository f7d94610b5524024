/*
 * Paints each OSD character white on a transparent 12 x 18 canvas, then packs it into MAX7456
 * bytes. drawShape renders printable ASCII from the DejaVu Sans Mono typeface and every other code
 * from symbol's placed rectangles, polygons and strokes. For the large bold style it first asks
 * HandDrawn, and it widens symbol shapes by a pixel. The drawing helpers turn smoothing off, so
 * pixels come out fully on or off. encode reads back only the white pixels and adds the black
 * outline around them.
 */
#include "glyphs.h"

#include "handdrawn.h"
#include "osdcharset.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cmath>

using namespace OsdCharset;

namespace {

// The canvas is ARGB so undrawn areas stay transparent, which isWhite and embolden read as empty.
QImage blankCanvas()
{
    QImage image(GlyphWidth, GlyphHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A painter with no smoothing: OSD pixels are either on or off.
void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
}

// NoAntialias keeps text pixels fully on or off, like the shapes. The text is centred in box, so
// callers choose its position by the box alone.
void drawText(QImage &image, const QString &text, int pixelSize, const QRect &box, bool bold = true)
{
    QPainter p(&image);
    prepare(p);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, text);
}

void fillRects(QImage &image, std::initializer_list<QRect> rects)
{
    QPainter p(&image);
    prepare(p);
    for (const QRect &r : rects)
        p.fillRect(r, Qt::white);
}

void fillPolygon(QImage &image, const QPolygonF &polygon)
{
    QPainter p(&image);
    prepare(p);
    p.drawPolygon(polygon);
}

void strokePath(QImage &image, const QPainterPath &path, qreal width)
{
    QPainter p(&image);
    prepare(p);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPath(path);
}

// Level 0 draws only the outline: a cap on rows 1–2 and walls from row 3 to row 16. Each level
// fills three more rows upward from row 15. For example, level 2 fills rows 10–15 and level 4
// fills rows 4–15.
void battery(QImage &image, int level)  // level 0..4
{
    fillRects(image, {QRect(4, 1, 4, 2), QRect(2, 3, 8, 1), QRect(2, 16, 8, 1), QRect(2, 3, 1, 14), QRect(9, 3, 1, 14)});
    const int filled = level * 3;  // 12 inner rows at most
    if (filled > 0)
        fillRects(image, {QRect(4, 15 - filled + 1, 4, filled)});
}

// The arrow is drawn pointing up around the origin. It is turned clockwise by degrees (y grows
// downward), then moved to the canvas centre (5.5, 8.5), so 90 points right.
void arrow(QImage &image, qreal degrees)
{
    QPolygonF shape({{0, -7.5}, {4.5, 0}, {1.5, 0}, {1.5, 6.5}, {-1.5, 6.5}, {-1.5, 0}, {-4.5, 0}});
    QTransform t;
    t.translate(5.5, 8.5);
    t.rotate(degrees);
    fillPolygon(image, t.map(shape));
}

QImage symbol(int code)
{
    QImage image = blankCanvas();
    // The ranges are tested before the switch. A code in no range and no case is returned blank.
    if (code >= BatteryEmpty && code <= BatteryFull) {
        battery(image, code - BatteryEmpty);
        return image;
    }
    if (code >= HomeArrowFirst && code < HomeArrowFirst + HomeArrowCount) {
        // Each home arrow turns 22.5 degrees further from straight up: offset 4 points right at 90
        // degrees.
        arrow(image, (code - HomeArrowFirst) * 22.5);
        return image;
    }
    if (code >= HorizonFirst && code < HorizonFirst + HorizonCount) {
        // Horizon bars step down two rows per code: offset 0 fills rows 1–2 and offset 3 fills
        // rows 7–8.
        const int y = 1 + 2 * (code - HorizonFirst);
        fillRects(image, {QRect(0, y, GlyphWidth, 2)});
        return image;
    }
    switch (code) {
    case Satellite:
        fillPolygon(image, QPolygonF({{0, 4}, {4, 0}, {6, 2}, {2, 6}}));
        fillPolygon(image, QPolygonF({{6, 10}, {10, 6}, {12, 8}, {8, 12}}));
        fillPolygon(image, QPolygonF({{3.5, 6.5}, {6.5, 3.5}, {8.5, 5.5}, {5.5, 8.5}}));
        fillRects(image, {QRect(1, 13, 2, 1), QRect(1, 11, 1, 2), QRect(0, 15, 5, 1), QRect(0, 11, 1, 5)});
        break;
    case Altitude:
        fillPolygon(image, QPolygonF({{5.5, 1}, {10, 6}, {1, 6}}));
        fillRects(image, {QRect(4, 6, 3, 7), QRect(0, 14, 12, 2)});
        break;
    case Distance:
        fillRects(image, {QRect(0, 5, 1, 8), QRect(11, 5, 1, 8), QRect(2, 8, 8, 2)});
        fillPolygon(image, QPolygonF({{1, 9}, {5, 5}, {5, 13}}));
        fillPolygon(image, QPolygonF({{11, 9}, {7, 5}, {7, 13}}));
        break;
    case Home:
        fillPolygon(image, QPolygonF({{6, 1}, {12, 8}, {0, 8}}));
        fillRects(image, {QRect(2, 8, 3, 7), QRect(7, 8, 3, 7), QRect(2, 8, 8, 2)});
        break;
    case Speed: {
        QPainterPath path;
        path.arcMoveTo(QRectF(1, 3, 10, 10), 200);
        path.arcTo(QRectF(1, 3, 10, 10), 200, -220);
        strokePath(image, path, 1.6);
        fillPolygon(image, QPolygonF({{5, 9}, {9, 4}, {7, 10}}));
        fillRects(image, {QRect(2, 14, 8, 1)});
        break;
    }
    case Clock: {
        QPainterPath path;
        path.addEllipse(QRectF(0.5, 3.5, 11, 11));
        strokePath(image, path, 1.4);
        fillRects(image, {QRect(5, 5, 2, 5), QRect(5, 8, 4, 2)});
        break;
    }
    case Current:
        fillPolygon(image, QPolygonF({{7, 0}, {1, 10}, {5, 10}, {3, 17}, {10, 6}, {6, 6}, {9, 0}}));
        break;
    case Rssi:
        fillRects(image, {QRect(0, 13, 2, 3), QRect(3, 10, 2, 6), QRect(6, 7, 2, 9), QRect(9, 3, 2, 13)});
        break;
    case Latitude:
    case Longitude: {
        QPainterPath path;
        path.addEllipse(QRectF(0.5, 3.5, 11, 11));
        if (code == Latitude) {
            path.moveTo(1, 7);
            path.lineTo(11, 7);
            path.moveTo(1, 11);
            path.lineTo(11, 11);
        } else {
            path.addEllipse(QRectF(3.5, 3.5, 5, 11));
        }
        strokePath(image, path, 1.2);
        break;
    }
    case Heading:
        fillPolygon(image, QPolygonF({{6, 0}, {10, 9}, {6, 17}, {2, 9}}));
        break;
    case UnitMetre:
        drawText(image, QStringLiteral("m"), 11, QRect(0, 4, 12, 14));
        break;
    case UnitKmh:
        drawText(image, QStringLiteral("km"), 8, QRect(0, 0, 12, 9), false);
        drawText(image, QStringLiteral("h"), 8, QRect(0, 9, 12, 9), false);
        break;
    case UnitVolt:
        drawText(image, QStringLiteral("V"), 13, QRect(0, 1, 12, 17));
        break;
    case UnitAmp:
        drawText(image, QStringLiteral("A"), 13, QRect(0, 1, 12, 17));
        break;
    case UnitMah:
        drawText(image, QStringLiteral("mA"), 8, QRect(0, 0, 12, 9), false);
        drawText(image, QStringLiteral("h"), 8, QRect(0, 9, 12, 9), false);
        break;
    case Degree: {
        QPainterPath path;
        path.addEllipse(QRectF(3.5, 2.5, 4, 4));
        strokePath(image, path, 1.2);
        break;
    }
    case CraftLeft:
        fillRects(image, {QRect(1, 8, 11, 2), QRect(1, 10, 2, 3)});
        break;
    case CraftCentre:
        fillPolygon(image, QPolygonF({{0, 8}, {12, 8}, {12, 10}, {6, 14}, {0, 10}}));
        break;
    case CraftRight:
        fillRects(image, {QRect(0, 8, 11, 2), QRect(9, 10, 2, 3)});
        break;
    case LadderLeft:
        fillRects(image, {QRect(2, 8, 10, 2), QRect(2, 10, 2, 2)});
        break;
    case LadderRight:
        fillRects(image, {QRect(0, 8, 10, 2), QRect(8, 10, 2, 2)});
        break;
    case ClimbUp:
        arrow(image, 0);
        break;
    case ClimbDown:
        arrow(image, 180);
        break;
    case Warning: {
        fillPolygon(image, QPolygonF({{6, 1}, {12, 16}, {0, 16}}));
        QPainter p(&image);
        // Clear mode cuts the mark out of the filled triangle, leaving it transparent. Because
        // every cut pixel touches white, encode turns the mark black.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRect(5, 6, 2, 5), Qt::transparent);  // the exclamation mark
        p.fillRect(QRect(5, 12, 2, 2), Qt::transparent);
        break;
    }
    case CompassTick:
        fillRects(image, {QRect(5, 11, 2, 5)});
        break;
    case CompassMark:
        fillPolygon(image, QPolygonF({{6, 9}, {10, 16}, {2, 16}}));
        break;
    // The six frame pieces put their lines in columns 5–6 and rows 8–9, so neighbouring pieces
    // meet edge to edge.
    case BoxFirst:  // top-left corner
        fillRects(image, {QRect(5, 8, 7, 2), QRect(5, 8, 2, 10)});
        break;
    case BoxFirst + 1:  // top-right corner
        fillRects(image, {QRect(0, 8, 7, 2), QRect(5, 8, 2, 10)});
        break;
    case BoxFirst + 2:  // bottom-left corner
        fillRects(image, {QRect(5, 0, 2, 10), QRect(5, 8, 7, 2)});
        break;
    case BoxFirst + 3:  // bottom-right corner
        fillRects(image, {QRect(5, 0, 2, 10), QRect(0, 8, 7, 2)});
        break;
    case BoxFirst + 4:  // horizontal edge
        fillRects(image, {QRect(0, 8, 12, 2)});
        break;
    case BoxFirst + 5:  // vertical edge
        fillRects(image, {QRect(5, 0, 2, 18)});
        break;
    default:
        break;
    }
    return image;
}

// Every white pixel also whitens its right neighbour: strokes one pixel wider.
void embolden(QImage &image)
{
    const QImage before = image.copy();
    for (int y = 0; y < GlyphHeight; ++y)
        for (int x = 1; x < GlyphWidth; ++x)
            if (qAlpha(before.pixel(x - 1, y)) > 127 && qGray(before.pixel(x - 1, y)) > 127)
                image.setPixel(x, y, qRgba(255, 255, 255, 255));
}

// Pixels outside the canvas count as not white, so encode's neighbour scan needs no bounds checks
// of its own.
bool isWhite(const QImage &shape, int x, int y)
{
    if (x < 0 || y < 0 || x >= GlyphWidth || y >= GlyphHeight)
        return false;
    return qAlpha(shape.pixel(x, y)) > 127 && qGray(shape.pixel(x, y)) > 127;
}

} // namespace

namespace Glyphs {

QImage drawShape(int code, Style style)
{
    const bool large = style == Style::LargeBold;
    if (large) {
        // A hand-drawn shape is returned as it is, without embolden.
        const QImage drawnByHand = HandDrawn::largeBoldShape(code);
        if (!drawnByHand.isNull())
            return drawnByHand;
    }
    QImage image = blankCanvas();
    // Only printable ASCII other than space goes through the typeface. Space, control codes and
    // codes from 0x7F up go to symbol.
    if (code > 0x20 && code < 0x7F) {
        // The bold face at 17 pixels already has three-pixel stems; widening
        // them further would close the counters.
        drawText(image, QString(QChar(code)), large ? 17 : 14, QRect(0, 0, GlyphWidth, GlyphHeight));
        return image;
    }
    // Only symbol shapes are widened. Typeface glyphs get their weight from the larger bold face
    // instead.
    image = symbol(code);
    if (large)
        embolden(image);
    return image;
}

std::array<quint8, 64> encode(const QImage &shape)
{
    std::array<quint8, 64> bytes;
    // Starting from 0x55 (01 four times) leaves the ten bytes after the 54 pixel bytes as padding.
    // The pixel bytes are fully overwritten below.
    bytes.fill(0x55);
    for (int y = 0; y < GlyphHeight; ++y) {
        for (int x = 0; x < GlyphWidth; ++x) {
            quint8 pixel = 0x1;  // transparent
            if (isWhite(shape, x, y)) {
                pixel = 0x2;
            } else {
                // The outer condition stops the scan once a white neighbour is found; the break
                // alone would end only the dx loop.
                for (int dy = -1; dy <= 1 && pixel == 0x1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (isWhite(shape, x + dx, y + dy)) {
                            pixel = 0x0;  // black outline
                            break;
                        }
            }
            // Each byte holds four pixels, three bytes make a row, and the leftmost pixel sits in
            // the top bits. For x = 5, y = 2, the pixel lands in byte 7 at shift 4.
            const int index = y * 3 + x / 4;
            const int shift = 6 - 2 * (x % 4);
            // The old two bits are masked out before the new ones go in, so the 01 preset cannot
            // leak into black (00).
            bytes[index] = quint8((bytes[index] & ~(0x3 << shift)) | (pixel << shift));
        }
    }
    return bytes;
}

} // namespace Glyphs
