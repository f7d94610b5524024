#ifndef FONTGRIDWIDGET_H
#define FONTGRIDWIDGET_H

#include "osdfont.h"

#include <QImage>
#include <QWidget>

// The 256 characters of a font as a 16 x 16 grid, each pixel of a character
// drawn as zoom x zoom screen pixels in the chip's colours: black, white, and
// transparent as a grey checker. Hovering a character names its index.
class FontGridWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FontGridWidget(QWidget *parent = nullptr);

    void setOsdFont(const OsdFont &font);
    int zoom() const { return scale; }
    // Each chip pixel as zoom x zoom screen pixels; the widget takes the size that needs.
    void setZoom(int zoom);
    // The character under a point of the widget, -1 on a grid line or outside.
    int characterAt(const QPoint &point) const;
    // Where character `index` is drawn.
    QRect characterRect(int index) const;

    // "Character 65 (0x41)": what hovering shows.
    static QString characterName(int index);
    // One character as the grid draws it, each chip pixel zoom x zoom screen pixels.
    static QImage drawCharacter(const OsdFont &font, int index, int zoom);

    QSize sizeHint() const override;

signals:
    void hovered(int index);  ///< -1 when the pointer leaves the characters

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static constexpr int Line = 1;  ///< pixels between cells

    int cellWidth() const { return OsdFont::Width * scale + Line; }
    int cellHeight() const { return OsdFont::Height * scale + Line; }

    void redraw();

    OsdFont shown;
    QImage picture;
    int scale = 2;
    int lastHovered = -1;
};

#endif
