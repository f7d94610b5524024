#ifndef FONTPREVIEW_H
#define FONTPREVIEW_H

#include "osdfont.h"

#include <QImage>

// The basic settings page's preview: what the module draws over the video for
// each screen type and indent setting, drawn with the characters of a font, so
// a pilot sees the font before it is uploaded. fontgen draws the shipped
// preview pictures with it from the shipped font.
namespace FontPreview {

constexpr int Width = 369;
constexpr int Height = 206;

enum class Screen { Attitude, Position };

QImage render(const OsdFont &font, Screen screen, bool leftIndent, bool rightIndent);

} // namespace FontPreview

#endif
