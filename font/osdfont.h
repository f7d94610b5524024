#ifndef OSDFONT_H
#define OSDFONT_H

#include <QtGlobal>
#include <array>

// The 256 characters of the MAX7456 character memory, 64 bytes each as an MCM
// file holds them: 54 bytes of pixels (18 rows of 12, four pixels of 2 bits a
// byte, leftmost in the high bits), then 10 bytes of padding the chip ignores.
class OsdFont
{
public:
    static constexpr int CharacterCount = 256;
    static constexpr int BytesPerCharacter = 64;
    static constexpr int PixelBytes = 54;  ///< what the chip stores of a character
    static constexpr int Width = 12;       ///< pixels
    static constexpr int Height = 18;      ///< pixels
    static constexpr quint8 Padding = 0x55;  ///< 01010101, four transparent pixels

    using Character = std::array<quint8, BytesPerCharacter>;

    // The chip's pixel values: 01 and 11 are both transparent.
    enum Pixel : quint8 { Black = 0x0, Transparent = 0x1, White = 0x2, AlsoTransparent = 0x3 };

    OsdFont();  ///< every byte 0x55: all transparent

    const Character &character(int index) const { return characters[size_t(index)]; }
    Character &character(int index) { return characters[size_t(index)]; }

    Pixel pixel(int index, int x, int y) const;
    void setPixel(int index, int x, int y, Pixel value);

    // The 54 pixel bytes of every character agree (the padding does not count).
    bool samePixels(const OsdFont &other) const;
    bool operator==(const OsdFont &other) const { return characters == other.characters; }
    bool operator!=(const OsdFont &other) const { return !(*this == other); }

private:
    std::array<Character, CharacterCount> characters;
};

#endif
