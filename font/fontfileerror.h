#ifndef FONTFILEERROR_H
#define FONTFILEERROR_H

#include <QCoreApplication>
#include <QSize>
#include <QString>

#include <functional>

class QIODevice;

// Why a font file or picture was refused: the reason, the file, and the line
// (MCM) or the size found (PNG) where that helps. The page shows message() in
// a message box, qorfont prints it; its texts are translated in this context.
class FontFileError
{
    Q_DECLARE_TR_FUNCTIONS(FontFileError)

public:
    enum Reason {
        None,
        NotAFile,          ///< missing, a folder, a device or a pipe
        TooLarge,          ///< bigger than the reader's cap (detail: the cap in bytes)
        Unreadable,        ///< cannot be opened or read
        WrongHead,         ///< line 1 is not "MAX7456"
        BadLine,           ///< a line that is not eight binary digits
        TooFewLines,       ///< the file ends before 16,385 lines
        TooManyLines,      ///< more than 16,385 lines, empty ones at the end aside
        NotAPicture,       ///< not a PNG, or one that does not decode
        WrongPictureSize,  ///< pictureSize found; the accepted sizes are in the message
        WriteFailed,       ///< systemError says why; an earlier file of that name is kept
        TargetNotRegular,  ///< the file to write is a device, FIFO or folder: never replaced
        TargetIsSource,    ///< the file to write is the one being read
    };

    FontFileError() = default;
    FontFileError(Reason reason, const QString &file, int line = 0)
        : reason(reason), file(file), line(line)
    {
    }

    bool isError() const { return reason != None; }
    // "<file name>, line <n>: <reason>" or "<file name>: <reason>".
    QString message() const;
    QString reasonText() const;

    Reason reason = None;
    QString file;
    int line = 0;         ///< 1-based; 0 when the reason is about the whole file
    QSize pictureSize;    ///< WrongPictureSize: what the picture holds
    qint64 limit = 0;     ///< TooLarge: the cap in bytes
    QString systemError;  ///< Unreadable, WriteFailed: what the system said

    // Reads a whole font file: only a regular file (checked again on what was
    // opened, which never waits for a writer), at most maxSize bytes (one byte
    // past the cap is read rather than trusting the size the folder reports).
    // The refusal, or no error with the bytes in *bytes.
    static FontFileError readWholeFile(const QString &path, qint64 maxSize, QByteArray *bytes);

    // Writes a new or a regular file whole or not at all (SafeSaveFile): `encode`
    // writes the content to the device it is given and says whether it could.
    // Never over `source`, the file being read. The refusal, or no error.
    static FontFileError writeWholeFile(const QString &path, const QString &source,
                                        const std::function<bool(QIODevice *)> &encode);
};

#endif
