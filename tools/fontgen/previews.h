#ifndef PREVIEWS_H
#define PREVIEWS_H

#include <QImage>
#include <QVector>
#include <array>

// The basic settings page's preview pictures: what the module draws over the
// video for each screen type and indent setting, drawn with the glyphs of the
// font file itself so the preview and the shipped font always agree.
namespace Previews {

using Font = QVector<std::array<quint8, 64>>;

constexpr int Width = 369;
constexpr int Height = 206;

enum class Screen { Attitude, Position };

QImage render(const Font &font, Screen screen, bool leftIndent, bool rightIndent);

} // namespace Previews

#endif
