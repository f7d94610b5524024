/*
 * Draws a sample OSD screen from a font's characters over a painted video background, then scales
 * it to the preview size. render() paints the background, which fills a 30 x 13 grid of glyph
 * cells. For the attitude screen it adds the horizon, aircraft and ladder characters. It then
 * places each text item by its anchor and the indent flags. All glyph drawing goes through
 * drawCharacter(), which decodes two-bit pixels and leaves transparent ones unpainted. The horizon
 * is drawn before the text, so text overwrites any cell they share.
 */
#include "fontpreview.h"

#include "osdcharset.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

using namespace OsdCharset;

namespace {

constexpr int Columns = 30;  // NTSC text area of the chip
constexpr int Rows = 13;
// When enabled, the left or right indent moves items anchored to that edge inward by this many
// columns.
constexpr int IndentColumns = 1;

enum class Anchor { Left, Centre, Right };

// One run of characters on the grid, placed on a single row.
struct Item
{
    int row;
    int column;  ///< from the anchored edge (Left/Right) or the first column (Centre)
    Anchor anchor;
    QByteArray text;
};

// Sky, ground and a gently banked horizon: a stand-in for the camera picture.
QImage videoBackground(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x4a, 0x78, 0xa8));
    sky.setColorAt(0.55, QColor(0x9d, 0xb9, 0xcf));
    p.fillRect(image.rect(), sky);
    // Each cloud's radial gradient fades from partly opaque white to fully clear at its rim.
    for (const QPointF &centre : {QPointF(width * 0.2, height * 0.18), QPointF(width * 0.7, height * 0.28)}) {
        QRadialGradient cloud(centre, width * 0.14);
        cloud.setColorAt(0, QColor(255, 255, 255, 120));
        cloud.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(cloud);
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre, width * 0.16, height * 0.07);
    }
    // The ground edge runs from 60% of the height at the left to 52% at the right, which banks the
    // horizon.
    QPolygonF ground({{0, height * 0.60}, {qreal(width), height * 0.52}, {qreal(width), qreal(height)}, {0, qreal(height)}});
    QLinearGradient field(0, height * 0.5, 0, height);
    field.setColorAt(0, QColor(0x6b, 0x7d, 0x4a));
    field.setColorAt(1, QColor(0x3c, 0x4a, 0x2a));
    p.setBrush(field);
    p.drawPolygon(ground);
    p.setBrush(QColor(0x5d, 0x55, 0x45, 160));
    p.drawPolygon(QPolygonF({{width * 0.55, height * 0.70}, {width * 0.95, height * 0.64}, {width * 0.9, height * 0.8}, {width * 0.6, height * 0.84}}));
    return image;
}

void drawCharacter(QImage &screen, const OsdFont::Character &glyph, int column, int row)
{
    // Each glyph row takes three bytes holding four two-bit pixels each, most significant pair
    // first. For example, x = 5 reads byte y*3+1 and shifts it right by 4.
    for (int y = 0; y < GlyphHeight; ++y) {
        for (int x = 0; x < GlyphWidth; ++x) {
            const quint8 byte = glyph[y * 3 + x / 4];
            const int pixel = (byte >> (6 - 2 * (x % 4))) & 0x3;
            // Codes 01 and 11 have the low bit set, so the background shows through.
            if (pixel & 0x1)
                continue;  // transparent
            // Code 10 is painted near-white and code 00 black.
            const QRgb colour = pixel == 0x2 ? qRgb(0xf0, 0xf0, 0xf0) : qRgb(0, 0, 0);
            // Cells must lie inside the grid; the pixel position is the cell origin plus the
            // offset within the glyph.
            screen.setPixel(column * GlyphWidth + x, row * GlyphHeight + y, colour);
        }
    }
}

QVector<Item> attitudeItems()
{
    // Each byte of text is a character code looked up directly in the font, one byte per cell.
    return {
        {1, 0, Anchor::Left, QByteArray("\x83") + "12.4" + "\x92"},
        {1, 13, Anchor::Centre, QByteArray("\x85") + "12"},
        {1, 0, Anchor::Right, QByteArray("\x8a") + "05:32"},
        {2, 0, Anchor::Left, QByteArray("\x8b") + "3.2" + "\x93"},
        {2, 0, Anchor::Right, QByteArray("\x8c") + "88"},
        {6, 0, Anchor::Left, QByteArray("\x89") + "36" + "\x91"},
        {6, 0, Anchor::Right, QByteArray("\x86") + "120" + "\x90"},
        {7, 0, Anchor::Right, QByteArray("\x9b") + "1.5"},
        {11, 13, Anchor::Centre, QByteArray("\x8f") + "275" + "\x95"},
        {11, 0, Anchor::Right, QByteArray("850") + "\x94"},
        {11, 0, Anchor::Left, QByteArray("ATT")},
    };
}

QVector<Item> positionItems()
{
    return {
        {1, 0, Anchor::Left, QByteArray("\x83") + "12.4" + "\x92"},
        {1, 11, Anchor::Centre, QByteArray(1, char(HomeArrowFirst + 3)) + "\x87" + "245" + "\x90"},
        {1, 0, Anchor::Right, QByteArray("\x85") + "12"},
        {2, 9, Anchor::Centre, QByteArray("\x9e\x9e\x9eN\x9e\x9e\x9e\x9e\x9e\x9e\x9e\x9e")},
        {3, 14, Anchor::Centre, QByteArray("\x9f")},
        {5, 0, Anchor::Left, QByteArray("\x89") + "36" + "\x91"},
        {5, 0, Anchor::Right, QByteArray("\x86") + "120" + "\x90"},
        {6, 0, Anchor::Right, QByteArray("\x88") + "HOME"},
        {10, 0, Anchor::Left, QByteArray("\x8d") + "N22.54310"},
        {11, 0, Anchor::Left, QByteArray("\x8e") + "E113.95124"},
        {10, 0, Anchor::Right, QByteArray("\x8a") + "05:32"},
        {11, 0, Anchor::Right, QByteArray("\x8c") + "88"},
    };
}

// The horizon line of the attitude screen, banked a few degrees, drawn with
// the horizon pieces; the aircraft mark sits in the middle.
void drawHorizon(QImage &screen, const OsdFont &font)
{
    const int centreRow = 6;
    const qreal slope = -0.12;  // pixels down per pixel right
    for (int column = 8; column <= 21; ++column) {
        // These columns are left free for the three aircraft characters drawn below.
        if (column >= 13 && column <= 15)
            continue;
        // x is the cell centre's horizontal distance from the screen centre. It is negative on the
        // left, so with the negative slope the line sits lower on the left and higher on the
        // right.
        const qreal x = (column + 0.5) * GlyphWidth - Columns * GlyphWidth / 2.0;
        const qreal y = centreRow * GlyphHeight + 9 + slope * x;
        const int row = int(std::floor(y / GlyphHeight));
        // The horizon piece is chosen by the line's offset within its row, in two-pixel steps
        // after the first pixel, and clamped to the available pieces. An offset of 9 gives (9-1)/2
        // = 4.
        const int piece = qBound(0, int((y - row * GlyphHeight - 1) / 2), HorizonCount - 1);
        drawCharacter(screen, font.character(HorizonFirst + piece), column, row);
    }
    drawCharacter(screen, font.character(CraftLeft), 13, centreRow);
    drawCharacter(screen, font.character(CraftCentre), 14, centreRow);
    drawCharacter(screen, font.character(CraftRight), 15, centreRow);
    // The ladder marks sit three rows above and three rows below the aircraft, at columns 10 and
    // 19.
    drawCharacter(screen, font.character(LadderLeft), 10, centreRow - 3);
    drawCharacter(screen, font.character(LadderRight), 19, centreRow - 3);
    drawCharacter(screen, font.character(LadderLeft), 10, centreRow + 3);
    drawCharacter(screen, font.character(LadderRight), 19, centreRow + 3);
}

} // namespace

namespace FontPreview {

QImage render(const OsdFont &font, Screen screen, bool leftIndent, bool rightIndent)
{
    QImage osd = videoBackground(Columns * GlyphWidth, Rows * GlyphHeight);
    if (screen == Screen::Attitude)
        drawHorizon(osd, font);

    const int leftEdge = leftIndent ? IndentColumns : 0;
    // With no right indent the last usable column is 29; with it, 28.
    const int rightEdge = Columns - 1 - (rightIndent ? IndentColumns : 0);
    for (const Item &item : screen == Screen::Attitude ? attitudeItems() : positionItems()) {
        int first = item.column;
        if (item.anchor == Anchor::Left)
            first = leftEdge + item.column;
        else if (item.anchor == Anchor::Right)
            first = rightEdge - item.column - item.text.size() + 1;
        for (int i = 0; i < item.text.size(); ++i)
            drawCharacter(osd, font.character(quint8(item.text.at(i))), first + i, item.row);
    }
    // The aspect ratio is ignored, so the grid is stretched to exactly Width x Height.
    return osd.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace FontPreview
