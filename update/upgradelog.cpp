/*
 * Turns an upgrade run's report codes into coloured HTML lines and writes them into a QTextEdit
 * log. lineFor looks the code up in a table, translates the text, fills in the port number,
 * escapes it, adds the reason where the row allows one, and wraps it in a colour. appendLine folds
 * a repeat of the last line into a count kept in that block's user state, while appendPlain
 * inserts text that is never read as markup. Both cap the document at MaxLines blocks before
 * writing. ProgressLine instead rebuilds the whole log as plain text from a snapshot.
 */
#include "upgradelog.h"

#include "upgradeevent.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// One row of the report table; lineFor takes the first row whose code matches.
struct ReportLine
{
    int code;
    // Picks red over black for the line.
    bool error;
    const char *text;
    // Only rows with this set show the reason passed to lineFor; every other row drops it.
    bool withReason = false;
};

// %1 is the port number.
const ReportLine reportLines[] = {
    {UpgradeCode::Exit, false, QT_TRANSLATE_NOOP("updatesettingpage", "Exit")},
    {UpgradeCode::PortOpenOk, false, QT_TRANSLATE_NOOP("updatesettingpage", "COM%1 open OK")},
    {UpgradeCode::PortOpenError, true, QT_TRANSLATE_NOOP("updatesettingpage", "COM%1 open error"), true},
    {UpgradeCode::PortError, true, QT_TRANSLATE_NOOP("updatesettingpage", "COM%1 port error"), true},
    {UpgradeCode::VersionError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Version Error")},
    {UpgradeCode::SendCheckError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Send Check Error")},
    {UpgradeCode::RecvCheckError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Recv Check Error")},
    {UpgradeCode::TimeoutError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Timeout Error")},
    {UpgradeCode::FileError, true, QT_TRANSLATE_NOOP("updatesettingpage", "File Error"), true},
    {UpgradeCode::FileOpenOk, false, QT_TRANSLATE_NOOP("updatesettingpage", "File open OK")},
    {UpgradeCode::FileOpenError, true, QT_TRANSLATE_NOOP("updatesettingpage", "File Open Error"), true},
    {UpgradeCode::EraseError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Erase Error")},
    {UpgradeCode::FileSizeError, true, QT_TRANSLATE_NOOP("updatesettingpage", "File Size Error")},
    {UpgradeCode::LengthError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Length Error")},
    {UpgradeCode::LoadStart, false, QT_TRANSLATE_NOOP("updatesettingpage", "Upgrading now, please wait...")},
    {UpgradeCode::LoadDone, false, QT_TRANSLATE_NOOP("updatesettingpage", "Upgraded OK")},
    {UpgradeCode::AddressError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Address Error")},
    {UpgradeCode::FlashError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Flash Error")},
    {UpgradeCode::HeadError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Head Error")},
    {UpgradeCode::GoToAppError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Go to App Error")},
    {UpgradeCode::DeviceError, true,
     QT_TRANSLATE_NOOP("updatesettingpage", "Device Error, please check module connection")},
    {UpgradeCode::StateError, true, QT_TRANSLATE_NOOP("updatesettingpage", "State Error")},
};

// " (×n)" after a line shown n times; nothing after one shown once.
QString repeatSuffix(int count)
{
    // A count of 3 gives " (×3)"; a count of 1 or less gives an empty suffix.
    return count > 1 ? QStringLiteral(" (\u00d7%1)").arg(count) : QString();
}

// The block's user state holds how many times its line was appended.
int repeatCount(const QTextBlock &block)
{
    // A block whose state was never set reports -1, so a freshly appended line counts as 1.
    return qMax(1, block.userState());
}

void limitLines(QTextEdit *log)
{
    // Qt removes the oldest blocks once the limit is passed; the limit is set only when it
    // differs.
    if (log->document()->maximumBlockCount() != UpgradeLog::MaxLines)
        log->document()->setMaximumBlockCount(UpgradeLog::MaxLines);
}

} // namespace

namespace UpgradeLog {

// Codes with no row, such as progress, give an empty string, which callers can skip.
QString lineFor(int code, int portNumber, const QString &reason)
{
    for (const ReportLine &line : reportLines) {
        if (line.code != code)
            continue;
        QString text = QCoreApplication::translate("updatesettingpage", line.text);
        // Only texts with a placeholder get arg(), so a translation without %1 is left as written.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(portNumber);
        // Escaping happens after the port number is filled in; the reason is escaped on its own
        // below, so neither can inject markup.
        text = text.toHtmlEscaped();
        if (line.withReason && !reason.isEmpty())
            text += QStringLiteral(": ") + reason.toHtmlEscaped();
        return QStringLiteral("<h6><font color=%1>%2</font></h6>")
            .arg(line.error ? QStringLiteral("#ff0000") : QStringLiteral("#000000"), text);
    }
    return QString();
}

QString summaryLine(const QString &summary, bool upgraded)
{
    return QStringLiteral("<h6><font color=%1>%2</font></h6>")
        .arg(upgraded ? QStringLiteral("#007a00") : QStringLiteral("#ff0000"), summary.toHtmlEscaped());
}

void appendLine(QTextEdit *log, const QString &html)
{
    limitLines(log);
    QTextDocument *document = log->document();
    const QTextBlock last = document->lastBlock();
    const int count = repeatCount(last);
    const QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    // Compares the new line's plain text with the last block, including its current suffix. With
    // the last block "Timeout Error (×2)" and state 2, a new "Timeout Error" matches; anything
    // else starts a new paragraph.
    if (document->isEmpty() || last.text() != text + repeatSuffix(count)) {
        log->append(html);
        return;
    }
    // Only the count at the end of the last line changes, in the line's own colour.
    QTextCursor cursor(last);
    cursor.movePosition(QTextCursor::EndOfBlock);
    // Selects only the old suffix: 5 characters for " (×2)", none when the count is 1. Replacing
    // it keeps the rest of the line and its format.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(repeatSuffix(count).size()));
    cursor.insertText(repeatSuffix(count + 1));
    // The block is looked up again after the edit before its count is stored.
    document->lastBlock().setUserState(count + 1);
}

void appendPlain(QTextEdit *log, const QString &text)
{
    limitLines(log);
    // Follows the end of the log as append() does.
    QScrollBar *bar = log->verticalScrollBar();
    // The scroll position is read before inserting, because inserting can move the maximum.
    const bool atBottom = bar->value() >= bar->maximum();
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    if (!log->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(text);
    if (atBottom)
        bar->setValue(bar->maximum());
}

// The first call after reset() snapshots the log's text. Later calls rebuild the log from that
// snapshot, so only one progress line ever exists. Anything appended after the snapshot and before
// reset() is replaced by the next call.
void ProgressLine::show(QTextEdit *log, int percent)
{
    if (!shown) {
        logBeforeProgress = log->toPlainText();
        shown = true;
    }
    log->setPlainText(logBeforeProgress + QLatin1Char('\n')
                      + QCoreApplication::translate("updatesettingpage", "Upgrade Progress: %1%").arg(percent));
}

} // namespace UpgradeLog
