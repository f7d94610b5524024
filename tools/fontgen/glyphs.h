#ifndef GLYPHS_H
#define GLYPHS_H

#include <QImage>
#include <array>

// The shipped OSD font, drawn rather than stored: every character is painted
// white on a 12 x 18 canvas and then given a one-pixel black outline, which is
// what keeps OSD text readable over any picture.
namespace Glyphs {

enum class Style {
    Regular,   ///< the shipped default font
    LargeBold, ///< larger letters, stems a pixel wider, counters kept open: for goggles
};

// White shape of character `code` (white = drawn, anything else = empty).
QImage drawShape(int code, Style style = Style::Regular);

// MAX7456 pixel data of a shape: 18 rows of 12 pixels, 2 bits each
// (00 black, 10 white, 01 transparent), 54 bytes, then 10 padding bytes 0x55.
std::array<quint8, 64> encode(const QImage &shape);

} // namespace Glyphs

#endif
