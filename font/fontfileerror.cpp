/*
 * Reads and writes whole font files for the MCM and PNG readers and writers, and turns any refusal
 * into translated text. Each helper reports its outcome as a FontFileError value. A reason of None
 * means success. reasonText() picks one sentence per reason and fills in the detail field that
 * reason uses: limit, systemError, pictureSize or the MCM line count. message() puts the file name
 * and any line number in front of that sentence. writeWholeFile() hands an encoder callback a
 * SafeSaveFile and maps that file's failure kinds to reasons.
 */
#include "fontfileerror.h"

#include "fontsheet.h"
#include "mcmfontfile.h"
#include "regularfile.h"
#include "safesavefile.h"

#include <QFile>
#include <QFileInfo>

QString FontFileError::reasonText() const
{
    switch (reason) {
    case None:
        return QString();
    case NotAFile:
        return tr("not a regular file");
    case TooLarge:
        return tr("larger than %1 bytes").arg(limit);
    case Unreadable:
        return tr("cannot be read (%1)").arg(systemError);
    case WrongHead:
        return tr("the first line is not \"MAX7456\"");
    case BadLine:
        return tr("the line is not eight binary digits");
    case TooFewLines:
        return tr("the file ends here; a font has %1 lines").arg(McmFontFile::LineCount);
    case TooManyLines:
        return tr("more than %1 lines").arg(McmFontFile::LineCount);
    case NotAPicture:
        return tr("not a PNG picture, or a damaged one");
    case WrongPictureSize:
        return tr("the picture is %1 x %2 pixels; a font sheet is %3")
            .arg(pictureSize.width())
            .arg(pictureSize.height())
            .arg(FontSheet::acceptedSizes());
    case WriteFailed:
        return tr("cannot be written (%1)").arg(systemError);
    case TargetNotRegular:
        return tr("not a regular file; only a new or a regular file is written");
    case TargetIsSource:
        return tr("the file being read; write to another file");
    }
    // Reached only for a value outside the enum; it gives an empty text, the same as None.
    return QString();
}

QString FontFileError::message() const
{
    // fileName() is empty for an empty path or one ending in a separator, so the whole path is
    // shown instead.
    const QString name = QFileInfo(file).fileName().isEmpty() ? file : QFileInfo(file).fileName();
    // A line of 0 means the reason concerns the whole file, so no line part is shown.
    if (line > 0)
        return tr("%1, line %2: %3").arg(name).arg(line).arg(reasonText());
    // The two-argument arg() fills %1 and %2 in a single pass, so a percent sign inside the file
    // name is not substituted again.
    return tr("%1: %2").arg(name, reasonText());
}

FontFileError FontFileError::readWholeFile(const QString &path, qint64 maxSize, QByteArray *bytes)
{
    // The check keeps devices from being opened at all (opening some has effects).
    const QFileInfo info(path);
    if (!info.isFile())
        return FontFileError(NotAFile, path);
    QFile file;
    QString systemError;
    // Paths that are not native, such as ":/" resources, are opened directly by QFile; the open
    // error is kept in case the file stays closed.
    if (!info.isNativePath()) {  // a resource compiled into the program
        file.setFileName(path);
        file.open(QIODevice::ReadOnly);
        systemError = file.errorString();
    } else if (RegularFile::openForReading(file, path, &systemError) == RegularFile::Opened::NotRegular) {
        return FontFileError(NotAFile, path);
    }
    if (file.isOpen())
        *bytes = file.read(maxSize + 1);
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        FontFileError error(Unreadable, path);
        // The error text comes from the file if it was opened, otherwise from the open step.
        error.systemError = file.isOpen() ? file.errorString() : systemError;
        return error;
    }
    if (bytes->size() > maxSize) {
        FontFileError error(TooLarge, path);
        error.limit = maxSize;
        return error;
    }
    return FontFileError();
}

FontFileError FontFileError::writeWholeFile(const QString &path, const QString &source,
                                            const std::function<bool(QIODevice *)> &encode)
{
    SafeSaveFile file(path);
    file.setSource(source);
    // The order matters because of short-circuiting. The encoder runs only on an opened file, and
    // commit only after the encoder reports success. Only a commit counts as a written file.
    if (file.open(QIODevice::WriteOnly) && encode(&file) && file.commit())
        return FontFileError();
    switch (file.failure()) {
    case SafeSaveFile::Failure::NotRegular:
        return FontFileError(TargetNotRegular, path);
    case SafeSaveFile::Failure::SameAsSource:
        return FontFileError(TargetIsSource, path);
    default:
        break;
    }
    FontFileError error(WriteFailed, path);
    // An encoder that failed on its own has no system error to tell.
    error.systemError = file.failure() == SafeSaveFile::Failure::None ? tr("the encoder failed") : file.errorString();
    return error;
}
