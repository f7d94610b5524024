/*
 * Loads and saves the simulated flash as one header line followed by the raw image. load() opens
 * the path only as a regular file, matches the header against one exact format, bounds the size by
 * the caller's limit and requires the file to end right after the image. save() writes through
 * QSaveFile, so the target is replaced only on commit.
 */
#include "flashstate.h"

#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace FlashState {

// Missing is not an error and leaves *contents and *error untouched, so the caller's defaults
// stand.
Loaded load(const QString &path, int maxImageSize, Contents *contents, QString *error)
{
    QFile file;
    QString why;
    switch (RegularFile::openForReading(file, path, &why)) {
    case RegularFile::Opened::Ok:
        break;
    case RegularFile::Opened::Missing:
        return Loaded::Missing;
    case RegularFile::Opened::NotRegular:
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return Loaded::Refused;
    case RegularFile::Opened::Unreadable:
        *error = QStringLiteral("%1: %2").arg(path, why);
        return Loaded::Refused;
    }
    // A header longer than MaxHeaderSize is cut before its newline, fails the match and is
    // refused.
    const QByteArray header = file.readLine(MaxHeaderSize);
    static const QRegularExpression format(
        QStringLiteral("^osdsim-flash 1 runnable=([01]) size=(\\d{1,9})\n$"));
    const QRegularExpressionMatch match = format.match(QString::fromLatin1(header));
    const qint64 size = match.hasMatch() ? match.captured(2).toLongLong() : -1;
    if (size < 0 || size > maxImageSize) {
        *error = QStringLiteral("%1: not a flash state of osdsim").arg(path);
        return Loaded::Refused;
    }
    // Reads one byte more than announced, so a file longer than its header says is refused like a
    // short one: size=4 with five bytes left reads 5.
    const QByteArray image = file.read(size + 1);
    if (image.size() != size) {
        *error = QStringLiteral("%1: the image is not %2 bytes").arg(path).arg(size);
        return Loaded::Refused;
    }
    contents->image = image;
    contents->runnable = match.captured(1) == QLatin1String("1");
    return Loaded::Ok;
}

bool save(const QString &path, const Contents &contents, QString *error)
{
    // Never in place of a device, a FIFO or a folder.
    const QFileInfo target(path);
    // A dangling symlink is refused too: exists() is false, but isSymLink() is true and isFile()
    // false.
    if ((target.exists() || target.isSymLink()) && !target.isFile()) {
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    QSaveFile file(path);
    const QByteArray header = QStringLiteral("osdsim-flash 1 runnable=%1 size=%2\n")
                                  .arg(contents.runnable ? 1 : 0)
                                  .arg(contents.image.size())
                                  .toLatin1();
    // commit() replaces the target only when everything was written; on any failure the previous
    // file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size()
        || file.write(contents.image) != contents.image.size() || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace FlashState
