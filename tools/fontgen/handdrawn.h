#ifndef HANDDRAWN_H
#define HANDDRAWN_H

#include <QImage>

// Characters of the large bold font drawn pixel by pixel, where the bold face
// rasterised at 17 pixels leaves a 12 x 18 OSD character no gap to show: its M
// fills the middle and reads as H, N, V, W and Y close up into blocks, and the
// unit characters' small lettering runs together.
namespace HandDrawn {

// White shape of `code` in the large bold font (white = drawn, anything else
// empty), or a null image for a character drawn from the typeface.
QImage largeBoldShape(int code);

} // namespace HandDrawn

#endif
