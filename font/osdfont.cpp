/*
 * Reads and writes the 2-bit pixels packed in each character, and compares fonts on their pixel
 * bytes only.
 */
#include "osdfont.h"

#include <algorithm>

OsdFont::OsdFont()
{
    Character blank;
    blank.fill(Padding);
    characters.fill(blank);
}

OsdFont::Pixel OsdFont::pixel(int index, int x, int y) const
{
    // Three bytes hold a row of 12 pixels, so x=5, y=2 reads byte 7 at shift 4.
    const quint8 byte = characters[size_t(index)][size_t(y * 3 + x / 4)];
    return Pixel((byte >> (6 - 2 * (x % 4))) & 0x3);
}

void OsdFont::setPixel(int index, int x, int y, Pixel value)
{
    quint8 &byte = characters[size_t(index)][size_t(y * 3 + x / 4)];
    const int shift = 6 - 2 * (x % 4);
    // Clears the pixel's two bits first, keeping its three neighbours.
    byte = quint8((byte & ~(0x3 << shift)) | (quint8(value) << shift));
}

bool OsdFont::samePixels(const OsdFont &other) const
{
    for (int c = 0; c < CharacterCount; ++c) {
        const Character &a = characters[size_t(c)];
        const Character &b = other.characters[size_t(c)];
        // Bytes past PixelBytes are skipped, so differing padding still counts as equal.
        if (!std::equal(a.begin(), a.begin() + PixelBytes, b.begin()))
            return false;
    }
    return true;
}
