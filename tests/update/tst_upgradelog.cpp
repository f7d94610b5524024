// The upgrade log shared by the Info page and the download dialog: report
// lines, repeats counted on the last line, and a bounded number of lines.
#include "upgradeevent.h"
#include "upgradelog.h"

#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString recvCheckError = QStringLiteral("<h6><font color=#ff0000>Recv Check Error</font></h6>");
const QString timeoutError = QStringLiteral("<h6><font color=#ff0000>Timeout Error</font></h6>");

// Splits the log's plain text at newlines, so each document block becomes one entry and markup is
// gone; an empty log gives a single empty entry.
QStringList lines(const QTextEdit &log)
{
    return log.toPlainText().split(QLatin1Char('\n'));
}

// Reads the foreground colour of the format at the document's end, so after a repeat the check
// covers the colour the appended count carries.
QColor colourAtEnd(const QTextEdit &log)
{
    QTextCursor cursor(log.document());
    cursor.movePosition(QTextCursor::End);
    return cursor.charFormat().foreground().color();
}

} // namespace

class TestUpgradeLog : public QObject
{
    Q_OBJECT

private slots:
    void repeatedLine_countedOnTheLastLine_data();
    void repeatedLine_countedOnTheLastLine();
    void manyLines_keepOnlyTheNewest();
    void portFailure_lineCarriesTheReason_data();
    void portFailure_lineCarriesTheReason();
};

void TestUpgradeLog::repeatedLine_countedOnTheLastLine_data()
{
    // Each row is appended in order and the log's plain lines are then compared with the shown
    // list.
    QTest::addColumn<QStringList>("appended");  // "plain:" marks a plain line
    QTest::addColumn<QStringList>("shown");

    // Taken from lineFor rather than written out, so the row follows whatever markup lineFor gives
    // Exit.
    const QString exit = UpgradeLog::lineFor(UpgradeCode::Exit, 0);
    QTest::newRow("once") << QStringList{recvCheckError} << QStringList{"Recv Check Error"};
    // A second identical line does not add a block: the last line gains " (×2)" instead.
    QTest::newRow("twice") << QStringList{recvCheckError, recvCheckError} << QStringList{"Recv Check Error (\u00d72)"};
    // All 120 copies stay on one line as " (×120)"; the first different line starts a new line,
    // and so does Exit after it.
    QTest::newRow("120 times, then another line")
        << QStringList(120, recvCheckError) + QStringList{timeoutError, exit}
        << QStringList{"Recv Check Error (\u00d7120)", "Timeout Error", "Exit"};
    QTest::newRow("a line between starts a new count")
        << QStringList{recvCheckError, recvCheckError, timeoutError, recvCheckError}
        << QStringList{"Recv Check Error (\u00d72)", "Timeout Error", "Recv Check Error"};
    // The plain line only looks like a counted line, so the red line after it starts a fresh line
    // rather than bumping the text to " (×3)".
    QTest::newRow("plain text that only looks like a count")
        << QStringList{QStringLiteral("plain:Recv Check Error (\u00d72)"), recvCheckError}
        << QStringList{"Recv Check Error (\u00d72)", "Recv Check Error"};
}

void TestUpgradeLog::repeatedLine_countedOnTheLastLine()
{
    QFETCH(QStringList, appended);
    QFETCH(QStringList, shown);

    QTextEdit log;
    for (const QString &line : appended) {
        // The prefix is 6 characters long, so mid(6) hands appendPlain the text without it.
        if (line.startsWith(QLatin1String("plain:")))
            UpgradeLog::appendPlain(&log, line.mid(6));
        else
            UpgradeLog::appendLine(&log, line);
    }
    QCOMPARE(lines(log), shown);
    // Only rows that end on the red line check the colour.
    if (appended.last() == recvCheckError)
        QCOMPARE(colourAtEnd(log), QColor(0xff, 0, 0));
}

void TestUpgradeLog::manyLines_keepOnlyTheNewest()
{
    QTextEdit log;
    // MaxLines + 500 lines, alternating HTML for even i and plain for odd i, so trimming is
    // exercised by both append functions.
    const int total = UpgradeLog::MaxLines + 500;
    for (int i = 0; i < total; ++i) {
        const QString text = QStringLiteral("line %1").arg(i);
        if (i % 2)
            UpgradeLog::appendPlain(&log, text);
        else
            UpgradeLog::appendLine(&log, QStringLiteral("<h6><font color=#000000>%1</font></h6>").arg(text));
    }
    QCOMPARE(log.document()->blockCount(), UpgradeLog::MaxLines);
    QCOMPARE(lines(log).first(), QStringLiteral("line %1").arg(total - UpgradeLog::MaxLines));
    QCOMPARE(lines(log).last(), QStringLiteral("line %1").arg(total - 1));

    // The dialog replaces the whole text between runs; the bound stays.
    log.setText(QStringLiteral("Checking for firmware updates..."));
    for (int i = 0; i < total; ++i)
        UpgradeLog::appendPlain(&log, QStringLiteral("again %1").arg(i));
    // setText resets the document to one block; the bound still holds for lines appended after it.
    QCOMPARE(log.document()->blockCount(), UpgradeLog::MaxLines);
}

void TestUpgradeLog::portFailure_lineCarriesTheReason_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("line");

    // Builds the red h6 markup that lineFor is expected to return around the line text.
    const auto red = [](const char *text) {
        return QStringLiteral("<h6><font color=#ff0000>%1</font></h6>").arg(QLatin1String(text));
    };
    QTest::newRow("open error") << int(UpgradeCode::PortOpenError) << "Permission denied"
                                << red("COM5 open error: Permission denied");
    // An empty reason drops the ": " separator and leaves just the base line.
    QTest::newRow("open error without a reason") << int(UpgradeCode::PortOpenError) << "" << red("COM5 open error");
    QTest::newRow("port error") << int(UpgradeCode::PortError) << "the device went away (end of file)"
                                << red("COM5 port error: the device went away (end of file)");
    // The reason is escaped as text, so its angle brackets become entities and no tag reaches the
    // log.
    QTest::newRow("reason is text, never markup") << int(UpgradeCode::PortError) << "<img src=/etc/passwd>"
                                                  << red("COM5 port error: &lt;img src=/etc/passwd&gt;");
    // For a time-out, the reason is not shown at all.
    QTest::newRow("time-out keeps its own line") << int(UpgradeCode::TimeoutError)
                                                 << "GoToApp: no usable reply in 50 attempts" << red("Timeout Error");
}

void TestUpgradeLog::portFailure_lineCarriesTheReason()
{
    QFETCH(int, code);
    QFETCH(QString, reason);
    QFETCH(QString, line);
    // Port number 5 is what puts "COM5" in every expected line.
    QCOMPARE(UpgradeLog::lineFor(code, 5, reason), line);
}

QTEST_MAIN(TestUpgradeLog)
#include "tst_upgradelog.moc"
