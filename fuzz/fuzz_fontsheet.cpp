// The PNG font sheet import over any file contents.
//
// Checks: a picture is accepted only at one of the accepted sizes; a refused
// size is reported as found and is not one of them; an accepted font, drawn
// as a sheet again at any scale, reads back as the same font; a refusal
// carries a reason and the file name, and leaves the font untouched.
#include "fontsheet.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    OsdFont font;
    font.character(0)[0] = 0xA5;
    const OsdFont untouched = font;
    FontFileError error;
    const bool accepted = FontSheet::parse(file, QStringLiteral("sheet.png"), &font, &error);

    if (!accepted) {
        FUZZ_CHECK(error.isError());
        FUZZ_CHECK(error.file == QLatin1String("sheet.png"));
        FUZZ_CHECK(font == untouched);
        if (error.reason == FontFileError::WrongPictureSize)
            FUZZ_CHECK(FontSheet::scaleOf(error.pictureSize) == 0);
        else
            FUZZ_CHECK(error.reason == FontFileError::NotAPicture);
        FUZZ_CHECK(!error.message().isEmpty());
        return 0;
    }
    FUZZ_CHECK(!error.isError());
    for (int c = 0; c < OsdFont::CharacterCount; ++c)
        for (int k = OsdFont::PixelBytes; k < OsdFont::BytesPerCharacter; ++k)
            FUZZ_CHECK(font.character(c)[size_t(k)] == OsdFont::Padding);

    const int scale = 1 + int(size % 3);
    OsdFont again;
    FUZZ_CHECK(FontSheet::fromImage(FontSheet::toImage(font, scale), QStringLiteral("again.png"), &again, &error));
    FUZZ_CHECK(again == font);
    return 0;
}
