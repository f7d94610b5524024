#ifndef UPGRADELOG_H
#define UPGRADELOG_H

#include <QString>

class QTextEdit;

// How an upgrade run's reports read in a log: one rich-text line per report,
// black for progress and red for errors. A log written through these keeps at
// most MaxLines paragraphs, dropping the oldest, however many reports a run sends.
namespace UpgradeLog {

constexpr int MaxLines = 1000;

// The line for a report, or an empty string for codes that show nothing
// (progress has its own line, see ProgressLine). A port's failure carries the
// system's reason, a refused file why it is refused, shown after the line's own text.
QString lineFor(int code, int portNumber, const QString &reason = QString());

// The line that sums up a run (UpgradeProgress::summary()): green for an
// upgrade, red for anything else.
QString summaryLine(const QString &summary, bool upgraded);

// Appends a report's line. The same line again does not add a paragraph: the
// last one counts it instead ("Recv Check Error (×120)").
void appendLine(QTextEdit *log, const QString &html);

// Appends a paragraph shown exactly as written: text from the server or a file
// name is never taken for markup (which could also make the log read local files).
void appendPlain(QTextEdit *log, const QString &text);

// Progress keeps one line at the end of the log, rewritten in place: the log's
// text from before the run's first progress report, then "Upgrade Progress: n%".
class ProgressLine
{
public:
    void reset() { shown = false; }
    void show(QTextEdit *log, int percent);

private:
    bool shown = false;
    QString logBeforeProgress;
};

} // namespace UpgradeLog

#endif
