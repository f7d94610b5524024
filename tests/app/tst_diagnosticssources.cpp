// Where overlaydesk's diagnostics come from: the status bar's history within
// its bounds, the upgrade log as the Info page words it, and a bundle of a
// connected link whose every part reads back from the archive.
#include "appsettings.h"
#include "archivecontents.h"
#include "diagnosticsarchive.h"
#include "diagnosticssources.h"
#include "linkrig.h"
#include "statushistory.h"
#include "trafficrecordtext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Patience = 20000;  ///< ms; an upper bound for "it happened", never a speed goal

// Builds a log entry whose data is the given text and whose size is that text's byte length, so ""
// gives an entry of size 0; the kind defaults to Note.
TrafficEntry note(qint64 microseconds, const char *text, TrafficEntry::Kind kind = TrafficEntry::Kind::Note)
{
    TrafficEntry entry;
    entry.microseconds = microseconds;
    entry.kind = kind;
    entry.data = text;
    entry.size = entry.data.size();
    return entry;
}

// The log's lines without their times.
QStringList logLines(const QByteArray &log)
{
    // Matches a line's time prefix: any leading spaces, whole seconds, exactly three decimals, "
    // s" and two spaces; the rest of the line is captured. It is static, so it is compiled once
    // for every call.
    static const QRegularExpression timed(QStringLiteral("^ *\\d+\\.\\d{3} s  (.*)$"));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = timed.match(line);
        // A line without that prefix is kept but marked "untimed: ", so a test can tell a note the
        // log writes without a time from a timed entry.
        lines << (match.hasMatch() ? match.captured(1) : QStringLiteral("untimed: ") + line);
    }
    return lines;
}

} // namespace

class TestDiagnosticsSources : public QObject
{
    Q_OBJECT

private slots:
    void statusHistory_keepsTheLastTextsOneLineEach();
    void upgradeLog_wordsTheReportsAsTheInfoPageDoes();
    void bundle_everyPartReadsBackFromTheArchive();
};

void TestDiagnosticsSources::statusHistory_keepsTheLastTextsOneLineEach()
{
    // The history gets MaxLines + 11 texts in all: one first text, MaxLines + 9 numbered ones and
    // one long last one.
    StatusHistory history;
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 32));
    history.add(QStringLiteral("the first, soon left out"), when);
    for (int i = 0; i < StatusHistory::MaxLines + 9; ++i)
        history.add(QStringLiteral("text %1").arg(i), when);
    // The last text holds a newline, a tab and three times MaxLineChars of "x", so it exercises
    // both the flattening to one line and the cut.
    history.add(QStringLiteral("two\nlines\tand ") + QString(3 * StatusHistory::MaxLineChars, QLatin1Char('x')), when);

    // A history that has never been given a text still produces a line, not an empty result.
    QCOMPARE(StatusHistory().text(), QByteArray("(the status bar has shown no text since the program started)\n"));
    QCOMPARE(history.lineCount(), StatusHistory::MaxLines);
    // 11 are left out: the first text and "text 0" to "text 9", so the oldest kept is "text 10".
    QCOMPARE(history.leftOut(), 11);
    const QList<QByteArray> lines = history.text().split('\n');
    // Splitting on '\n' leaves an empty element after the final line end, which is the last +1.
    QCOMPARE(lines.size(), 1 + StatusHistory::MaxLines + 1);  // the note, the texts, the final line end
    QCOMPARE(lines.first(), QByteArray("(11 older texts left out)"));
    QCOMPARE(lines.at(1), QByteArray("2024-05-01 10:32:00.000  text 10"));
    const QByteArray last = lines.at(StatusHistory::MaxLines);
    // The newline and the tab each became one space.
    QVERIFY(last.startsWith("2024-05-01 10:32:00.000  two lines and xxx"));
    QVERIFY(last.endsWith("x..."));
    // 25 is the 23-character time "2024-05-01 10:32:00.000" plus its two spaces; MaxLineChars
    // characters of the text follow, then the three dots of the cut.
    QCOMPARE(last.size(), qsizetype(25 + StatusHistory::MaxLineChars + 3));
}

void TestDiagnosticsSources::upgradeLog_wordsTheReportsAsTheInfoPageDoes()
{
    TrafficLog record;
    record.entries = {
        note(0, "upgrade on COM7 with fw.osdf"),
        note(1000, "report 3 PortOpenOk, port 7"),
        note(2000, "", TrafficEntry::Kind::Sent),
        note(3000, "report 15 FileInfo, body 256, head 0x44332211"),
        note(4000, "report 11 Progress, percent 10"),
        note(5000, "report 11 Progress, percent 50"),
        note(6000, "report 9 RecvCheckError"),
        note(7000, "report 9 RecvCheckError"),
        note(8000, "report 10 TimeoutError: no answer to LoadData", TrafficEntry::Kind::Timeout),
        note(9000, "report 33 PortError, port 7: Input/output error: gone"),
        note(9500, "stop requested"),
        note(10000, "report 1 Exit"),
    };
    // As asserted, the empty Sent entry and the FileInfo report add no line, the two Progress
    // reports give only the later 50%, the two equal errors fold into one line with a count, the
    // timeout drops its detail, the port error keeps the system's text, and the port number 7 is
    // worded as COM7.
    QCOMPARE(logLines(DiagnosticsSources::upgradeLogText(record)),
             QStringList({"upgrade on COM7 with fw.osdf", "COM7 open OK", "Upgrade Progress: 50%",
                          "Recv Check Error (\u00d72)", "Timeout Error", "COM7 port error: Input/output error: gone",
                          "stop requested", "Exit"}));

    // With entries dropped, the first line is an untimed note giving their count.
    record.dropped = 3;
    QCOMPARE(logLines(DiagnosticsSources::upgradeLogText(record)).first(),
             QStringLiteral("untimed: (the record left out 3 older entries)"));
    // An empty record gives only the note that no upgrade has run.
    QCOMPARE(DiagnosticsSources::upgradeLogText(TrafficLog()),
             QByteArray("(no firmware upgrade has run since the program started)\n"));
}

void TestDiagnosticsSources::bundle_everyPartReadsBackFromTheArchive()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LinkRig rig;
    QVERIFY2(rig.startModule(3), qPrintable(rig.errorString()));
    // Writing the port also writes sys.ini, which the bundle later copies and the test compares
    // with the file on disk.
    QVERIFY(AppSettings::setPort(QStringLiteral("COM3")));
    // Made before the link starts and connects, so the wait below counts the status history from
    // zero.
    DiagnosticsSources sources(&rig.link());
    rig.startLink();
    QVERIFY2(rig.connectLink(Patience), qPrintable(rig.errorString()));
    // The one line is the status the connect gave; the test's own text is added only after it.
    QTRY_VERIFY_WITH_TIMEOUT(sources.statusHistory().lineCount() == 1, Patience);
    sources.noteStatusText(QStringLiteral("Basic parameters saved"));

    const QString path = dir.filePath(QStringLiteral("diagnostics.tar.gz"));
    const DiagnosticsArchive::Result written = DiagnosticsArchive::write(path, sources.bundle().collect());
    QVERIFY2(written.ok(), qPrintable(written.message));
    const ArchiveContents archive = ArchiveContents::read(path);
    QVERIFY2(archive.error.isEmpty(), qPrintable(archive.error));
    QMap<QString, QByteArray> files;
    // Only the file name is kept, so the comparisons below hold whatever folder the archive puts
    // its parts in.
    for (auto it = archive.files.cbegin(); it != archive.files.cend(); ++it)
        files.insert(QFileInfo(it.key()).fileName(), it.value());

    // The keys come out of the map sorted by name, so this list is in alphabetical order rather
    // than the order in which the bundle adds its parts.
    QCOMPARE(files.keys(), QStringList({"link-record.csv", "port-check.txt", "ports.csv", "status-history.txt",
                                        "sys.ini", "upgrade-log.txt", "upgrade-record.csv", "versions.txt"}));
    QVERIFY(files["versions.txt"].startsWith("program: overlaydesk "));
    QVERIFY(files["versions.txt"].contains(QByteArray("Qt running: ") + qVersion()));
    QVERIFY(files["ports.csv"].startsWith("port,device,manufacturer,product,serial number,"));
    QVERIFY(files["ports.csv"].contains("\nCOM3,"));
    QVERIFY(files["port-check.txt"].startsWith("Port check of COM3 ("));
    QFile settings(AppSettings::filePath());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // The settings part is the settings file byte for byte.
    QCOMPARE(files["sys.ini"], settings.readAll());

    const TrafficRecordText::ReadResult link = TrafficRecordText::read(files["link-record.csv"]);
    QVERIFY2(link.ok(), qPrintable(link.message()));
    QVERIFY(!link.log.entries.empty());
    // The link record starts with the Connect to the saved port.
    QCOMPARE(link.log.entries.front().kind, TrafficEntry::Kind::Connect);
    QCOMPARE(link.log.entries.front().data, QByteArray("COM3"));
    // No upgrade in this run: both parts say so.
    const QByteArray noUpgrade("(no firmware upgrade has run since the program started)\n");
    QCOMPARE(files["upgrade-record.csv"], noUpgrade);
    QCOMPARE(files["upgrade-log.txt"], noUpgrade);

    const QStringList history = QString::fromUtf8(files["status-history.txt"]).split(QLatin1Char('\n'));
    // Two texts, then the empty element after the final line end.
    QCOMPARE(history.size(), 3);
    // The status bar's text is recorded with its number in front, as the link reported it.
    QVERIFY(history.at(0).endsWith(QStringLiteral("  253 Connected")));
    QVERIFY(history.at(1).endsWith(QStringLiteral("  Basic parameters saved")));
}

QTEST_MAIN(TestDiagnosticsSources)
#include "tst_diagnosticssources.moc"
