#ifndef STATUSHISTORY_H
#define STATUSHISTORY_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <deque>

// What the status bar said since the program started, for a supporter: each
// text with the time it came. Bounded whatever the link or a page says: the
// last MaxLines texts, each cut to MaxLineChars, the older ones counted as
// left out.
class StatusHistory
{
public:
    static constexpr int MaxLines = 500;
    static constexpr int MaxLineChars = 240;

    // Line ends and other control characters become spaces: one text, one line.
    void add(const QString &text, const QDateTime &when = QDateTime::currentDateTime());

    // "2024-05-01 10:32:00.123  Connected" a line, oldest first, under a line
    // that says how many older texts were left out (when any were); a line
    // that says so when there is none.
    QByteArray text() const;

    int lineCount() const { return int(lines.size()); }
    qint64 leftOut() const { return dropped; }

private:
    struct Line
    {
        QDateTime when;
        QString text;
    };
    std::deque<Line> lines;
    qint64 dropped = 0;
};

#endif
