#ifndef MCMFONTREADER_H
#define MCMFONTREADER_H

#include <QByteArray>
#include <array>

class QIODevice;

// Reads a MAX7456 character-memory text file: the line "MAX7456", then 64
// lines of eight binary digits per character (one byte each, first digit =
// bit 7). Lines end in CR LF or LF. Reads lazily from an open device.
class McmFontReader
{
public:
    static constexpr int LinesPerCharacter = 64;
    using Character = std::array<quint8, LinesPerCharacter>;

    explicit McmFontReader(QIODevice *device);

    // Reads the first line; true when it is exactly "MAX7456".
    bool readHead();

    // Fills the next complete character. False at the end of the file; data
    // lines that do not make up a whole character are read and dropped.
    bool nextCharacter(Character &character);

    // "10000001" -> 0x81. A '1' sets its bit; any other character, and any
    // position past the end of a short line, leaves it 0.
    static quint8 binaryLineToByte(const QByteArray &line);

private:
    QByteArray readLine();

    QIODevice *device;
};

#endif
