// Both MCM font readers over any file: the lenient one that sends the bundled
// default, opened in text mode as the page opens it, and the strict one that
// takes the fonts a pilot opens.
//
// Checks: the lenient reader ends; it reads the whole file; it gives one
// character per 64 data lines and drops an incomplete rest; every line it turns
// into a byte sets exactly the bits whose digit is "1". The strict reader
// accepts only what the lenient one reads as at least 256 characters, the
// first 256 with the same bytes; what it accepts it writes back to a file it accepts again with
// the same pixels; a refusal names a line of the file (or the one after it)
// and leaves the font untouched.
#include "fuzzcheck.h"
#include "mcmfontfile.h"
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

    OsdFont font;
    font.character(3)[5] = 0x5A;
    const OsdFont untouched = font;
    FontFileError error;
    if (!McmFontFile::parse(file, QStringLiteral("f.mcm"), &font, &error)) {
        FUZZ_CHECK(error.isError() && font == untouched);
        FUZZ_CHECK(error.line >= 1 && error.line <= file.count('\n') + 2);
        return 0;
    }
    // Empty lines after the last character are data lines to the lenient reader.
    FUZZ_CHECK(head && characters.size() >= OsdFont::CharacterCount);
    for (int c = 0; c < OsdFont::CharacterCount; ++c)
        FUZZ_CHECK(font.character(c) == characters[c]);
    OsdFont again;
    FUZZ_CHECK(McmFontFile::parse(McmFontFile::format(font), QString(), &again, &error));
    FUZZ_CHECK(again.samePixels(font));
    return 0;
}
