#include "uploadfailure.h"

QString UploadFailure::oneLine(const QString &text)
{
    QString line;
    line.reserve(qMin<qsizetype>(text.size(), 4 * kWordsCharacters));
    for (const QChar c : text) {
        line += c.isPrint() ? c : QLatin1Char(' ');
        // Copying stops at 641 characters (4 × 160 + 1), so overlong replies cost little while
        // leaving room for simplified() to squeeze out spaces.
        if (line.size() > 4 * kWordsCharacters)
            break;
    }
    line = line.simplified();
    if (line.size() > kWordsCharacters)
        line = line.left(kWordsCharacters - 1) + QChar(0x2026);
    return line;
}
