/*
 * Holds the counters and end state of one font upload and turns them into the status line. start
 * clears the count and marks it running, acknowledged is raised from outside while characters are
 * taken, and finish records how the upload ended; text and failed read these fields as they stand
 * when called.
 */
#include "fontuploadprogress.h"

namespace {
// As the font grid names a character: "65 (0x41)".
QString characterNumber(int index)
{
    // The hex part has at least two uppercase digits: 10 gives "10 (0x0A)".
    return QStringLiteral("%1 (0x%2)").arg(index).arg(QString::number(index, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}
} // namespace

void FontUploadProgress::start(int characters)
{
    // started stays true after finish, so text and failed keep describing the last upload.
    started = true;
    running = true;
    // Cleared so a second upload does not count the characters of the first.
    acknowledged = 0;
    total = characters;
}

void FontUploadProgress::finish(FontUploadEnd how)
{
    running = false;
    end = how;
    // Lowering total to the count taken makes the bar full and the message match: a file with 200
    // characters ends as "all 200 characters".
    if (how == FontUploadEnd::Completed)
        total = acknowledged;  // a file may hold fewer characters than the chip
}

QString FontUploadProgress::text() const
{
    // Before any upload there is no line to show.
    if (!started)
        return QString();
    if (running)
        return tr("Uploading the font: %1 of %2 characters").arg(acknowledged).arg(total);
    // The character that failed is the one after those acknowledged.
    const QString failedCharacter = characterNumber(acknowledged);
    // Every enumerator returns here; the final return is reached only with a value outside the
    // enum.
    switch (end) {
    case FontUploadEnd::Completed:
        return tr("Font uploaded: all %1 characters.").arg(acknowledged);
    case FontUploadEnd::FileOpenFailed:
        return tr("Font not uploaded: the font file cannot be opened.");
    case FontUploadEnd::HeadError:
        return tr("Font not uploaded: the font file does not begin with MAX7456.");
    case FontUploadEnd::Rejected:
        // acknowledged is zero-based as an index: 65 characters taken names character "65 (0x41)",
        // the 66th.
        return tr("Upload failed: the module refused character %1. Upload the font again.").arg(failedCharacter);
    case FontUploadEnd::Timeout:
        return tr("Upload failed: no answer for character %1. Check the connection, then upload the font again.")
            .arg(failedCharacter);
    case FontUploadEnd::Disconnected:
        return tr("Upload stopped: the module was disconnected at character %1. Connect, then upload the font "
                  "again.")
            .arg(failedCharacter);
    case FontUploadEnd::Aborted:
        return tr("Upload stopped at character %1.").arg(failedCharacter);
    }
    return QString();
}
