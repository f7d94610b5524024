#include "upgradelog.h"

#include "upgradeevent.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

struct ReportLine
{
    int code;
    bool error;
    const char *text;
};

// %1 is the port number.
const ReportLine reportLines[] = {
    {UpgradeCode::Exit, false, QT_TRANSLATE_NOOP("updatesettingpage", "Exit")},
    {UpgradeCode::PortOpenOk, false, QT_TRANSLATE_NOOP("updatesettingpage", "COM%1 open OK")},
    {UpgradeCode::PortOpenError, true, QT_TRANSLATE_NOOP("updatesettingpage", "COM%1 open error")},
    {UpgradeCode::VersionError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Version Error")},
    {UpgradeCode::SendCheckError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Send Check Error")},
    {UpgradeCode::RecvCheckError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Recv Check Error")},
    {UpgradeCode::TimeoutError, true, QT_TRANSLATE_NOOP("updatesettingpage", "Timeout Error")},
    {UpgradeCode::FileError, true, QT_TRANSLATE_NOOP("updatesettingpage", "File Error")},
    {UpgradeCode::FileOpenOk, false, QT_TRANSLATE_NOOP("updatesettingpage", "File open OK")},
    {UpgradeCode::FileOpenError, true, QT_TRANSLATE_NOOP("updatesettingpage", "File Open Error")},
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

} // namespace

namespace UpgradeLog {

QString lineFor(int code, int portNumber)
{
    for (const ReportLine &line : reportLines) {
        if (line.code != code)
            continue;
        QString text = QCoreApplication::translate("updatesettingpage", line.text);
        if (text.contains(QLatin1String("%1")))
            text = text.arg(portNumber);
        return QStringLiteral("<h6><font color=%1>%2</font></h6>")
            .arg(line.error ? QStringLiteral("#ff0000") : QStringLiteral("#000000"), text);
    }
    return QString();
}

void appendPlain(QTextEdit *log, const QString &text)
{
    // Follows the end of the log as append() does.
    QScrollBar *bar = log->verticalScrollBar();
    const bool atBottom = bar->value() >= bar->maximum();
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    if (!log->document()->isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(text);
    if (atBottom)
        bar->setValue(bar->maximum());
}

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
