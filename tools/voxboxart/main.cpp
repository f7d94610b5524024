// Draws the pictures of the feedback program: the loading animation, the
// result faces, the form's button icons and the delete buttons.
// Usage: voxboxart OUTDIR   (writes OUTDIR/*.png and OUTDIR/loading.gif)
// The output is committed under resources/voxbox/images/; run this only to
// change the art.

#include "gifwriter.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QtMath>

namespace {

// The form's palette: the text blue of the labels and one accent each.
const QColor kInk(0x1f, 0x2f, 0x6b);
const QColor kBlue(0x2b, 0x5c, 0xb8);
const QColor kGreen(0x3b, 0x9a, 0x4a);
const QColor kRed(0xd9, 0x3b, 0x34);
const QColor kGrey(0x9a, 0x9a, 0x9a);

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void begin(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QImage face(bool happy)
{
    const int size = 120;
    QImage image = canvas(size, size);
    QPainter p(&image);
    begin(p);
    const QRectF disc(6, 6, size - 12, size - 12);
    const QColor base = happy ? kGreen : kRed;
    QRadialGradient fill(disc.center() - QPointF(18, 22), disc.width() * 0.75);
    fill.setColorAt(0, base.lighter(150));
    fill.setColorAt(1, base);
    p.setPen(QPen(base.darker(135), 3));
    p.setBrush(fill);
    p.drawEllipse(disc);

    const QPen feature(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(feature);
    p.setBrush(Qt::NoBrush);
    if (happy) {
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(42, 48), 6.5, 8.5);
        p.drawEllipse(QPointF(78, 48), 6.5, 8.5);
        p.setPen(feature);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(33, 42, 54, 44), -20 * 16, -140 * 16);
    } else {
        p.drawArc(QRectF(32, 44, 20, 14), 20 * 16, 140 * 16);
        p.drawArc(QRectF(68, 44, 20, 14), 20 * 16, 140 * 16);
        p.drawArc(QRectF(38, 76, 44, 30), 30 * 16, 120 * 16);
        QPainterPath tear;
        tear.moveTo(44, 62);
        tear.cubicTo(38, 72, 35, 78, 38, 82);
        tear.cubicTo(41, 87, 49, 87, 51, 81);
        tear.cubicTo(53, 76, 49, 70, 44, 62);
        p.setPen(QPen(QColor(0x1b, 0x6f, 0xc8), 1.5));
        p.setBrush(QColor(0x8f, 0xcb, 0xff));
        p.drawPath(tear);
    }
    return image;
}

QImage deleteButton(const QColor &colour)
{
    QImage image = canvas(14, 14);
    QPainter p(&image);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
    return image;
}

void plusBadge(QPainter &p)
{
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kGreen);
    p.drawEllipse(QRectF(19, 19, 12, 12));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(25, 21.5), QPointF(25, 28.5));
    p.drawLine(QPointF(21.5, 25), QPointF(28.5, 25));
}

QImage addFileIcon()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    begin(p);
    QPainterPath page;
    page.moveTo(6, 3);
    page.lineTo(19, 3);
    page.lineTo(25, 9);
    page.lineTo(25, 29);
    page.lineTo(6, 29);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xdd, 0xe4, 0xf2));
    p.drawPolygon(QPolygonF({QPointF(19, 3), QPointF(19, 9), QPointF(25, 9)}));
    p.setPen(QPen(kBlue, 1.6));
    for (int y : {13, 17, 21})
        p.drawLine(QPointF(10, y), QPointF(y == 21 ? 16 : 21, y));
    plusBadge(p);
    return image;
}

QImage addPictureIcon()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    begin(p);
    const QRectF frame(3, 6, 25, 20);
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(0xe6, 0xf0, 0xff));
    p.drawRoundedRect(frame, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xb1, 0x34));
    p.drawEllipse(QPointF(10, 12), 2.6, 2.6);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(4, 25), QPointF(12, 16), QPointF(17, 21), QPointF(21, 17),
                             QPointF(27, 25)}));
    plusBadge(p);
    return image;
}

QImage submitIcon()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    begin(p);
    QPainterPath wing;
    wing.moveTo(3, 15);
    wing.lineTo(29, 4);
    wing.lineTo(22, 27);
    wing.lineTo(15, 19);
    wing.closeSubpath();
    p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBlue);
    p.drawPath(wing);
    p.setBrush(kBlue.darker(140));
    p.drawPolygon(QPolygonF({QPointF(15, 19), QPointF(29, 4), QPointF(13, 26)}));
    return image;
}

// Twelve dots round a circle, one bright and a fading tail behind it.
QList<QImage> loadingFrames()
{
    const int size = 48;
    const int dots = 12;
    QList<QImage> frames;
    for (int frame = 0; frame < dots; ++frame) {
        QImage image = canvas(size, size);
        QPainter p(&image);
        begin(p);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < dots; ++i) {
            const int age = (frame - i + dots) % dots;
            const qreal strength = qMax(0.18, 1.0 - age * 0.12);
            const qreal angle = 2 * M_PI * i / dots - M_PI / 2;
            const QPointF centre(size / 2.0 + 17 * qCos(angle), size / 2.0 + 17 * qSin(angle));
            QColor dot = kBlue;
            dot.setAlphaF(strength);
            p.setBrush(dot);
            p.drawEllipse(centre, 3.4 + 1.2 * strength, 3.4 + 1.2 * strength);
        }
        frames << image;
    }
    return frames;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: voxboxart OUTDIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << "\n";
        return 1;
    }
    bool ok = face(true).save(out.filePath("smile.png"))
              && face(false).save(out.filePath("cry.png"))
              && deleteButton(kGrey).save(out.filePath("delete_gray.png"))
              && deleteButton(kRed).save(out.filePath("delete_red.png"))
              && addFileIcon().save(out.filePath("tubiao1.png"))
              && addPictureIcon().save(out.filePath("tubiao2.png"))
              && submitIcon().save(out.filePath("tubiao3.png"));
    // The animation sits on the status page's light grey group box.
    ok = ok && GifWriter::writeTinted(out.filePath("loading.gif"), loadingFrames(), QColor(0xf2, 0xf2, 0xf2),
                                      kBlue, 8);
    if (!ok) {
        err << "writing the pictures failed\n";
        return 1;
    }
    return 0;
}
