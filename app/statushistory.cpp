/*
 * Keeps a bounded log of status texts: add cuts and cleans each text and drops the oldest past
 * MaxLines while counting them, and text writes the log out as UTF-8 lines.
 */
#include "statushistory.h"

void StatusHistory::add(const QString &text, const QDateTime &when)
{
    QString line = text.left(MaxLineChars);
    // Dropping a high surrogate left last by the cut keeps half characters out of the line, so a
    // cut line can end up 239 units long.
    if (line.size() == MaxLineChars && line.back().isHighSurrogate())
        line.chop(1);
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    if (text.size() > line.size())
        line += QStringLiteral("...");
    lines.push_back({when, line.trimmed()});
    while (lines.size() > size_t(MaxLines)) {
        lines.pop_front();
        ++dropped;
    }
}

QByteArray StatusHistory::text() const
{
    if (lines.empty())
        return "(the status bar has shown no text since the program started)\n";
    QByteArray out;
    if (dropped > 0)
        out += QStringLiteral("(%1 older texts left out)\n").arg(dropped).toUtf8();
    for (const Line &line : lines)
        out += (line.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("  ") + line.text)
                   .toUtf8()
               + '\n';
    return out;
}
