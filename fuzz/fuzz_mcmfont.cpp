// The MCM font reader over any file, opened in text mode as the page opens it.
//
// Checks: the reader ends; it reads the whole file; it gives one character
// per 64 data lines and drops an incomplete rest; every line it turns into a
// byte sets exactly the bits whose digit is "1".
#include "fuzzcheck.h"
#include "mcmfontreader.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>

namespace {

// The file's lines as the reader takes them: up to each LF, a last line
// without one, and every CR dropped (Qt's text mode drops them all, not only
// those before an LF).
QList<QByteArray> textLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        line.replace('\r', QByteArray());
    return lines;
}

quint8 digitsToByte(const QByteArray &line)
{
    quint8 value = 0;
    for (int bit = 0; bit < 8 && bit < line.size(); ++bit)
        value = quint8(value | (line.at(bit) == '1' ? 0x80 >> bit : 0));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&file);
    FUZZ_CHECK(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    McmFontReader reader(&buffer);
    const bool head = reader.readHead();

    QList<McmFontReader::Character> characters;
    McmFontReader::Character character;
    while (reader.nextCharacter(character)) {
        characters.append(character);
        FUZZ_CHECK(characters.size() <= file.size() / McmFontReader::LinesPerCharacter);
    }
    FUZZ_CHECK(buffer.atEnd());

    const QList<QByteArray> lines = textLines(file);
    FUZZ_CHECK(head == (!lines.isEmpty() && lines.first() == "MAX7456"));
    const qsizetype dataLines = qMax<qsizetype>(0, lines.size() - 1);
    FUZZ_CHECK(characters.size() == dataLines / McmFontReader::LinesPerCharacter);
    for (qsizetype c = 0; c < characters.size(); ++c) {
        for (int l = 0; l < McmFontReader::LinesPerCharacter; ++l)
            FUZZ_CHECK(characters[c][size_t(l)] == digitsToByte(lines[1 + c * McmFontReader::LinesPerCharacter + l]));
    }
    return 0;
}
