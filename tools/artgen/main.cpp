// Draws every picture overlaydesk compiles in, so the look lives in one place
// and can be changed consistently. Usage: artgen <resources-dir>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// The palette of the whole program.
const QColor frameTop(0x2b, 0x2f, 0x3a);
const QColor frameBottom(0x16, 0x18, 0x1e);
const QColor contentBase(0x22, 0x25, 0x2d);
const QColor contentDot(0x2a, 0x2e, 0x38);
const QColor accentBlue(0x0f, 0x95, 0xca);
const QColor accentBlueDark(0x0b, 0x75, 0xb3);
const QColor accentPurple(0x6a, 0x50, 0x9b);
const QColor accentCyan(0x00, 0xcc, 0xcc);
const QColor glyphLight(0xd6, 0xda, 0xe2);
const QColor lineGrey(0x8a, 0x8f, 0x99);

// Set once by main from the sole argument before any picture is drawn; save joins every relative
// path onto it with a forward slash.
QString outDir;
// Each failed write in save adds one here, and main turns any nonzero count into exit status 1.
int failures = 0;

// Every picture starts from this premultiplied ARGB image cleared to transparent, so antialiased
// edges blend against nothing and the corners outside rounded shapes stay clear.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void save(const QImage &img, const QString &relPath, const char *format = "png")
{
    const QString path = outDir + QLatin1Char('/') + relPath;
    // Creates the file's folder first: section(..., 0, -2) drops the last path component, so
    // "out/images/sysButton/x.png" gives "out/images/sysButton", and mkpath also makes any missing
    // parents.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QImageWriter writer(path, format);
    // The image is converted to non-premultiplied ARGB before writing. A failed write is reported
    // and counted rather than stopping the run, so the remaining pictures are still produced.
    if (!writer.write(img.convertToFormat(QImage::Format_ARGB32))) {
        std::fprintf(stderr, "artgen: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(writer.errorString()));
        ++failures;
    }
}

// Turns on antialiasing for both shapes and text; it is called right after each QPainter is opened
// on its image.
void begin(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// Window-button sprites: four frames side by side (normal, hover, pressed, disabled).
using GlyphPainter = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// Lays out four equal cells of frameWidth across a 22-pixel-high strip, in the order normal,
// hover, pressed, disabled. For the close button, frameWidth 47 gives a 188 by 22 image, with the
// pressed cell starting at x = 94.
void sprite(const QString &name, int frameWidth, const GlyphPainter &glyph, bool danger)
{
    const int h = 22;
    QImage img = canvas(frameWidth * 4, h);
    QPainter p(&img);
    begin(p);
    for (int state = 0; state < 4; ++state) {
        const QRectF cell(state * frameWidth, 0, frameWidth, h);
        // The 1.5 inset keeps the rounded state background inside its own cell so neighbouring
        // frames never touch.
        const QRectF pad = cell.adjusted(1.5, 1.5, -1.5, -1.5);
        QColor glyphColor = glyphLight;
        // Only hover and pressed get a background. danger swaps the translucent fills for opaque
        // ones, and only the close button passes it.
        if (state == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(danger ? QColor(0xe0, 0x48, 0x48) : QColor(255, 255, 255, 42));
            p.drawRoundedRect(pad, 4, 4);
            glyphColor = Qt::white;
        } else if (state == 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(danger ? QColor(0xb0, 0x30, 0x30) : QColor(0, 0, 0, 90));
            p.drawRoundedRect(pad, 4, 4);
            glyphColor = danger ? QColor(0xf0, 0xd0, 0xd0) : QColor(0xb0, 0xb4, 0xbc);
        } else if (state == 3) {
            glyphColor = QColor(0x6a, 0x6e, 0x78);
        }
        // The glyph always gets a 12 by 12 box centred in its cell. For a 33-wide cell at x = 33,
        // the centre is 49.5, so the box spans x 43.5 to 55.5 and y 5 to 17.
        const qreal side = 12;
        const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
        glyph(p, box, glyphColor);
    }
    // name already carries its ".png" extension, and save creates the sysButton folder if needed.
    save(img, QStringLiteral("images/sysButton/") + name);
}

// Round caps and joins keep the short glyph strokes from ending in square corners at this small
// size.
QPen glyphPen(const QColor &c, qreal width = 1.6)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws an outline circle and a narrower ellipse inset 27% of the width on each side. In a 12-wide
// box the inner ellipse is 5.52 wide. Then come three horizontal lines, the outer two shortened by
// 1.8 so they stay inside the circle.
void drawGlobe(QPainter &p, const QRectF &b, const QColor &c)
{
    p.setPen(glyphPen(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(b);
    p.drawEllipse(b.adjusted(b.width() * 0.27, 0, -b.width() * 0.27, 0));
    p.drawLine(QPointF(b.left() + 0.8, b.center().y()), QPointF(b.right() - 0.8, b.center().y()));
    const qreal y1 = b.top() + b.height() * 0.27, y2 = b.bottom() - b.height() * 0.27;
    p.drawLine(QPointF(b.left() + 1.8, y1), QPointF(b.right() - 1.8, y1));
    p.drawLine(QPointF(b.left() + 1.8, y2), QPointF(b.right() - 1.8, y2));
}

void drawBubble(QPainter &p, const QRectF &b, const QColor &c)
{
    QPainterPath path;
    // The body takes the top 72% of the box (8.64 of 12 units), leaving the rest below it for the
    // tail.
    const QRectF body(b.left(), b.top() + 0.5, b.width(), b.height() * 0.72);
    path.addRoundedRect(body, 2.5, 2.5);
    QPainterPath tail;
    tail.moveTo(b.left() + 3, body.bottom() - 0.5);
    tail.lineTo(b.left() + 3, b.bottom());
    tail.lineTo(b.left() + 7, body.bottom() - 0.5);
    // Uniting the tail with the body yields one outline, so no stroke is drawn across the join
    // between them.
    path = path.united(tail);
    p.setPen(glyphPen(c, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Three dots 3 units apart, starting 3 units in, on the body's vertical centre.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(b.left() + 3 + i * 3, body.center().y()), 0.9, 0.9);
}

void drawMinimise(QPainter &p, const QRectF &b, const QColor &c)
{
    p.setPen(glyphPen(c, 1.8));
    // Only the pen is set because a line needs no brush. The line sits one unit below the box
    // centre.
    p.drawLine(QPointF(b.left() + 1, b.center().y() + 1), QPointF(b.right() - 1, b.center().y() + 1));
}

void drawCross(QPainter &p, const QRectF &b, const QColor &c)
{
    p.setPen(glyphPen(c, 1.8));
    // Insetting by 1.5 gives a 9 by 9 square whose diagonals form the cross.
    const QRectF x = b.adjusted(1.5, 1.5, -1.5, -1.5);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

// One column of the 850 by 600 window: the window repeats it across, and a
// picture the window's size would cost the start its decoding (2 MB).
void windowFrame()
{
    // The gradient runs the full 600-pixel height and reaches its middle stop a quarter of the way
    // down.
    QImage img = canvas(1, 600);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 600);
    g.setColorAt(0, frameTop);
    g.setColorAt(0.25, QColor(0x22, 0x25, 0x2e));
    g.setColorAt(1, frameBottom);
    p.fillRect(img.rect(), g);
    // A faint highlight under the top edge, where the title bar sits.
    p.fillRect(QRect(0, 0, 1, 1), QColor(255, 255, 255, 30));
    save(img, QStringLiteral("images/frame.png"));
}

// A 16 by 16 tile with dot pixels at (0,0) and (8,8); repeated across the area, the dots form a
// staggered grid with an 8-pixel offset.
void contentBackground()
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.fillRect(img.rect(), contentBase);
    p.fillRect(QRect(0, 0, 1, 1), contentDot);
    p.fillRect(QRect(8, 8, 1, 1), contentDot);
    save(img, QStringLiteral("images/bg.png"));
}

// Rounded tile with a top-to-bottom gradient and a 1-pixel translucent white border.
void pageIconTile(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 10, 10);
}

void pageIcons()
{
    // Starting at 3.5 puts the 1-pixel border over whole pixels (3 to 4) and leaves a 3.5 margin
    // on each side of the 50-pixel canvas.
    const QRectF tile(3.5, 3.5, 43, 43);
    {
        QImage img = canvas(50, 50);
        QPainter p(&img);
        begin(p);
        pageIconTile(p, tile, accentBlue, accentBlueDark);
        // Three sliders: the basic settings.
        const qreal knobs[3] = {0.68, 0.32, 0.55};
        for (int i = 0; i < 3; ++i) {
            // The three tracks sit at y = 15.5, 25 and 34.5.
            const qreal y = 15.5 + i * 9.5;
            p.setPen(glyphPen(QColor(255, 255, 255, 170), 2.2));
            p.drawLine(QPointF(13, y), QPointF(37, y));
            p.setPen(QPen(accentBlueDark, 1.5));
            p.setBrush(Qt::white);
            // Each knob sits at its fraction along the 24-unit track from x = 13; 0.68 puts the
            // first knob at x = 29.32.
            p.drawEllipse(QPointF(13 + 24 * knobs[i], y), 3.6, 3.6);
        }
        save(img, QStringLiteral("images/tool_view.png"));
    }
    {
        QImage img = canvas(50, 50);
        QPainter p(&img);
        begin(p);
        pageIconTile(p, tile, QColor(0x85, 0x6a, 0xb8), accentPurple);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // White shapes on the purple tile: a dot above a vertical stem, a short bar at the stem's
        // top left, and a wider bar at its foot.
        p.drawEllipse(QPointF(25, 15.5), 3.2, 3.2);
        p.drawRoundedRect(QRectF(22, 21.5, 6, 15.5), 2, 2);
        p.drawRoundedRect(QRectF(19.5, 21.5, 6, 3), 1, 1);
        p.drawRoundedRect(QRectF(19.5, 34.5, 11, 3), 1, 1);
        save(img, QStringLiteral("images/tool_info.png"));
    }
}

void selectionFrame()
{
    // The rectangle spans 1 to 79, so the 1.5-wide border stays inside the 80-pixel canvas.
    QImage img = canvas(80, 80);
    QPainter p(&img);
    begin(p);
    QLinearGradient g(0, 0, 0, 80);
    g.setColorAt(0, QColor(0, 204, 204, 70));
    g.setColorAt(1, QColor(0, 204, 204, 25));
    p.setPen(QPen(QColor(0, 204, 204, 190), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 78, 78), 8, 8);
    save(img, QStringLiteral("images/bi.png"));
}

void checkBoxes()
{
    // The half-pixel offset keeps the 1-pixel border on whole pixels; the box spans 2.5 to 17.5.
    const QRectF box(2.5, 2.5, 15, 15);
    {
        QImage img = canvas(20, 20);
        QPainter p(&img);
        begin(p);
        p.setPen(QPen(lineGrey, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 3, 3);
        save(img, QStringLiteral("images/checkbox/checkbox_unchecked.png"));
    }
    {
        QImage img = canvas(20, 20);
        QPainter p(&img);
        begin(p);
        p.setPen(QPen(accentBlueDark, 1));
        p.setBrush(accentBlue);
        p.drawRoundedRect(box, 3, 3);
        p.setPen(glyphPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        // All three tick points lie inside the 15-unit box.
        const QPointF tick[3] = {{6, 10.2}, {8.9, 13}, {14, 7}};
        p.drawPolyline(tick, 3);
        save(img, QStringLiteral("images/checkbox/checkbox_checked.png"));
    }
}

void radioButtons()
{
    // One Look per output file. dot also thickens the border to 1.6 from 1.2.
    struct Look { const char *name; QColor border; QColor fill; bool dot; };
    const Look looks[] = {
        {"radiobutton_unchecked", lineGrey, Qt::white, false},
        {"radiobutton_unchecked_hover", accentBlue, Qt::white, false},
        {"radiobutton_unchecked_pressed", accentBlueDark, QColor(0xd8, 0xec, 0xf6), false},
        {"radiobutton_checked", accentBlue, Qt::white, true},
    };
    for (const Look &look : looks) {
        QImage img = canvas(25, 25);
        QPainter p(&img);
        begin(p);
        p.setPen(QPen(look.border, look.dot ? 1.6 : 1.2));
        p.setBrush(look.fill);
        p.drawEllipse(QPointF(12.5, 12.5), 8, 8);
        if (look.dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(accentBlue);
            p.drawEllipse(QPointF(12.5, 12.5), 4.2, 4.2);
        }
        // The file name is the Look's name plus ".png" in the radiobutton folder.
        save(img, QStringLiteral("images/radiobutton/") + QLatin1String(look.name) + QStringLiteral(".png"));
    }
}

// Draws a three-point open chevron. m = width/2 + 0.5 keeps the round caps inside the image. For 9
// by 6 with width 1.5, m = 1.25, and the up chevron runs (1.25, 4.75) to (4.5, 1.25) to (7.75,
// 4.75).
void chevron(const QString &relPath, int w, int h, bool up, const QColor &c, qreal width)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    begin(p);
    p.setPen(glyphPen(c, width));
    const qreal m = width / 2 + 0.5;
    const qreal yTip = up ? m : h - m, yBase = up ? h - m : m;
    const QPointF pts[3] = {{m, yBase}, {w / 2.0, yTip}, {w - m, yBase}};
    p.drawPolyline(pts, 3);
    save(img, relPath);
}

void refreshIcon()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    begin(p);
    const QColor c(0x2a, 0x2e, 0x36);
    // Flat caps stop the arc's ends from poking out past the arrow head.
    p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(6, 6, 20, 20);
    // Qt takes arc angles in sixteenths of a degree. The arc starts at 60° and sweeps 280°
    // counter-clockwise, leaving an 80° gap.
    p.drawArc(ring, 60 * 16, 280 * 16);
    // Arrow head at the arc's start, pointing along the turn.
    QPainterPath head;
    head.moveTo(17.5, 1.5);
    head.lineTo(24.5, 7.5);
    head.lineTo(16.0, 11.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
    // Written in the ico format; if the writer cannot produce it, the failure is counted like any
    // other.
    save(img, QStringLiteral("images/refresh.ico"), "ico");
}

// The program's icon on a 64-unit canvas; the feedback program's shows a speech
// bubble where overlaydesk's shows a screen with an overlay.
void drawAppIcon(QPainter &p, bool feedback)
{
    // Drawn in 64-unit coordinates; appIcon scales them to the requested size, gradient included.
    QLinearGradient g(0, 0, 64, 64);
    g.setColorAt(0, QColor(0x85, 0x6a, 0xb8));
    g.setColorAt(1, accentBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    if (feedback) {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(11, 13, 42, 28), 6, 6);
        QPainterPath tail;
        tail.moveTo(19, 39);
        tail.lineTo(17, 52);
        tail.lineTo(30, 39);
        tail.closeSubpath();
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The united path gives the bubble and tail one continuous outline.
        p.drawPath(bubble.united(tail));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int x : {22, 32, 42})
            p.drawEllipse(QPointF(x, 27), 3, 3);
        // Returning here keeps the screen drawing below out of the bubble variant.
        return;
    }
    // A screen with an overlay cross-hair: what the module draws.
    p.setPen(QPen(Qt::white, 3.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12, 15, 40, 30), 4, 4);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 22), QPointF(32, 38));
    p.drawLine(QPointF(24, 30), QPointF(40, 30));
    p.drawEllipse(QPointF(32, 30), 4, 4);
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    // A bar below the screen rectangle, which ends at y = 45.
    p.drawLine(QPointF(24, 52), QPointF(40, 52));
}

// Scales the 64-unit drawing to size: 16 gives a factor of 0.25, and 256 gives 4.
QImage appIcon(int size, bool feedback)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    begin(p);
    p.scale(size / 64.0, size / 64.0);
    drawAppIcon(p, feedback);
    return img;
}

void windowIcon()
{
    save(appIcon(64, false), QStringLiteral("qoricon.ico"), "ico");
}

// The desktop's icons of both programs, in the hicolor theme's sizes.
void desktopIcons()
{
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Both %1 take the size, so 48 gives "icons/hicolor/48x48/apps/".
        const QString folder = QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size);
        save(appIcon(size, false), folder + QStringLiteral("overlaydesk.png"));
        // Each of the seven sizes writes both programs' icons, fourteen files in all.
        save(appIcon(size, true), folder + QStringLiteral("voxbox.png"));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Defaults to the offscreen platform so the tool runs without a display, while an explicitly
    // set platform is left untouched.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A usage error exits with 2, distinct from the 1 that main returns for failed writes.
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <resources-dir>\n");
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);

    sprite(QStringLiteral("title_bar_menu.png"), 33, drawGlobe, false);
    sprite(QStringLiteral("title_bar_feedback.png"), 33, drawBubble, false);
    sprite(QStringLiteral("sys_button_min.png"), 33, drawMinimise, false);
    // The close button is the only sprite with wider cells and the danger backgrounds.
    sprite(QStringLiteral("sys_button_close.png"), 47, drawCross, true);
    windowFrame();
    contentBackground();
    pageIcons();
    selectionFrame();
    checkBoxes();
    radioButtons();
    chevron(QStringLiteral("images/arrow_up.png"), 9, 6, true, QColor(0x40, 0x46, 0x50), 1.5);
    chevron(QStringLiteral("images/arrow_down.png"), 9, 6, false, QColor(0x40, 0x46, 0x50), 1.5);
    chevron(QStringLiteral("images/1downarrow.png"), 11, 7, false, QColor(0x30, 0x35, 0x40), 1.8);
    refreshIcon();
    windowIcon();
    desktopIcons();
    // Every picture is attempted; the exit status only reports whether any write failed.
    return failures == 0 ? 0 : 1;
}
