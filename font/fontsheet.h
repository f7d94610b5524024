#ifndef FONTSHEET_H
#define FONTSHEET_H

#include "fontfileerror.h"
#include "osdfont.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

// A font as a picture: the 256 characters in 16 columns by 16 rows of 12 x 18
// pixel cells (character 16 * row + column), 192 x 288 pixels, or that sheet
// scaled by a whole factor up to MaxScale (each pixel then a block of
// scale x scale, read at the block's centre).
//
// Colours read: alpha below 128 is transparent (11); otherwise the grey value
// qGray() = (11 R + 16 G + 5 B) / 32 decides: 0..63 black (00), 64..191
// transparent (01), 192..255 white (10). Written: black #000000, white
// #ffffff, transparent 01 mid-grey #808080, transparent 11 fully transparent,
// so a font comes back from its picture byte for byte.
namespace FontSheet {

constexpr int Columns = 16;
constexpr int Rows = 16;
constexpr int Width = Columns * OsdFont::Width;    ///< 192 pixels at scale 1
constexpr int Height = Rows * OsdFont::Height;     ///< 288 pixels at scale 1
constexpr int MaxScale = 8;
constexpr int BlackBelow = 64;      ///< grey values below this are black
constexpr int WhiteFrom = 192;      ///< grey values from this on are white
constexpr int OpaqueFrom = 128;     ///< alpha below this is transparent
constexpr qint64 MaxFileSize = 32 * 1024 * 1024;  ///< bytes of a PNG file

constexpr QRgb BlackColour = 0xff000000;
constexpr QRgb WhiteColour = 0xffffffff;
constexpr QRgb GreyColour = 0xff808080;
constexpr QRgb ClearColour = 0x00000000;

// The scale of a sheet of this size, 0 when the size is not one of the accepted.
int scaleOf(const QSize &size);
// "192 x 288 pixels or that size times 2 to 8 (384 x 576 ... 1536 x 2304)".
QString acceptedSizes();

OsdFont::Pixel pixelOf(QRgb colour);
QRgb colourOf(OsdFont::Pixel pixel);

QImage toImage(const OsdFont &font, int scale = 1);
// Refuses a picture of another size (WrongPictureSize, naming `fileName`).
bool fromImage(const QImage &image, const QString &fileName, OsdFont *font, FontFileError *error);

// Reads a PNG picture from its file contents (no other format); its
// size is checked from the header before anything is decoded, and only the
// chunks that hold pixels reach the decoder (text and other ancillary chunks
// are left out). `fileName` only names the file in the error.
bool parse(const QByteArray &bytes, const QString &fileName, OsdFont *font, FontFileError *error);

// Reads a regular file of at most MaxFileSize bytes with parse().
bool read(const QString &path, OsdFont *font, FontFileError *error);
// Writes the sheet whole or not at all (FontFileError::writeWholeFile()): only
// to a new or a regular file, never over `source`, the file being read.
bool write(const QString &path, const OsdFont &font, int scale, FontFileError *error,
           const QString &source = QString());

} // namespace FontSheet

#endif
