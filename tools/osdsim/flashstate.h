#ifndef FLASHSTATE_H
#define FLASHSTATE_H

#include <QByteArray>
#include <QString>

// The simulated module's flash kept in a file between runs of osdsim, so a
// module left half-flashed is still half-flashed after a restart: a header
// line "osdsim-flash 1 runnable=<0|1> size=<bytes>" and the image. Read
// bounded and only from a regular file; written whole or not at all.
namespace FlashState {

constexpr int MaxHeaderSize = 128;  ///< bytes, newline included

struct Contents
{
    QByteArray image;
    bool runnable = true;  ///< the image is a whole application
};

enum class Loaded {
    Ok,
    Missing,  ///< no file yet: the module is as shipped
    Refused,  ///< `error` says why
};

// `maxImageSize` bounds what is read.
Loaded load(const QString &path, int maxImageSize, Contents *contents, QString *error);
bool save(const QString &path, const Contents &contents, QString *error);

} // namespace FlashState

#endif
