#ifndef GIFWRITER_H
#define GIFWRITER_H

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

// Qt reads GIF but cannot write it. This writes a looping animation of
// single-colour frames: each pixel's coverage picks one of 63 shades between
// the background and the ink; uncovered pixels are transparent.
namespace GifWriter {

bool writeTinted(const QString &path, const QList<QImage> &frames, const QColor &background,
                 const QColor &ink, int delayCentiseconds);

} // namespace GifWriter

#endif
