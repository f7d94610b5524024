// The Info page offscreen: the loader's reports in the log, the local upgrade
// against the simulated bootloader, the online check against local HTTP
// servers (also ones that answer nonsense or drip), the package list and the
// updater hand-over.
#include "updatesettingpage.h"

#include "updateconfig.h"

#include "bootflashlib.h"
#include "clickedlabel.h"
#include "devicestate.h"
#include "fifoguard.h"
#include "loaderprotocol.h"
#include "namedchild.h"
#include "simulatedfirmware.h"
#include "showntext.h"
#include "testfirmware.h"
#include "updatetestrig.h"
#include "upgradelog.h"
#include "upgradesession.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <cerrno>
#include <cstring>

using namespace UpdateTestRig;

namespace {
// The simulated port's number; a run against it logs "COM5".
constexpr int SimPort = 5;
// The firmware label's text before any online check has set it.
const QString OnlineUpgrade = QStringLiteral("Online Upgrade");
} // namespace

class TestUpdateSettingPage : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once, before any test. init and cleanup run around every test function and
    // every data row, so each row gets a fresh rig and page.
    void initTestCase();
    void init();
    void cleanup();

    void report_showsItsLine_data();
    void report_showsItsLine();
    void progressReports_rewriteOneLine();
    void reportFlood_countedAndBounded();
    void openFirmwareFile_logsChoiceEvenWhenCancelled();
    void startUpgrade_refusesOrStartsByPortName_data();
    void startUpgrade_refusesOrStartsByPortName();
    void localUpgrade_endToEnd_releasesPortAndReenables();
    void cancel_duringUpgrade_endsWithExit();
    void slowErase_localUpgradeSucceeds_data();
    void slowErase_localUpgradeSucceeds();
    void moduleFault_runEndsByItselfWithItsLines_data();
    void moduleFault_runEndsByItselfWithItsLines();
    void onlineCheck_setsFirmwareLabel_data();
    void onlineCheck_setsFirmwareLabel();
    void onlineCheck_versionsLoggedOnlyWhenAsked_data();
    void onlineCheck_versionsLoggedOnlyWhenAsked();
    void packages_setSoftwareVersion_data();
    void packages_setSoftwareVersion();
    void updateOnline_startsUpdaterBesideProgramOnly_data();
    void updateOnline_startsUpdaterBesideProgramOnly();
    void firmwareLabel_opensDialogWithLastCheck_data();
    void firmwareLabel_opensDialogWithLastCheck();
    void dialogUpgrade_pageAndDialogShowNewVersion();

private:
    // Finds a widget of the page by object name through namedChild.
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(page, name);
    }
    // Where the page's loader posts its reports.
    QObject *reportReceiver() const { return page->findChild<UpgradeSession *>(); }
    // One entry per paragraph of the log's plain text. An empty log still yields one empty entry.
    QStringList logLines() const { return child<QTextEdit>("textEdit")->toPlainText().split(QLatin1Char('\n')); }
    void chooseFile(const QString &path);
    // Patience is the default wait in milliseconds, and longer runs pass a multiple of it.
    void waitForExit(int patienceMs = Patience);
    void verifyProgressArea(const QString &barText, const QString &summary);

    // The world outlives every test. rig and page are replaced in init and deleted or released in
    // cleanup.
    UpdateWorld world;
    LinkRig *rig = nullptr;
    updatesettingpage *page = nullptr;
};

void TestUpdateSettingPage::initTestCase()
{
    // The update server the online checks reach is started once for all tests.
    QVERIFY(world.startServer());
}

void TestUpdateSettingPage::init()
{
    // Starts the simulated module on SimPort and shows the world's reason if that fails.
    QVERIFY2(world.startTest(SimPort), qPrintable(world.errorString()));
    rig = world.rig.get();
    // The module's firmware version is set before the page is built. The page shows 12 as "1.20".
    deviceState().modify([](DeviceState &s) { s.firmwareVersion = 12; });
    // The page talks to the rig's link; no parent widget.
    page = new updatesettingpage(nullptr, &rig->link(), 0);
    page->show();
}

void TestUpdateSettingPage::cleanup()
{
    delete page;  // waits for a run still going
    page = nullptr;
    // Clearing the static chooser keeps one test's stub from answering the next test's file
    // dialog.
    updatesettingpage::setFirmwareChooser(nullptr);
    world.endTest();
}

void TestUpdateSettingPage::chooseFile(const QString &path)
{
    // Stands in for the file dialog: writes the path into the page's variable and reports the
    // choice as accepted.
    updatesettingpage::setFirmwareChooser([path](QWidget *, QString *chosen) {
        *chosen = path;
        return true;
    });
    // openFirmwareFile asks the installed chooser instead of opening a dialog.
    page->openFirmwareFile();
}

// A run's log ends with "Exit", then the line that sums it up.
void TestUpdateSettingPage::waitForExit(int patienceMs)
{
    // Polls until the second-to-last log line is "Exit". The log is read again on every poll.
    QTRY_VERIFY_WITH_TIMEOUT(logLines().size() >= 2 && logLines().at(logLines().size() - 2) == QLatin1String("Exit"),
                             patienceMs);
}

// The progress area keeps the end in sight: the bar at its final state, the summary under it.
void TestUpdateSettingPage::verifyProgressArea(const QString &barText, const QString &summary)
{
    // Both widgets must be visible and the summary label must repeat the log's last line, so the
    // end of a run stays in sight.
    auto *bar = child<QProgressBar>("progressBarUpgrade");
    auto *label = child<QLabel>("labelUpgradeSummary");
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), barText);
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), summary);
    QCOMPARE(logLines().last(), summary);
}

// Each report code maps to a line at portNumber 12. Codes in the silent list add nothing to the
// log.
void TestUpdateSettingPage::report_showsItsLine_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");  // empty: the report shows nothing

    // Normal lines are black and errors red, wrapped in h6. lineFor must match these strings
    // exactly.
    const auto black = [](const char *text) { return QStringLiteral("<h6><font color=#000000>%1</font></h6>").arg(QLatin1String(text)); };
    const auto red = [](const char *text) { return QStringLiteral("<h6><font color=#ff0000>%1</font></h6>").arg(QLatin1String(text)); };
    QTest::newRow("1 exit") << 1 << black("Exit");
    QTest::newRow("3 port open") << 3 << black("COM12 open OK");
    QTest::newRow("4 port error") << 4 << red("COM12 open error");
    QTest::newRow("7") << 7 << red("Version Error");
    QTest::newRow("8") << 8 << red("Send Check Error");
    QTest::newRow("9") << 9 << red("Recv Check Error");
    QTest::newRow("10") << 10 << red("Timeout Error");
    QTest::newRow("12") << 12 << red("File Error");
    QTest::newRow("13") << 13 << black("File open OK");
    QTest::newRow("14") << 14 << red("File Open Error");
    QTest::newRow("18") << 18 << red("Erase Error");
    QTest::newRow("19") << 19 << red("File Size Error");
    QTest::newRow("20") << 20 << red("Length Error");
    QTest::newRow("21") << 21 << black("Upgrading now, please wait...");
    QTest::newRow("22") << 22 << black("Upgraded OK");
    QTest::newRow("23") << 23 << red("Address Error");
    QTest::newRow("24") << 24 << red("Flash Error");
    QTest::newRow("26") << 26 << red("Head Error");
    QTest::newRow("28") << 28 << red("Go to App Error");
    QTest::newRow("31") << 31 << red("Device Error, please check module connection");
    QTest::newRow("32") << 32 << red("State Error");
    QTest::newRow("33 port failed during the run") << 33 << red("COM12 port error");
    for (int silent : {0, 2, 5, 6, 15, 16, 17, 25, 27, 29, 30, 34, 40})
        QTest::newRow(qPrintable(QStringLiteral("%1 silent").arg(silent))) << silent << QString();
}

void TestUpdateSettingPage::report_showsItsLine()
{
    QFETCH(int, code);
    QFETCH(QString, line);

    // lineFor is checked directly first, then through the page's own report handling below.
    QCOMPARE(UpgradeLog::lineFor(code, 12), line);

    auto *log = child<QTextEdit>("textEdit");
    // "before" leaves one line: a silent code keeps it at one and a shown code makes two.
    log->setPlainText(QStringLiteral("before"));
    UpgradeReport report;
    report.code = code;
    report.portNumber = 12;
    UpgradeEvent event(report);
    // sendEvent delivers at once, so the log is updated when it returns. It returns true only if
    // the receiver handled the event.
    QVERIFY(QCoreApplication::sendEvent(reportReceiver(), &event));
    QTextDocument expected;
    // Rendering the HTML gives the text the log should show without its markup.
    expected.setHtml(line);
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), line.isEmpty() ? 1 : 2);
    if (!line.isEmpty()) {
        QCOMPARE(lines.last(), expected.toPlainText());
        const bool red = line.contains(QLatin1String("#ff0000"));
        // The log's HTML writes colours as CSS, so red text shows as "color:#ff0000" exactly when
        // the row's line is red.
        QCOMPARE(log->toHtml().contains(QLatin1String("color:#ff0000")), red);
    }
}

// The sequence of a clean run over a 256-byte body on COM3.
void TestUpdateSettingPage::progressReports_rewriteOneLine()
{
    auto *button = child<QPushButton>("pushButtonStartUpgrade");
    // The button is set to how it reads during a run; the Exit report must turn it back to "Start
    // Upgrade".
    button->setText(QStringLiteral("Cancel"));
    // Code and percent pairs; code 11 carries progress. 101 is shown as given and then overwritten
    // by 100.
    const QList<QPair<int, int>> run{{3, 0}, {13, 0}, {21, 0}, {11, 51}, {11, 101}, {11, 100}, {22, 0}, {1, 0}};
    for (const auto &[code, percent] : run) {
        UpgradeReport report;
        report.code = code;
        report.portNumber = 3;
        report.percent = percent;
        // The report is queued, then only this receiver's queue is delivered, so each report lands
        // before the next check.
        QCoreApplication::postEvent(reportReceiver(), new UpgradeEvent(report));
        QCoreApplication::sendPostedEvents(reportReceiver());
        // After every progress report the last line shows that report's percent.
        if (code == 11)
            QCOMPARE(logLines().last(), QStringLiteral("Upgrade Progress: %1%").arg(percent));
    }
    // Three progress reports leave one progress line: each one rewrites the last line instead of
    // appending.
    QCOMPARE(logLines(), QStringList({"COM3 open OK", "File open OK", "Upgrading now, please wait...",
                                      "Upgrade Progress: 100%", "Upgraded OK", "Exit"}));
    QCOMPARE(button->text(), QStringLiteral("Start Upgrade"));
    QVERIFY(button->isEnabled());
}

// A module that sends the same complaint without end costs one line, and no
// run can make the log grow past its bound.
void TestUpdateSettingPage::reportFlood_countedAndBounded()
{
    // Reports with no port number set; the lines checked below do not name a port.
    const auto post = [this](int code) {
        UpgradeReport report;
        report.code = code;
        QCoreApplication::postEvent(reportReceiver(), new UpgradeEvent(report));
    };
    // 20,000 identical reports are queued first and then delivered together. They collapse into
    // one line with a count after the multiplication sign.
    for (int i = 0; i < 20000; ++i)
        post(UpgradeCode::RecvCheckError);
    QCoreApplication::sendPostedEvents(reportReceiver());
    QCOMPARE(logLines(), QStringList{QStringLiteral("Recv Check Error (\u00d720000)")});

    // Alternating codes cannot be merged, so 6,000 lines arrive. The log stops at
    // UpgradeLog::MaxLines, and its last line is the newest report, without a count.
    for (int i = 0; i < 3000; ++i) {
        post(UpgradeCode::SendCheckError);
        post(UpgradeCode::RecvCheckError);
    }
    QCoreApplication::sendPostedEvents(reportReceiver());
    QCOMPARE(logLines().size(), UpgradeLog::MaxLines);
    QCOMPARE(logLines().last(), QStringLiteral("Recv Check Error"));
}

void TestUpdateSettingPage::openFirmwareFile_logsChoiceEvenWhenCancelled()
{
    // A cancelled choice still logs a line, with an empty name.
    updatesettingpage::setFirmwareChooser([](QWidget *, QString *) { return false; });
    page->openFirmwareFile();
    QCOMPARE(logLines().last(), QStringLiteral("Firmware File: "));
    // After a chosen file, a cancelled choice logs the earlier path again, so cancelling keeps the
    // earlier choice. mid(1) skips the first, empty choice.
    chooseFile(QStringLiteral("/some/where/fw.osdf"));
    updatesettingpage::setFirmwareChooser([](QWidget *, QString *) { return false; });
    page->openFirmwareFile();
    QCOMPARE(logLines().mid(1), QStringList({"Firmware File: /some/where/fw.osdf", "Firmware File: /some/where/fw.osdf"}));

    // A name is shown as written, and a full log still follows its end.
    page->resize(800, 600);
    page->show();
    auto *log = child<QTextEdit>("textEdit");
    for (int i = 0; i < 100; ++i)
        log->append(QStringLiteral("line"));
    QVERIFY(log->verticalScrollBar()->maximum() > 0);
    // Angle brackets in a path are shown literally, not taken as markup, and after the append the
    // log is scrolled to its end.
    chooseFile(QStringLiteral("/tmp/<b>fw</b>.osdf"));
    QCOMPARE(logLines().last(), QStringLiteral("Firmware File: /tmp/<b>fw</b>.osdf"));
    QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
}

void TestUpdateSettingPage::startUpgrade_refusesOrStartsByPortName_data()
{
    QTest::addColumn<QString>("portName");
    // "file" says what is placed at the chosen path. The 1,234 and 1,000 sizes also appear in the
    // expected log text.
    QTest::addColumn<QString>("file");    // "none", "firmware", "text" (1,234 bytes), "random" (1,000), "folder", "fifo"
    // When the port was taken, displayCloseCOMPort fired and the link is disconnected; otherwise
    // neither happens.
    QTest::addColumn<bool>("portTaken");  // the link let go of the port and said so
    QTest::addColumn<QStringList>("log");  // its last line is the summary the progress area shows too

    // Every failure summary ends by saying the module still runs the 1.20 set in init.
    const QString stillRuns = QStringLiteral(" The module still runs 1.20.");
    // Without a file nothing is logged about the port: the refusal comes before it.
    QTest::newRow("no file: port untouched")
        << "COM5" << "none" << false
        << QStringList{"Firmware not exist!",
                       "Upgrade failed: no firmware file is chosen, or it does not exist." + stillRuns};
    // With the system's reason: the port folder has no such entry.
    const QString enoent = QString::fromLocal8Bit(strerror(ENOENT));
    // COM3 has no entry, so the loader's open fails with the system's ENOENT text. It still ends
    // with Exit and a summary naming that reason.
    QTest::newRow("COM3 absent: loader runs on 3")
        << "COM3" << "firmware" << true
        << QStringList{"COM3 open error: " + enoent, "Exit",
                       "Upgrade failed: COM3 could not be opened (" + enoent + ")." + stillRuns};
    // A name with no digits after COM runs the loader on port 0.
    QTest::newRow("COMX: loader runs on 0")
        << "COMX" << "firmware" << true
        << QStringList{"COM0 open error: " + enoent, "Exit",
                       "Upgrade failed: COM0 could not be opened (" + enoent + ")." + stillRuns};
    // Refused before the link lets go of the port: the module stays connected.
    QTest::newRow("lower case refused, link kept")
        << "com3" << "firmware" << false
        << QStringList{"Port name error! Make sure you have select right port!",
                       "Upgrade failed: no COM port is chosen." + stillRuns};
    // A valid size is 4 plus a multiple of 16. 1,234 leaves 1,230 and 1,000 leaves 996, and
    // neither divides by 16.
    const QString wrongSize = QStringLiteral("%1 bytes: a firmware file is a 4-byte head and a body of whole 16-byte units");
    const QString refused = QStringLiteral("Upgrade failed: the firmware file is refused (%1).") + stillRuns;
    QTest::newRow("a text file: refused with its size, link kept")
        << "COM5" << "text" << false
        << QStringList{"File Error: " + wrongSize.arg("1,234"), refused.arg(wrongSize.arg("1,234"))};
    QTest::newRow("random bytes: refused with their size, link kept")
        << "COM5" << "random" << false
        << QStringList{"File Error: " + wrongSize.arg("1,000"), refused.arg(wrongSize.arg("1,000"))};
    // A folder or a FIFO at the path is refused before any read, so the FIFO's writer is never
    // released.
    QTest::newRow("a folder: not a regular file, link kept")
        << "COM5" << "folder" << false
        << QStringList{"File Error: not a regular file", refused.arg("not a regular file")};
    QTest::newRow("a FIFO: not a regular file, never waited on, link kept")
        << "COM5" << "fifo" << false
        << QStringList{"File Error: not a regular file", refused.arg("not a regular file")};
}

void TestUpdateSettingPage::startUpgrade_refusesOrStartsByPortName()
{
    QFETCH(QString, portName);
    QFETCH(QString, file);
    QFETCH(bool, portTaken);
    QFETCH(QStringList, log);

    const QString path = world.local(QStringLiteral("fw.osdf"));
    // FifoGuard keeps the FIFO for the row and can tell whether something opened it for reading.
    std::unique_ptr<FifoGuard> fifo;
    if (file == QLatin1String("firmware")) {
        // A valid firmware file with a 32-byte body, so only the port decides the outcome.
        QVERIFY(TestFirmware::write(path, TestFirmware::file(TestFirmware::body(32))));
    } else if (file == QLatin1String("text")) {
        QVERIFY(TestFirmware::write(path, QByteArray("Not firmware.\n").repeated(200).left(1234)));
    } else if (file == QLatin1String("random")) {
        // Deterministic filler computed from each index; Qt::Uninitialized is safe here because
        // every byte is then set.
        QByteArray noise(1000, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) >> 3);
        QVERIFY(TestFirmware::write(path, noise));
    } else if (file == QLatin1String("folder")) {
        // A folder is made at the exact path the page will try to read as firmware.
        QVERIFY(QDir().mkpath(path));
    } else if (file == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(path);
        QVERIFY(fifo->isValid());
    }
    chooseFile(path);
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    // The link announces the port name the page will use for the loader.
    rig->link().portNameChanged(portName);
    QSignalSpy closed(page, &updatesettingpage::displayCloseCOMPort);
    QVERIFY(closed.isValid());

    child<QPushButton>("pushButtonStartUpgrade")->click();
    // Only runs that reached the loader end with Exit. Refusals are logged at once by the click.
    if (log.contains(QStringLiteral("Exit")))
        waitForExit();
    QCOMPARE(logLines(), log);
    // Every failure leaves the bar at "0% · failed" with the summary under it.
    verifyProgressArea(QStringLiteral("0% \u00b7 failed"), log.last());
    QCOMPARE(closed.count(), portTaken ? 1 : 0);
    QCOMPARE(rig->link().isConnected(), !portTaken);
    QCOMPARE(child<QPushButton>("pushButtonStartUpgrade")->text(), QStringLiteral("Start Upgrade"));
    if (fifo)
        QVERIFY2(!fifo->readerWasReleased(), "the FIFO was opened");
    // The simulation is stopped before its counters are read. A refused start must not have sent
    // the bootloader a single frame.
    rig->simulated().stop();
    if (!portTaken)
        QCOMPARE(rig->simulated().bootloader().totalFramesReceived(), 0);
}

void TestUpdateSettingPage::localUpgrade_endToEnd_releasesPortAndReenables()
{
    // A 256-byte body, so the load is short.
    const QByteArray body = TestFirmware::body(256);
    const QString path = world.local(QStringLiteral("fw.osdf"));
    QVERIFY(TestFirmware::write(path, TestFirmware::file(body)));
    chooseFile(path);
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    QSignalSpy closed(page, &updatesettingpage::displayCloseCOMPort);
    QVERIFY(closed.isValid());
    auto *button = child<QPushButton>("pushButtonStartUpgrade");

    button->click();
    // The click has already swapped the button to Cancel, asked for the port to be closed and
    // disconnected the link before the loader runs.
    QCOMPARE(button->text(), QStringLiteral("Cancel"));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!rig->link().isConnected());
    waitForExit();

    const QStringList lines = logLines();
    const QString upgraded = QStringLiteral("Upgraded. Connect to the module to read its new version.");
    QCOMPARE(lines.first(), QStringLiteral("COM%1 open OK").arg(SimPort));
    // The run ends with 100%, "Upgraded OK", "Exit" and the summary, in that order.
    QCOMPARE(lines.mid(lines.size() - 4), QStringList({"Upgrade Progress: 100%", "Upgraded OK", "Exit", upgraded}));
    verifyProgressArea(QStringLiteral("100% \u00b7 upgraded"), upgraded);
    QCOMPARE(button->text(), QStringLiteral("Start Upgrade"));
    QVERIFY(button->isEnabled());
    // The link stays released until the user connects again.
    QVERIFY(!rig->link().isConnected());
    rig->simulated().stop();
    // The bootloader's flash starts with exactly the body that was sent.
    QCOMPARE(rig->simulated().bootloader().image().left(body.size()), body);
}

void TestUpdateSettingPage::cancel_duringUpgrade_endsWithExit()
{
    // Paced like a real wire, so the run is still loading when the button is pressed.
    rig->simulated().bootloader().setPaceBaud(115200);
    const QString path = world.local(QStringLiteral("fw.osdf"));
    // 64 KiB in 128-byte blocks is 512 blocks, the count the stopped message names.
    QVERIFY(TestFirmware::write(path, TestFirmware::file(TestFirmware::body(64 * 1024))));
    chooseFile(path);
    auto *button = child<QPushButton>("pushButtonStartUpgrade");

    button->click();
    // Waits until loading has begun and a progress line is showing.
    QTRY_VERIFY_WITH_TIMEOUT(logLines().last().startsWith(QLatin1String("Upgrade Progress:")), Patience);
    // The second click cancels: the text reverts at once, but the button stays disabled until the
    // run ends.
    button->click();
    QCOMPARE(button->text(), QStringLiteral("Start Upgrade"));
    QVERIFY(!button->isEnabled());  // until the run has let go of the port
    waitForExit();
    QVERIFY(button->isEnabled());
    QVERIFY(!logLines().contains(QStringLiteral("Upgraded OK")));
    const QRegularExpression stopped(QStringLiteral(
        "Upgrade stopped while writing block (\\d+) of 512\\. The module is left in its bootloader with its firmware"
        " erased or incomplete: start the upgrade again\\."));
    const QRegularExpressionMatch match = stopped.match(logLines().last());
    QVERIFY2(match.hasMatch(), qPrintable(logLines().last()));
    // The block named in the message was not finished, so block - 1 blocks are done. For example,
    // block 100 gives 99 × 100 / 512 = 19%.
    const int percent = (match.captured(1).toInt() - 1) * 100 / 512;
    verifyProgressArea(QStringLiteral("%1% \u00b7 stopped").arg(percent), logLines().last());
    // Reports that arrive after the press still rewrite the one progress line.
    QCOMPARE(logLines().filter(QStringLiteral("Upgrade Progress:")).size(), 1);
}

void TestUpdateSettingPage::slowErase_localUpgradeSucceeds_data()
{
    QTest::addColumn<int>("bodySize");
    // Simulated erase time per KiB of body: 64 × 47 ms is about 3 s, and 128 × 150 ms is 19.2 s.
    QTest::addColumn<int>("eraseMsPerKiB");
    QTest::newRow("erase of 3 s (64 KiB at 47 ms/KiB)") << 64 * 1024 << 47;
    QTest::newRow("erase of 20 s (128 KiB at 150 ms/KiB)") << 128 * 1024 << 150;
}

// A real module's flash erases for seconds, deaf meanwhile: the page's loader
// waits for the answer instead of giving up or asking again, and the progress
// bar shows the time the erase has taken against the time it may take, then
// the blocks as they are written.
void TestUpdateSettingPage::slowErase_localUpgradeSucceeds()
{
    QFETCH(int, bodySize);
    QFETCH(int, eraseMsPerKiB);

    // The simulated bootloader stays silent for the whole erase, as a real one would.
    rig->simulated().bootloader().setEraseMsPerKiB(eraseMsPerKiB);
    const QByteArray body = TestFirmware::body(bodySize);
    const QString path = world.local(QStringLiteral("fw.osdf"));
    QVERIFY(TestFirmware::write(path, TestFirmware::file(body)));
    chooseFile(path);
    auto *bar = child<QProgressBar>("progressBarUpgrade");
    QStringList shown;
    // Records each distinct bar text as the value changes, dropping repeats that follow each
    // other.
    connect(bar, &QProgressBar::valueChanged, this, [&shown, bar] {
        if (shown.isEmpty() || shown.last() != bar->text())
            shown << bar->text();
    });

    child<QPushButton>("pushButtonStartUpgrade")->click();
    // The erase alone can take 20 s, so the wait is four times the usual one.
    waitForExit(4 * Patience);
    const QStringList lines = logLines();
    const QString upgraded = QStringLiteral("Upgraded. Connect to the module to read its new version.");
    QCOMPARE(lines.mid(lines.size() - 4), QStringList({"Upgrade Progress: 100%", "Upgraded OK", "Exit", upgraded}));
    verifyProgressArea(QStringLiteral("100% \u00b7 upgraded"), upgraded);
    // The erase's budget: 10 s and 100 ms for each KiB of the body.
    const int budgetSeconds = (10000 + bodySize / 1024 * 100 + 999) / 1000;
    const QStringList erasing = shown.filter(QRegularExpression(
        QStringLiteral("^Erasing: \\d+ s of at most %1 s$").arg(budgetSeconds)));
    // At least two erase texts were shown and the last was not 0 s, so the bar moved while the
    // module stayed silent.
    QVERIFY2(erasing.size() >= 2, qPrintable(shown.join(QLatin1Char('|'))));
    QVERIFY2(erasing.last() != QStringLiteral("Erasing: 0 s of at most %1 s").arg(budgetSeconds),
             qPrintable(erasing.join(QLatin1Char('|'))));
    // With 128-byte blocks, 64 KiB gives 512 blocks and the last is shown at 511 × 100 / 512 = 99%
    // while it is being written.
    const int blocks = bodySize / 128;
    QVERIFY2(shown.contains(QStringLiteral("%1% \u00b7 writing block %2 of %2").arg((blocks - 1) * 100 / blocks).arg(blocks)),
             qPrintable(shown.join(QLatin1Char('|'))));
    rig->simulated().stop();
    // Exactly one erase frame: the loader waited instead of asking again.
    QCOMPARE(rig->simulated().bootloader().framesReceived(LoaderProtocol::EraseFlash), 1);
    QCOMPARE(rig->simulated().bootloader().image().left(body.size()), body);
}

void TestUpdateSettingPage::moduleFault_runEndsByItselfWithItsLines_data()
{
    QTest::addColumn<QStringList>("bootFaults");
    // -1 means the simulated module never disappears. A positive count makes it vanish after that
    // many replies.
    QTest::addColumn<int>("vanishAfterReplies");
    // Each entry is an anchored regular expression matched against the log's tail in order.
    QTest::addColumn<QStringList>("lastLines");  // patterns

    // Escaped dot so the text can join the patterns.
    const QString erased = QStringLiteral(" The module is left in its bootloader with its firmware erased or incomplete:"
                                          " start the upgrade again\\.");
    // A module that never answers the erase ends the run with a timeout.
    QTest::newRow("silent after Connect")
        << QStringList{"erase=noreply*all"} << -1
        << QStringList{"Timeout Error", "Exit",
                       "Upgrade failed: the module stopped answering while erasing the flash\\." + erased};
    // Late replies on a loaded machine are no check errors, so the count is left open.
    QTest::newRow("GoToApp reply always damaged")
        << QStringList{"gotoapp=damaged*all"} << -1
        << QStringList{"Upgraded OK", "Recv Check Error( \\(\u00d7\\d+\\))?", "Timeout Error", "Exit",
                       "Upgrade failed: the module stopped answering while starting the new firmware\\. The new"
                       " firmware is written, but the module did not confirm that it started it: power the module"
                       " off and on\\."};
    // The device goes away after 8 replies, during loading. A 4096-byte body is 32 blocks of 128.
    QTest::newRow("unplugged mid-load")
        << QStringList{} << 8
        << QStringList{"Upgrade Progress: \\d+%", "COM5 port error: the device went away \\(end of file\\)", "Exit",
                       "Upgrade failed: the port failed \\(the device went away \\(end of file\\)\\) while writing"
                       " block \\d+ of 32\\." + erased};
    // The bootloader answers the first load with the status the fault gives, and the run stops at
    // block 1.
    QTest::newRow("flash refused at the first block")
        << QStringList{"load=21"} << -1
        << QStringList{"Flash Error", "Exit",
                       "Upgrade failed: the module could not write its flash while writing block 1 of 32\\." + erased};
    // A status the step does not list has no line of its own: the summary says what it was.
    QTest::newRow("Connect answered with an unlisted status")
        << QStringList{"connect=7"} << -1
        << QStringList{"File open OK", "Exit",
                       "Upgrade failed: the module gave an answer this step does not expect while connecting to the"
                       " bootloader\\. Nothing was erased: the module still holds 1\\.20; power it off and on if it"
                       " stays in its bootloader\\."};
}

// The loader gives up on a module that stops answering or a port that goes
// away, says why, and hands the button back: no Cancel needed.
void TestUpdateSettingPage::moduleFault_runEndsByItselfWithItsLines()
{
    QFETCH(QStringList, bootFaults);
    QFETCH(int, vanishAfterReplies);
    QFETCH(QStringList, lastLines);

    // The fault settings are fixed when the rig starts, so init's page and rig are dropped. The
    // world restarts with them, and a page is built on the new link.
    delete page;
    world.endTest();
    QVERIFY2(world.startTest(SimPort, vanishAfterReplies, bootFaults), qPrintable(world.errorString()));
    rig = world.rig.get();
    page = new updatesettingpage(nullptr, &rig->link(), 0);
    const QString path = world.local(QStringLiteral("fw.osdf"));
    QVERIFY(TestFirmware::write(path, TestFirmware::file(TestFirmware::body(4096))));
    chooseFile(path);
    auto *button = child<QPushButton>("pushButtonStartUpgrade");

    button->click();
    waitForExit();
    const QStringList lines = logLines();
    // Fails with the whole tail shown when the log is shorter than the expected pattern list.
    QVERIFY2(lines.size() >= lastLines.size(), qPrintable(lines.join(QLatin1Char('|'))));
    const QStringList tail = lines.mid(lines.size() - lastLines.size());
    for (int i = 0; i < lastLines.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(lastLines.at(i)));
        QVERIFY2(pattern.match(tail.at(i)).hasMatch(), qPrintable(tail.join(QLatin1Char('|'))));
    }
    // Unless a row expects "Upgraded OK", it must not appear anywhere in the log.
    if (!lastLines.contains(QStringLiteral("Upgraded OK")))
        QVERIFY(!lines.contains(QStringLiteral("Upgraded OK")));
    // Every fault leaves the bar marked failed at whatever percent it had reached.
    QVERIFY(child<QProgressBar>("progressBarUpgrade")->text().endsWith(QStringLiteral("% \u00b7 failed")));
    QCOMPARE(child<QLabel>("labelUpgradeSummary")->text(), lines.last());
    QCOMPARE(button->text(), QStringLiteral("Start Upgrade"));
    QVERIFY(button->isEnabled());
}

void TestUpdateSettingPage::onlineCheck_setsFirmwareLabel_data()
{
    // Without a config nothing is served, and the local server answers 404.
    QTest::addColumn<QByteArray>("config");  // empty: nothing served (404)
    QTest::addColumn<bool>("connected");
    // "refusing" is a closed listener, and "silent" accepts but never answers.
    QTest::addColumn<QString>("serverKind");  // "local", "refusing", "silent" or "drip" (one byte every 100 ms)
    QTest::addColumn<QString>("label");

    QByteArray noise(2048, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) >> 3);

    // configXml builds a description with the given version and file name.
    QTest::newRow("1.20 is not newer than 1.2") << configXml("120", "fw.osdf") << true << "local" << "No Update";
    QTest::newRow("1.21 is newer") << configXml("121", "fw.osdf") << true << "local" << "New firmware available!";
    QTest::newRow("version abc reads 0") << configXml("abc", "fw.osdf") << true << "local" << "No Update";
    // A successful check while disconnected leaves the label at its initial text.
    QTest::newRow("disconnected: label untouched")
        << configXml("121", "fw.osdf") << false << "local" << OnlineUpgrade;
    // A check that fails says so, with its reason, instead of a result.
    const QString cannot = QStringLiteral("Cannot check for updates: ");
    const QString notADescription = cannot + "the server's answer is not this module's update description";
    const QString inTime = cannot + "the server did not answer in time";
    QTest::newRow("broken xml") << QByteArray("<config name=\"qor-osd\" version=\"121\">") << true << "local"
                                << notADescription;
    QTest::newRow("other product") << QByteArray("<config name=\"other\" version=\"121\"/>") << true << "local"
                                   << notADescription;
    // The failure message includes the HTTP status code and reason text.
    QTest::newRow("http 404") << QByteArray() << true << "local" << cannot + "the server answered 404 File not found";
    QTest::newRow("server silent") << configXml("121", "fw.osdf") << true << "silent" << inTime;
    QTest::newRow("server unreachable") << configXml("121", "fw.osdf") << true << "refusing"
                                        << cannot + "Connection refused";
    // A failed check is reported even while disconnected.
    QTest::newRow("server unreachable, disconnected") << configXml("121", "fw.osdf") << false << "refusing"
                                                      << cannot + "Connection refused";
    QTest::newRow("html page") << QByteArray("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head>"
                                             "<body>Sign in</body></html>")
                               << true << "local" << notADescription;
    QTest::newRow("random bytes") << noise << true << "local" << notADescription;
    // A newer version without a usable file is reported as a failure, with the allowed range.
    const QString noUsableFirmware = cannot + "the description does not name a firmware file of 1 to 16777216 bytes";
    QTest::newRow("newer, size above the ceiling")
        << configXml("121", "fw.osdf", {}, UpdateServer::MaxFirmwareBytes + 1) << true << "local" << noUsableFirmware;
    QTest::newRow("newer, no size")
        << QByteArray("<c name=\"qor-osd\" version=\"121\"><files><f name=\"fw.osdf\"/></files></c>") << true
        << "local" << noUsableFirmware;
    // One byte every 100 ms makes the whole answer arrive after the check's deadline.
    QTest::newRow("dripped past the deadline") << configXml("121", "fw.osdf") << true << "drip" << inTime;
}

void TestUpdateSettingPage::onlineCheck_setsFirmwareLabel()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, connected);
    QFETCH(QString, serverKind);
    QFETCH(QString, label);

    if (!config.isEmpty())
        QVERIFY(world.serveConfig(config));
    if (connected)
        QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    // The silent server exists in every row. Non-local kinds point QOR_UPDATE_URL at it, and
    // "refusing" closes it first so connections are refused.
    SilentServer silent;
    QVERIFY(silent.listenLocally());
    HostileHttpServer dripping;
    if (serverKind != QLatin1String("local"))
        qputenv("QOR_UPDATE_URL", silent.baseUrl().toUtf8());
    if (serverKind == QLatin1String("refusing"))
        silent.close();
    // The dripping server serves the row's description slowly. Its address then replaces the
    // silent one in QOR_UPDATE_URL.
    if (serverKind == QLatin1String("drip")) {
        QVERIFY(dripping.start());
        QVERIFY(dripping.plan({{QStringLiteral("QOR_OSD_updateConfig.xml"),
                                HostileHttpServer::Answer{config, QStringLiteral("honest"), 100, false}}}));
        qputenv("QOR_UPDATE_URL", dripping.baseUrl().toUtf8());
    }
    // The temporary folder's matching files are noted so the check can be shown to leave none of
    // its own behind.
    const QStringList tempBefore = QDir::temp().entryList({QStringLiteral("QOR_OSD_updateConfig*")}, QDir::Files);

    QSignalSpy finished(page, &updatesettingpage::onlineCheckFinished);
    QVERIFY(finished.isValid());
    // refreshInformation starts the check, and onlineCheckFinished marks its end whatever the
    // result.
    page->refreshInformation();
    QVERIFY(finished.wait(Patience));
    world.useServer();

    QCOMPARE(child<ClickedLabel>("labelUpdateFirmware")->text(), label);
    // The module version shows 1.20 from init's state, whether the link is connected or not.
    QCOMPARE(child<QLabel>("label_11")->text(), QStringLiteral("1.20"));
    // The device name is shown only while connected, and dashes stand in otherwise.
    QCOMPARE(child<QLabel>("labelDeviceId")->text(),
             connected ? QStringLiteral("QOR OSD") : QStringLiteral("----------------------"));
    // No description is left behind in the temporary folder.
    QCOMPARE(QDir::temp().entryList({QStringLiteral("QOR_OSD_updateConfig*")}, QDir::Files), tempBefore);
}

namespace {
// A QtMessageHandler is a plain function pointer and cannot capture. The list and the previous
// handler therefore live at file scope.
QStringList *loggedLines = nullptr;
QtMessageHandler previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Records "category message" while a list is set, then passes every message on so output is
    // not swallowed.
    if (loggedLines)
        loggedLines->append(QString::fromLatin1(context.category) + QLatin1Char(' ') + message);
    previousHandler(type, context, message);
}
} // namespace

void TestUpdateSettingPage::onlineCheck_versionsLoggedOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("rules");  ///< QT_LOGGING_RULES as set by the user; empty: none
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("by default: nothing on the debug output") << QString() << QStringList();
    // With qor.update's debug output switched on, the check logs the server version 121 and the
    // module version 12.
    QTest::newRow("asked for") << "qor.update.debug=true"
                               << QStringList{"qor.update firmwareVersion:121", "qor.update currentFirmwareVersion:12"};
}

void TestUpdateSettingPage::onlineCheck_versionsLoggedOnlyWhenAsked()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, logged);
    QVERIFY(world.serveConfig(configXml("121", "fw.osdf")));
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    // In the default row the rules are empty, so qor.update's debug messages stay off.
    QLoggingCategory::setFilterRules(rules);
    QStringList lines;
    loggedLines = &lines;
    previousHandler = qInstallMessageHandler(recordMessage);
    // Restores the handler, the list pointer and the rules even when a check below returns early.
    const auto restore = qScopeGuard([] {
        qInstallMessageHandler(previousHandler);
        loggedLines = nullptr;
        QLoggingCategory::setFilterRules(QString());
    });
    QSignalSpy finished(page, &updatesettingpage::onlineCheckFinished);
    QVERIFY(finished.isValid());
    page->refreshInformation();
    QVERIFY(finished.wait(Patience));
    QCOMPARE(child<ClickedLabel>("labelUpdateFirmware")->text(), QStringLiteral("New firmware available!"));
    // Case-insensitive so both "firmwareVersion" and "currentFirmwareVersion" match.
    const QStringList versions = lines.filter(QStringLiteral("FirmwareVersion:"), Qt::CaseInsensitive);
    QCOMPARE(versions, logged);
}

void TestUpdateSettingPage::packages_setSoftwareVersion_data()
{
    QTest::addColumn<QByteArray>("packages");  // empty: no file
    // Only "program" puts the list where the page reads it. "working" writes it beside the test's
    // working directory.
    QTest::addColumn<QString>("where");  // beside the "program", in the "working" directory, or a "fifo" beside the program
    QTest::addColumn<qint64>("sparseSize");    // > 0: the file is extended to this size with a hole
    QTest::addColumn<QString>("version");

    const QByteArray list("<Packages><Package><Version>1.0.0</Version></Package>"
                          "<Package><Version>2.3.1</Version></Package></Packages>");
    // Without a list that can be read, the program's own version.
    const QString none = QStringLiteral(QOR_VERSION);
    QTest::newRow("last version wins") << list << "program" << qint64(0) << "2.3.1";
    QTest::newRow("singular root") << QByteArray("<Package><Version>9.9.9</Version></Package>") << "program"
                                   << qint64(0) << none;
    QTest::newRow("broken") << QByteArray("<Packages><Package>") << "program" << qint64(0) << none;
    QTest::newRow("missing") << QByteArray() << "program" << qint64(0) << none;
    // The page reads the list only beside the program; a copy in the working directory is ignored.
    QTest::newRow("only in the working directory: not read") << list << "working" << qint64(0) << none;
    // Larger than a list can be: not read at all, never read whole.
    QTest::newRow("a list padded past the bound")
        << list + QByteArray(UpdateConfigReader::MaxPackagesBytes, ' ') << "program" << qint64(0) << none;
    // 3 << 30 is 3 GiB. The resize makes it a file with a hole, which must be refused without
    // being read.
    QTest::newRow("3 GB sparse file") << list << "program" << (qint64(3) << 30) << none;
    QTest::newRow("a FIFO, never waited on") << QByteArray() << "fifo" << qint64(0) << none;
    // Shown as text: markup in the file is not rendered.
    QTest::newRow("markup as the version")
        << QByteArray("<Packages><Package><Version>&lt;font size=7 color=red&gt;9&lt;/font&gt;</Version></Package>"
                      "</Packages>")
        << "program" << qint64(0) << "<font size=7 color=red>9</font>";
}

void TestUpdateSettingPage::packages_setSoftwareVersion()
{
    QFETCH(QByteArray, packages);
    QFETCH(QString, where);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, version);

    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/Packages.xml");
    // The program's folder outlasts the row, so the list there is removed after every row.
    const auto removeBeside = qScopeGuard([&] { QFile::remove(besideProgram); });
    const QString path = where == QLatin1String("program") ? besideProgram : QStringLiteral("Packages.xml");
    std::unique_ptr<FifoGuard> fifo;
    if (where == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(besideProgram);
        QVERIFY(fifo->isValid());
    }
    if (!packages.isEmpty())
        QVERIFY(TestFirmware::write(path, packages));
    if (sparseSize > 0)
        QVERIFY(QFile::resize(path, sparseSize));
    QSignalSpy finished(page, &updatesettingpage::onlineCheckFinished);
    QVERIFY(finished.isValid());
    page->refreshInformation();
    // The software version is set within refreshInformation, before the online check ends.
    QCOMPARE(ShownText::ofLabel(child<QLabel>("labelSoftwareVersion")), version);
    // Waiting for the check keeps it from running into the next row's page.
    QVERIFY(finished.wait(Patience));
    if (fifo)
        QVERIFY2(!fifo->readerWasReleased(), "Packages.xml was opened while a FIFO");
}

void TestUpdateSettingPage::updateOnline_startsUpdaterBesideProgramOnly_data()
{
    QTest::addColumn<bool>("inWorkingDir");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<QString>("started");  // which copy ran; empty: none
    QTest::addColumn<QString>("notice");   // what the click says instead (a pattern); empty: nothing
    // A build tree has no updater: the click says how this copy is updated.
    const QString newerBuild = QStringLiteral(
        "This copy runs from %1 and has no updater beside it: update it with a newer build \\(fetch the newer sources"
        " and build again\\) or by installing the newer package\\.")
                                   .arg(QRegularExpression::escape(QCoreApplication::applicationDirPath()));
    QTest::newRow("beside the program") << false << true << "program" << QString();
    QTest::newRow("in both: the one beside the program") << true << true << "program" << QString();
    // A working directory such as Downloads never supplies the program started.
    QTest::newRow("only in the working directory: nothing runs, how to update is said")
        << true << false << QString() << newerBuild;
    QTest::newRow("none: how to update is said") << false << false << QString() << newerBuild;
}

void TestUpdateSettingPage::updateOnline_startsUpdaterBesideProgramOnly()
{
    QFETCH(bool, inWorkingDir);
    QFETCH(bool, besideProgram);
    QFETCH(QString, started);
    QFETCH(QString, notice);

    // Each script writes which copy it is into this file in the working directory.
    const QString marker = QDir::current().absoluteFilePath(QStringLiteral("updater-ran"));
    const QString appCopy = QCoreApplication::applicationDirPath() + QStringLiteral("/Updater");
    // Clears any Updater left in the program's folder before this row plants its own.
    QFile::remove(appCopy);  // a copy left by an interrupted run
    const auto plant = [&](const QString &path, const QByteArray &which) {
        // A shell script that records "working" or "program", made executable by its owner only.
        QVERIFY(TestFirmware::write(path, "#!/bin/sh\necho " + which + " > '" + QFile::encodeName(marker) + "'\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    };
    if (inWorkingDir)
        plant(QDir::current().absoluteFilePath(QStringLiteral("Updater")), "working");
    if (besideProgram)
        plant(appCopy, "program");
    // The shell reads the script after the start: remove it only once it has run.
    const auto removeAppCopy = qScopeGuard([&] { QFile::remove(appCopy); });

    // What a notice says, read and closed from inside its own event loop.
    QString said;
    // mouseClick blocks while a notice is open, so this zero timer fires inside the notice's own
    // event loop. It records "title|text" and closes the notice; when no notice is open it does
    // nothing.
    QTimer::singleShot(0, this, [&said] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        said = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    });
    QTest::mouseClick(child<ClickedLabel>("labelSoftwareUpdateOnline"), Qt::LeftButton);
    const auto ran = [&] {
        QFile result(marker);
        return result.open(QIODevice::ReadOnly) ? QString::fromUtf8(result.readAll()).trimmed() : QString();
    };
    if (started.isEmpty()) {
        // With nothing to start, waits 300 ms and then checks that no script wrote the marker.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
    } else {
        // Polls until a script has written its label, then compares which copy it was.
        QTRY_COMPARE_WITH_TIMEOUT(ran(), started, Patience);
    }
    if (notice.isEmpty()) {
        QCOMPARE(said, QString());
    } else {
        // The notice's title must be "Notice" and its text must match the whole pattern.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("Notice\\|") + notice))
                     .match(said)
                     .hasMatch(),
                 qPrintable(said));
    }
}

// The dialog starts from the last check: its version, notes, and the file's
// name and size, which a download then has to match.
void TestUpdateSettingPage::firmwareLabel_opensDialogWithLastCheck_data()
{
    QTest::addColumn<QString>("digest");  // the description's sha256: "none", "the file's" or "another"
    QTest::addColumn<QString>("outcome");  // the dialog's last line after the download

    QTest::newRow("no digest") << "none" << "Download firmware file OK!";
    QTest::newRow("the file's digest") << "the file's" << "Download firmware file OK!";
    // The digest of the page's check reaches the dialog's download.
    QTest::newRow("another digest") << "another" << "Download failed!";
}

void TestUpdateSettingPage::firmwareLabel_opensDialogWithLastCheck()
{
    QFETCH(QString, digest);
    QFETCH(QString, outcome);

    const QByteArray firmware = TestFirmware::file(TestFirmware::body(4096));
    QString sha256;
    // "another" hashes the file plus one extra byte, so the announced digest cannot match the
    // served file.
    if (digest != QLatin1String("none")) {
        const QByteArray hashed = digest == QLatin1String("another") ? firmware + "x" : firmware;
        sha256 = QString::fromLatin1(QCryptographicHash::hash(hashed, QCryptographicHash::Sha256).toHex());
    }
    // The description offers 1.21 with the note "Note" and the served file's exact size.
    QVERIFY(world.serveConfig(configXml("121", "fw.osdf", {"Note"}, firmware.size(), sha256)));
    QVERIFY(TestFirmware::write(world.served(QStringLiteral("fw.osdf")), firmware));
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    QSignalSpy finished(page, &updatesettingpage::onlineCheckFinished);
    QVERIFY(finished.isValid());
    page->refreshInformation();
    QVERIFY(finished.wait(Patience));

    QString shown;
    QString downloaded;
    // Runs inside the dialog's modal loop. It reads the current version and log, starts the
    // download, waits until the button is enabled again, keeps the last log line and closes the
    // dialog.
    QTimer::singleShot(0, this, [&shown, &downloaded] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        auto *log = namedChild<QTextEdit>(dialog, "textEdit");
        shown = namedChild<QLabel>(dialog, "label_3")->text() + QLatin1Char('|') + log->toPlainText();
        auto *action = namedChild<QPushButton>(dialog, "pushButtonDownloadFirmware");
        action->click();
        if (QTest::qWaitFor([action] { return action->isEnabled(); }, Patience))
            downloaded = log->toPlainText().split(QLatin1Char('\n')).last();
        namedChild<QPushButton>(dialog, "pushButtonClose")->click();
    });
    QTest::mouseClick(child<ClickedLabel>("labelUpdateFirmware"), Qt::LeftButton);
    // The dialog opens from the page's last check: 1.20 installed, 1.21 on offer and the note,
    // with no new request.
    QCOMPARE(shown.trimmed(), QStringLiteral("1.20|The latest firmware version: 1.21\nUpdate:\nNote"));
    QCOMPARE(downloaded, outcome);
    const bool kept = outcome == QLatin1String("Download firmware file OK!");
    // A kept download sits at firmware/fw.osdf under the working directory. A refused one leaves
    // no file there.
    QCOMPARE(QFileInfo::exists(QStringLiteral("firmware/fw.osdf")), kept);
    if (kept)
        QCOMPARE(readFile(QStringLiteral("firmware/fw.osdf")), firmware);
}

// 1.30 downloaded and flashed in the dialog opened from the page: the module
// comes back at 1.30, and both show it; neither offers 1.30 again.
void TestUpdateSettingPage::dialogUpgrade_pageAndDialogShowNewVersion()
{
    // The image the simulated module runs after flashing. The checks below expect it to report
    // 1.30.
    const QByteArray firmware = SimulatedFirmware::file(13);
    QVERIFY(world.serveConfig(configXml("130", "fw-1.30.osdf", {"Note"}, firmware.size())));
    QVERIFY(TestFirmware::write(world.served(QStringLiteral("fw-1.30.osdf")), firmware));
    // As the page container does: every parameter read refreshes the pages.
    connect(&rig->link(), &VUZIVEVovadu::parametersChanged, page, &updatesettingpage::refreshInformation);
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    QSignalSpy finished(page, &updatesettingpage::onlineCheckFinished);
    QVERIFY(finished.isValid());
    // The connection's parameter read triggers refreshInformation through the signal above. The
    // label then reaches its result without a direct call.
    QTRY_COMPARE_WITH_TIMEOUT(child<ClickedLabel>("labelUpdateFirmware")->text(),
                              QStringLiteral("New firmware available!"), Patience);

    QStringList seen;
    // Inside the modal loop: download, then wait until the button offers "Start Upgrade" and press
    // it. Then wait for the dialog to show 1.30, record what it shows and close it.
    QTimer::singleShot(0, this, [&seen] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        auto *action = namedChild<QPushButton>(dialog, "pushButtonDownloadFirmware");
        auto *current = namedChild<QLabel>(dialog, "label_3");
        action->click();
        if (QTest::qWaitFor([action] { return action->text() == QLatin1String("Start Upgrade"); }, Patience)) {
            action->click();
            // qWaitFor's result is discarded; a timeout shows as a mismatch in seen.
            static_cast<void>(
                QTest::qWaitFor([current] { return current->text() == QLatin1String("1.30"); }, Patience));
        }
        seen << current->text() << namedChild<QLabel>(dialog, "labelUpgradeSummary")->text()
             << (action->isEnabled() ? QStringLiteral("offers") : QStringLiteral("offers nothing"));
        namedChild<QPushButton>(dialog, "pushButtonClose")->click();
    });
    QTest::mouseClick(child<ClickedLabel>("labelUpdateFirmware"), Qt::LeftButton);
    // After the upgrade the dialog shows 1.30 and its summary, and its button is disabled, so
    // nothing is offered.
    QCOMPARE(seen, QStringList({"1.30", "Upgraded to 1.30.", "offers nothing"}));
    // The page catches up on its own. 1.30 is shown and, as 130 is not newer than 13, the label
    // reads "No Update".
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("label_11")->text(), QStringLiteral("1.30"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(child<ClickedLabel>("labelUpdateFirmware")->text(), QStringLiteral("No Update"), Patience);
}

// A full QApplication is needed, since the page and its dialogs are widgets.
QTEST_MAIN(TestUpdateSettingPage)
#include "tst_updatesettingpage.moc"
