// Makes the shipped OSD font and the settings page's preview pictures.
//   fontgen font <file.mcm>            draw the 256 characters, write the MCM text file
//   fontgen previews <file.mcm> <dir>  draw the eight previews from that file's glyphs
// Run offscreen (QT_QPA_PLATFORM=offscreen). Its output is committed, so the build
// never runs it; regenerate with resources/pages/regenerate.sh.
#include "glyphs.h"
#include "mcmfontreader.h"
#include "osdcharset.h"
#include "previews.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

int writeFont(const QString &path)
{
    QByteArray text("MAX7456\r\n");
    for (int code = 0; code < OsdCharset::CharacterCount; ++code) {
        for (quint8 byte : Glyphs::encode(Glyphs::drawShape(code))) {
            for (int bit = 7; bit >= 0; --bit)
                text.append((byte >> bit) & 1 ? '1' : '0');
            text.append("\r\n");
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

int writePreviews(const QString &fontPath, const QString &folder)
{
    QFile file(fontPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fontgen: cannot read %s\n", qPrintable(fontPath));
        return 1;
    }
    McmFontReader reader(&file);
    Previews::Font font;
    McmFontReader::Character character;
    if (reader.readHead())
        while (reader.nextCharacter(character))
            font.append(character);
    if (font.size() != OsdCharset::CharacterCount) {
        std::fprintf(stderr, "fontgen: %s does not hold 256 characters\n", qPrintable(fontPath));
        return 1;
    }

    QDir().mkpath(folder);
    struct Variant { const char *suffix; bool left; bool right; };
    const Variant variants[] = {{"lr", true, true}, {"l", true, false}, {"r", false, true}, {"no", false, false}};
    int failures = 0;
    for (int type = 1; type <= 2; ++type) {
        const auto screen = type == 1 ? Previews::Screen::Attitude : Previews::Screen::Position;
        for (const Variant &v : variants) {
            const QString path = QStringLiteral("%1/s%2_%3.png").arg(folder).arg(type).arg(QLatin1String(v.suffix));
            if (!Previews::render(font, screen, v.left, v.right).save(path)) {
                std::fprintf(stderr, "fontgen: cannot write %s\n", qPrintable(path));
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("font"))
        return writeFont(args.at(2));
    if (args.size() == 4 && args.at(1) == QLatin1String("previews"))
        return writePreviews(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: fontgen font <file.mcm> | fontgen previews <file.mcm> <dir>\n");
    return 2;
}
