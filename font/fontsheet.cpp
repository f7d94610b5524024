#include "fontsheet.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include <zlib.h>

namespace {

bool refuse(FontFileError *error, FontFileError::Reason reason, const QString &file)
{
    if (error)
        *error = FontFileError(reason, file);
    return false;
}

// The chunks of a PNG file that a font sheet needs, in their order: IHDR,
// PLTE, tRNS, the IDATs and IEND; the signature ahead of them. Everything else
// is ancillary (text, colour profiles, suggested palettes...) and is left out
// before the decoder sees it: the decoder inflates compressed text whole, up to
// megabytes a chunk and a thousand chunks. Empty when the chunk list is broken
// or holds a critical chunk a sheet cannot have (the decoder would refuse it).
QByteArray sheetChunks(const QByteArray &png)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    constexpr qsizetype SignatureSize = 8;
    constexpr int MaxChunks = 65536;  // a 32 MiB file of 512-byte chunks
    if (png.size() < SignatureSize || !png.startsWith(QByteArray::fromRawData(signature, SignatureSize)))
        return QByteArray();
    QByteArray kept = png.left(SignatureSize);
    qsizetype at = SignatureSize;
    for (int count = 0; count < MaxChunks; ++count) {
        if (png.size() - at < 12)
            return QByteArray();
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (length > quint32(png.size() - at - 12))
            return QByteArray();
        const QByteArray type = png.mid(at + 4, 4);
        const qsizetype size = 12 + qsizetype(length);
        const bool critical = (type.at(0) & 0x20) == 0;
        if ((count == 0) != (type == "IHDR"))
            return QByteArray();
        if (type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND" || type == "tRNS")
            kept += png.mid(at, size);
        else if (critical)
            return QByteArray();
        if (type == "IEND")
            return kept;
        at += size;
    }
    return QByteArray();
}

// The bytes the pixel rows of this IHDR take once inflated (a filter byte
// ahead of each row; seven passes when interlaced); 0 for a header no
// decoder takes.
qint64 imageDataSize(const uchar *ihdr)
{
    const qint64 width = qFromBigEndian<quint32>(ihdr);
    const qint64 height = qFromBigEndian<quint32>(ihdr + 4);
    const int depth = ihdr[8];
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    const int colourType = ihdr[9];
    if (colourType > 6 || channels[colourType] == 0 || depth == 0 || depth > 16)
        return 0;
    const qint64 bitsPerPixel = qint64(channels[colourType]) * depth;
    const auto rows = [&](qint64 columns, qint64 lines) {
        return columns > 0 && lines > 0 ? lines * (1 + (columns * bitsPerPixel + 7) / 8) : 0;
    };
    if (ihdr[12] == 0)
        return rows(width, height);
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 size = 0;
    for (const auto &pass : passes)
        size += rows((width - pass[0] + pass[2] - 1) / pass[2], (height - pass[1] + pass[3] - 1) / pass[3]);
    return size;
}

// Whether the compressed image data of a chunk list from sheetChunks() holds no
// more than its pixel rows (and a little slack). The decoder inflates data past the last row to its
// end: a few megabytes of file could keep it busy for a minute.
bool imageDataFits(const QByteArray &png)
{
    constexpr qint64 Slack = 64 * 1024;  // what a careless encoder might leave past the rows
    qint64 room = 0;
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    uchar scratch[16 * 1024];
    int result = Z_OK;
    for (qsizetype at = 8; at + 12 <= png.size() && result == Z_OK;) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const auto *data = reinterpret_cast<const uchar *>(png.constData() + at + 8);
        if (type == "IHDR" && length == 13)
            room = imageDataSize(data);
        if (type == "IDAT") {
            stream.next_in = const_cast<uchar *>(data);
            stream.avail_in = length;
            while (stream.avail_in > 0 && result == Z_OK) {
                stream.next_out = scratch;
                stream.avail_out = sizeof scratch;
                result = inflate(&stream, Z_NO_FLUSH);
                if (qint64(stream.total_out) > room + Slack)
                    result = Z_DATA_ERROR;
            }
        }
        at += 12 + qsizetype(length);
    }
    inflateEnd(&stream);
    // A stream that ends early is the decoder's to refuse.
    return result == Z_OK || result == Z_STREAM_END || (result == Z_BUF_ERROR && qint64(stream.total_out) <= room + Slack);
}

bool refuseSize(FontFileError *error, const QString &file, const QSize &size)
{
    refuse(error, FontFileError::WrongPictureSize, file);
    if (error)
        error->pictureSize = size;
    return false;
}

} // namespace

namespace FontSheet {

int scaleOf(const QSize &size)
{
    if (size.width() <= 0 || size.width() % Width != 0)
        return 0;
    const int scale = size.width() / Width;
    return scale <= MaxScale && size.height() == scale * Height ? scale : 0;
}

QString acceptedSizes()
{
    return FontFileError::tr("%1 x %2 pixels, or that size times a whole number from 2 to %3 (%4 x %5 to %6 x %7)")
        .arg(Width)
        .arg(Height)
        .arg(MaxScale)
        .arg(2 * Width)
        .arg(2 * Height)
        .arg(MaxScale * Width)
        .arg(MaxScale * Height);
}

OsdFont::Pixel pixelOf(QRgb colour)
{
    if (qAlpha(colour) < OpaqueFrom)
        return OsdFont::AlsoTransparent;
    const int grey = qGray(colour);
    if (grey < BlackBelow)
        return OsdFont::Black;
    if (grey >= WhiteFrom)
        return OsdFont::White;
    return OsdFont::Transparent;
}

QRgb colourOf(OsdFont::Pixel pixel)
{
    switch (pixel) {
    case OsdFont::Black:
        return BlackColour;
    case OsdFont::White:
        return WhiteColour;
    case OsdFont::Transparent:
        return GreyColour;
    case OsdFont::AlsoTransparent:
        break;
    }
    return ClearColour;
}

QImage toImage(const OsdFont &font, int scale)
{
    scale = qBound(1, scale, MaxScale);
    QImage image(Width * scale, Height * scale, QImage::Format_ARGB32);
    for (int index = 0; index < OsdFont::CharacterCount; ++index) {
        const int left = (index % Columns) * OsdFont::Width;
        const int top = (index / Columns) * OsdFont::Height;
        for (int y = 0; y < OsdFont::Height; ++y) {
            for (int x = 0; x < OsdFont::Width; ++x) {
                const QRgb colour = colourOf(font.pixel(index, x, y));
                for (int dy = 0; dy < scale; ++dy) {
                    auto *row = reinterpret_cast<QRgb *>(image.scanLine((top + y) * scale + dy));
                    for (int dx = 0; dx < scale; ++dx)
                        row[(left + x) * scale + dx] = colour;
                }
            }
        }
    }
    return image;
}

bool fromImage(const QImage &image, const QString &fileName, OsdFont *font, FontFileError *error)
{
    const int scale = scaleOf(image.size());
    if (scale == 0)
        return refuseSize(error, fileName, image.size());
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    OsdFont result;
    for (int index = 0; index < OsdFont::CharacterCount; ++index) {
        const int left = (index % Columns) * OsdFont::Width;
        const int top = (index / Columns) * OsdFont::Height;
        for (int y = 0; y < OsdFont::Height; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(pixels.constScanLine((top + y) * scale + scale / 2));
            for (int x = 0; x < OsdFont::Width; ++x)
                result.setPixel(index, x, y, pixelOf(row[(left + x) * scale + scale / 2]));
        }
    }
    if (font)
        *font = result;
    if (error)
        *error = FontFileError();
    return true;
}

bool read(const QString &path, OsdFont *font, FontFileError *error)
{
    QByteArray bytes;
    const FontFileError refusal = FontFileError::readWholeFile(path, MaxFileSize, &bytes);
    if (refusal.isError()) {
        if (error)
            *error = refusal;
        return false;
    }
    return parse(bytes, path, font, error);
}

bool parse(const QByteArray &bytes, const QString &fileName, OsdFont *font, FontFileError *error)
{
    QByteArray data = sheetChunks(bytes);
    if (data.isEmpty())
        return refuse(error, FontFileError::NotAPicture, fileName);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);  // PNG only: no other decoder sees outside files
    const QSize size = reader.size();  // from the header: nothing decoded yet
    if (!size.isValid())
        return refuse(error, FontFileError::NotAPicture, fileName);
    if (scaleOf(size) == 0)
        return refuseSize(error, fileName, size);
    QImage image;
    if (!imageDataFits(data) || !reader.read(&image))
        return refuse(error, FontFileError::NotAPicture, fileName);
    return fromImage(image, fileName, font, error);
}

bool write(const QString &path, const OsdFont &font, int scale, FontFileError *error, const QString &source)
{
    // Encoded in memory first: the file then only takes bytes, and a full disk
    // is a plain failed write (Qt's PNG writer loses its row buffer when
    // libpng gives up on a failing device).
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(toImage(font, scale)))
            encoded.clear();
    }
    const FontFileError refusal = FontFileError::writeWholeFile(path, source, [&encoded](QIODevice *file) {
        return !encoded.isEmpty() && file->write(encoded) == encoded.size();
    });
    if (error)
        *error = refusal;
    return !refusal.isError();
}

} // namespace FontSheet
