/*
 * Reads a character-memory text file from a QIODevice one line at a time. readHead consumes the
 * first line, then each nextCharacter call turns the next LinesPerCharacter lines into bytes, so
 * readHead must come first.
 */
#include "mcmfontreader.h"

#include <QIODevice>

McmFontReader::McmFontReader(QIODevice *device)
    : device(device)
{
}

QByteArray McmFontReader::readLine()
{
    QByteArray line = device->readLine();
    // Strips every trailing CR and LF, so both line endings compare equal.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool McmFontReader::readHead()
{
    // An empty device gives false without reading.
    if (device->atEnd())
        return false;
    return readLine() == "MAX7456";
}

bool McmFontReader::nextCharacter(Character &character)
{
    int position = 0;
    while (!device->atEnd()) {
        // position restarts at 0 each call; a character cut short by the end of the file returns
        // false.
        character[position++] = binaryLineToByte(readLine());
        if (position == LinesPerCharacter)
            return true;
    }
    return false;
}

quint8 McmFontReader::binaryLineToByte(const QByteArray &line)
{
    quint8 value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        // Digits past the eighth are ignored; "101" gives 0xA0.
        if (bit < line.size() && line.at(bit) == '1')
            value |= quint8(0x80 >> bit);
    }
    return value;
}
