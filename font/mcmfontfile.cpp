/*
 * Parses and writes the MAX7456 character-memory text. parse() walks the bytes line by line and
 * checks the head line. It turns each eight-digit line into the next byte of the next character.
 * It tells a file that ended early apart from a damaged line, and it tolerates only empty lines
 * after the last character. read() puts the capped whole-file read in front of parse(). write()
 * saves format()'s CR LF text through writeWholeFile().
 */
#include "mcmfontfile.h"

#include <QIODevice>


namespace {

bool refuse(FontFileError *error, FontFileError::Reason reason, const QString &file, int line = 0)
{
    if (error)
        *error = FontFileError(reason, file, line);
    return false;
}

// Digits are taken most significant first, so "01010101" gives 0x55. Any length other than 8
// fails.
bool binaryDigits(const char *begin, qsizetype length, quint8 *value)
{
    if (length != 8)
        return false;
    quint8 byte = 0;
    for (int i = 0; i < 8; ++i) {
        if (begin[i] != '0' && begin[i] != '1')
            return false;
        byte = quint8(byte << 1 | (begin[i] == '1'));
    }
    *value = byte;
    return true;
}

// Whether every line from `at` on is empty (nothing, or a lone CR before its LF).
bool onlyEmptyLinesFrom(const QByteArray &bytes, qsizetype at)
{
    // A line holding only a CR counts as empty.
    while (at < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            end = bytes.size();
        const qsizetype length = end - at;
        if (length > 1 || (length == 1 && bytes.at(at) != '\r'))
            return false;
        at = end + 1;
    }
    return true;
}

} // namespace

namespace McmFontFile {

bool parse(const QByteArray &bytes, const QString &fileName, OsdFont *font, FontFileError *error)
{
    OsdFont result;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    int line = 0;
    int lastNonEmpty = 0;
    while (at < size) {
        qsizetype end = bytes.indexOf('\n', at);
        // The last line may lack a line feed; it then ends at the end of the data.
        const qsizetype next = end < 0 ? size : end + 1;
        if (end < 0)
            end = size;
        qsizetype length = end - at;
        // Only one trailing CR is removed, so both CR LF and LF endings are accepted.
        if (length > 0 && data[at + length - 1] == '\r')
            --length;
        ++line;
        const char *text = data + at;
        at = next;

        // Past the last font line only empty lines are tolerated, and they do not move
        // lastNonEmpty.
        if (line > LineCount) {
            if (length > 0)
                return refuse(error, FontFileError::TooManyLines, fileName, line);
            continue;
        }
        lastNonEmpty = line;
        if (line == 1) {
            if (QByteArray::fromRawData(text, length) != "MAX7456")
                return refuse(error, FontFileError::WrongHead, fileName, line);
            continue;
        }
        const int index = line - 2;
        quint8 value = 0;
        if (!binaryDigits(text, length, &value)) {
            // An empty line followed only by empty lines means the font stopped early; any other
            // failing line is a bad line.
            if (length == 0 && onlyEmptyLinesFrom(bytes, at))
                return refuse(error, FontFileError::TooFewLines, fileName, line);
            return refuse(error, FontFileError::BadLine, fileName, line);
        }
        result.character(index / OsdFont::BytesPerCharacter)[size_t(index % OsdFont::BytesPerCharacter)] = value;
    }
    if (lastNonEmpty == 0)
        return refuse(error, FontFileError::WrongHead, fileName, 1);
    if (lastNonEmpty < LineCount)
        return refuse(error, FontFileError::TooFewLines, fileName, lastNonEmpty + 1);
    // The caller's font is assigned only on success, so a refusal leaves it untouched.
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

QByteArray format(const OsdFont &font)
{
    QByteArray text;
    // The reservation is 9 bytes for the head plus 10 per data line: eight digits, then CR LF.
    text.reserve(9 + OsdFont::CharacterCount * OsdFont::BytesPerCharacter * 10);
    text.append("MAX7456\r\n");
    for (int c = 0; c < OsdFont::CharacterCount; ++c) {
        for (int k = 0; k < OsdFont::BytesPerCharacter; ++k) {
            // Bytes from PixelBytes on are written as Padding, whatever the font holds there.
            const quint8 byte = k < OsdFont::PixelBytes ? font.character(c)[size_t(k)] : OsdFont::Padding;
            for (int bit = 7; bit >= 0; --bit)
                text.append((byte >> bit) & 1 ? '1' : '0');
            text.append("\r\n");
        }
    }
    return text;
}

bool write(const QString &path, const OsdFont &font, FontFileError *error, const QString &source)
{
    const QByteArray text = format(font);
    const FontFileError refusal = FontFileError::writeWholeFile(
        path, source, [&text](QIODevice *file) { return file->write(text) == text.size(); });
    if (error)
        *error = refusal;
    return !refusal.isError();
}

} // namespace McmFontFile
