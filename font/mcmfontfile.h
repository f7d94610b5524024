#ifndef MCMFONTFILE_H
#define MCMFONTFILE_H

#include "fontfileerror.h"
#include "osdfont.h"

#include <QByteArray>
#include <QString>

// The MAX7456 character-memory text file, strictly: the line "MAX7456", then
// 64 lines of exactly eight "0"/"1" per character for all 256 characters
// (16,385 lines). Lines end in LF or CR LF; the last line break may be
// missing and empty lines may follow the last character. Anything else is
// refused with the line and the reason, and no font is given back.
namespace McmFontFile {

constexpr int LineCount = 1 + OsdFont::CharacterCount * OsdFont::BytesPerCharacter;  ///< 16,385
constexpr qint64 MaxFileSize = 1024 * 1024;  ///< bytes; a font written with CR LF is 163,850

// Parses file contents; `fileName` only names the file in the error.
bool parse(const QByteArray &bytes, const QString &fileName, OsdFont *font, FontFileError *error);

// Reads a regular file of at most MaxFileSize bytes (a ":/" resource too).
bool read(const QString &path, OsdFont *font, FontFileError *error);

// The file text with CR LF line ends; bytes 54 to 63 of each character are
// written as the padding 01010101, whatever the font holds there.
QByteArray format(const OsdFont &font);

// Writes format(font) whole or not at all (FontFileError::writeWholeFile()):
// only to a new or a regular file, never over `source`, the file being read.
bool write(const QString &path, const OsdFont &font, FontFileError *error, const QString &source = QString());

} // namespace McmFontFile

#endif
