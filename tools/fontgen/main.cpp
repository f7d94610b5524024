// Makes the shipped OSD fonts and the settings page's preview pictures.
//   fontgen font <file.mcm> [--large-bold]  draw the 256 characters, write the MCM text file
//   fontgen previews <file.mcm> <dir>       draw the eight previews from that file's characters
// Run offscreen (QT_QPA_PLATFORM=offscreen). Its output is committed, so the build
// never runs it; regenerate with resources/pages/regenerate.sh.
#include "fontpreview.h"
#include "glyphs.h"
#include "mcmfontfile.h"
#include "osdcharset.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

int writeFont(const QString &path, Glyphs::Style style)
{
    OsdFont font;
    for (int code = 0; code < OsdCharset::CharacterCount; ++code)
        font.character(code) = Glyphs::encode(Glyphs::drawShape(code, style));
    FontFileError error;
    if (!McmFontFile::write(path, font, &error)) {
        std::fprintf(stderr, "fontgen: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}

int writePreviews(const QString &fontPath, const QString &folder)
{
    OsdFont font;
    FontFileError error;
    if (!McmFontFile::read(fontPath, &font, &error)) {
        std::fprintf(stderr, "fontgen: %s\n", qPrintable(error.message()));
        return 1;
    }

    QDir().mkpath(folder);
    struct Variant { const char *suffix; bool left; bool right; };
    const Variant variants[] = {{"lr", true, true}, {"l", true, false}, {"r", false, true}, {"no", false, false}};
    int failures = 0;
    for (int type = 1; type <= 2; ++type) {
        const auto screen = type == 1 ? FontPreview::Screen::Attitude : FontPreview::Screen::Position;
        for (const Variant &v : variants) {
            const QString path = QStringLiteral("%1/s%2_%3.png").arg(folder).arg(type).arg(QLatin1String(v.suffix));
            if (!FontPreview::render(font, screen, v.left, v.right).save(path)) {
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
        return writeFont(args.at(2), Glyphs::Style::Regular);
    if (args.size() == 4 && args.at(1) == QLatin1String("font") && args.at(3) == QLatin1String("--large-bold"))
        return writeFont(args.at(2), Glyphs::Style::LargeBold);
    if (args.size() == 4 && args.at(1) == QLatin1String("previews"))
        return writePreviews(args.at(2), args.at(3));
    std::fprintf(stderr, "usage: fontgen font <file.mcm> [--large-bold] | fontgen previews <file.mcm> <dir>\n");
    return 2;
}
