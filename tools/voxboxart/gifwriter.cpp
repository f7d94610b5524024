/*
 * Writes frames as a looping GIF89a whose 64-colour global palette runs from background to ink.
 * Each pixel's alpha alone picks its palette index, scaled from 0–255 down to 0–63, so the colours
 * in the frames play no part. imageData packs those indices as 7-bit literal LZW codes with
 * BitPacker and splits them into length-prefixed blocks. writeTinted wraps them in the header,
 * palette, loop block and each frame's control block and descriptor.
 */
#include "gifwriter.h"

#include <QByteArray>
#include <QFile>

namespace {

constexpr int kMinCodeSize = 6;                 // 64 colours
// With 6-bit colour indices, code 64 is the clear code and 65 the end code, and every code takes 7
// bits.
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kCodeWidth = kMinCodeSize + 1;
// Literal codes only, with a clear code often enough that the decoder's
// table never grows into a wider code: simple and always valid.
constexpr int kCodesPerClear = 50;

// Little-endian: 300 is written as 44, then 1.
void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

class BitPacker
{
public:
    void code(int value)
    {
        // Codes are packed least significant bit first, and count is below 8 after every call, so
        // bits never holds more than 14 bits; e.g. clear (64) then 63: after the first code count
        // is 7 and no byte goes out, after the second count is 14, one byte goes out and 6 bits
        // wait.
        bits |= quint32(value) << count;
        count += kCodeWidth;
        while (count >= 8) {
            bytes.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    }
    QByteArray finish()
    {
        // The last partial byte is padded with zero bits.
        if (count > 0)
            bytes.append(char(bits & 0xff));
        return bytes;
    }

private:
    QByteArray bytes;
    quint32 bits = 0;
    int count = 0;
};

QByteArray imageData(const QImage &frame)
{
    BitPacker packer;
    // Starting at the limit makes the very first code a clear; after a clear the decoder's table
    // holds 66 entries and each later code adds one, so 50 codes reach at most 115, below the 128
    // that would need an eighth bit.
    int sinceClear = kCodesPerClear;
    const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (sinceClear == kCodesPerClear) {
                packer.code(kClearCode);
                sinceClear = 0;
            }
            // Alpha 255 gives 63, 128 gives (8064 + 127) / 255 = 32 and 0 gives 0; the +127 rounds
            // to the nearest index.
            packer.code((qAlpha(line[x]) * 63 + 127) / 255);
            ++sinceClear;
        }
    }
    packer.code(kEndCode);
    const QByteArray packed = packer.finish();

    QByteArray out;
    out.append(char(kMinCodeSize));
    // The data goes out in blocks of at most 255 bytes, each after its length, then a zero-length
    // block ends it: 600 packed bytes give blocks of 255, 255 and 90.
    for (int i = 0; i < packed.size(); i += 255) {
        const QByteArray block = packed.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

} // namespace

bool GifWriter::writeTinted(const QString &path, const QList<QImage> &frames, const QColor &background,
                            const QColor &ink, int delayCentiseconds)
{
    // No frames gives false and writes nothing; the first frame's size becomes the canvas size.
    if (frames.isEmpty())
        return false;
    const int w = frames.first().width();
    const int h = frames.first().height();

    QByteArray gif("GIF89a");
    put16(gif, w);
    put16(gif, h);
    gif.append(char(0xF5)); // global table, 8-bit colour resolution, 64 entries
    gif.append(char(0));    // background index
    gif.append(char(0));    // aspect
    for (int i = 0; i < 64; ++i) {
        // Index i mixes i/63 of ink into background, so index 0 is the background colour and 63 is
        // ink.
        const qreal t = i / 63.0;
        gif.append(char(qRound(background.red() + (ink.red() - background.red()) * t)));
        gif.append(char(qRound(background.green() + (ink.green() - background.green()) * t)));
        gif.append(char(qRound(background.blue() + (ink.blue() - background.blue()) * t)));
    }
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    put16(gif, 0); // loop forever
    gif.append(char(0));

    for (const QImage &frame : frames) {
        gif.append("\x21\xF9\x04", 3);
        gif.append(char((2 << 2) | 1)); // restore to background, index 0 transparent
        put16(gif, delayCentiseconds);
        gif.append(char(0));
        gif.append(char(0));
        // Every frame sits at (0, 0) with the canvas size, and the zero flags byte that follows
        // means no local palette, so the global one tints every frame.
        gif.append(char(0x2C));
        put16(gif, 0);
        put16(gif, 0);
        put16(gif, w);
        put16(gif, h);
        gif.append(char(0));
        gif.append(imageData(frame));
    }
    gif.append(char(0x3B));

    QFile file(path);
    // Returns true only when open succeeds and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size();
}
