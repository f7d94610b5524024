// Whole upgrade runs of the Bootflash library against the simulated bootloader
// on a pseudo-terminal published as COM7, and over a scripted line put in
// through the library's port factory.
#include "bootflashlib.h"
#include "loaderprotocol.h"
#include "portfolder.h"
#include "runreports.h"
#include "scriptedloaderport.h"
#include "simulatedmodule.h"
#include "testfirmware.h"
#include "trafficrecord.h"

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include <sys/stat.h>

namespace P = LoaderProtocol;
using Fault = BootloaderResponder::Fault;
using RunReports::Codes;
using RunReports::blocksOf;

namespace {

constexpr int SimPort = 7;
// Upper bound that every QTRY_VERIFY_WITH_TIMEOUT here waits for a run's Exit or for a frame
// count, so even the long factory-port run in upgradeRecord_longRunKeepsItsEndWithinBounds must
// end within it.
constexpr int RunTimeoutMs = 30000;
// Reply time-out that init() gives every command but Connect, long enough that a loaded machine
// rarely turns a slow reply into an extra retry.
constexpr int SlowReplyMs = 500;
// Reply time-out and budget where a fault keeps a command unanswered.
constexpr int FaultReplyMs = 30;
// Per-command budget used by the fault table and the record test: 600 ms against 30 ms reply
// time-outs leaves room for up to twenty unanswered waits before the budget ends the run, enough
// for the "at least 3 frames" rows.
constexpr quint64 FaultBudgetMs = 600;

// Collects a run's reports on the test's thread, with when each arrived.
class ReportCollector : public QObject, public RunReports::ReportList
{
public:
    // The clock starts when the collector is built in init(), so arrivedMs holds times since then
    // and only their differences, taken in msBetween, mean anything.
    ReportCollector() { clock.start(); }

    // An empty list is not finished, and neither is one whose last report is anything but Exit;
    // flash() clears the lists first so an earlier run's Exit cannot end the wait early.
    bool finished() const { return !reports.isEmpty() && reports.last().code == UpgradeCode::Exit; }
    // True if any report so far carries this code, wherever it falls in the run.
    bool has(qint32 code) const { return std::any_of(reports.begin(), reports.end(),
                                                     [code](const UpgradeReport &r) { return r.code == code; }); }
    // ms between the first reports of these codes.
    qint64 msBetween(qint32 first, qint32 second) const
    {
        // event() appends one time per report, so the index of a code's first report is also its
        // index in arrivedMs; a code that never came gives index -1, and QList::value turns that
        // into 0. For example, a first report at 120 ms and a second at 2130 ms give 2010.
        return arrivedMs.value(codes().indexOf(second)) - arrivedMs.value(codes().indexOf(first));
    }

    // One arrival time per report, in ms since the collector was built, kept in the same order as
    // reports and reasons.
    QList<qint64> arrivedMs;

protected:
    // The collector lives on the test's thread, so the events the run posts are handled here,
    // between the polls that QTRY makes; any other event type goes on to QObject.
    bool event(QEvent *event) override
    {
        if (event->type() != UpgradeEvent::EventType)
            return QObject::event(event);
        // The type check above is what allows this downcast to UpgradeEvent.
        const auto *e = static_cast<const UpgradeEvent *>(event);
        // The report fields are copied into the list, while the reason goes to a list of its own
        // at the same index, which is how tests pair reasons.at(i) with reports.at(i).
        reports << UpgradeReport{e->code, e->portNumber, e->expectedVersion, e->deviceVersion,
                                 e->bodySize, e->headWord, e->percent};
        reasons << e->reason;
        arrivedMs << clock.elapsed();
        // Returning true marks the event as handled.
        return true;
    }

private:
    QElapsedTimer clock;
};

// The report codes a record holds, in order, from its "report <code> ..." lines.
Codes reportCodesIn(const TrafficLog &log)
{
    // Only entries that carry no bytes and begin with "report " add a code, in the order they were
    // recorded.
    Codes codes;
    for (const TrafficEntry &entry : log.entries) {
        // The code is the text from position 7 up to the next space: "report 10 TimeoutError: ..."
        // gives mid(7, 2), which is "10", and "report 1 Exit" gives "1".
        if (!entry.carriesBytes() && entry.data.startsWith("report "))
            codes << entry.data.mid(7, entry.data.indexOf(' ', 7) - 7).toInt();
    }
    return codes;
}

// Returns pointers into log.entries in record order; they stay valid only while that log lives
// unchanged, which is why the tests keep the log in a local const.
QList<const TrafficEntry *> entriesOf(const TrafficLog &log, TrafficEntry::Kind kind)
{
    QList<const TrafficEntry *> found;
    for (const TrafficEntry &entry : log.entries) {
        if (entry.kind == kind)
            found << &entry;
    }
    return found;
}

// The reply is built in a stack buffer, and only the length buildReply returns is copied out, so
// bytes past the frame are never read.
QByteArray replyFrame(quint8 status, quint32 value)
{
    quint8 frame[P::ReplySize];
    return QByteArray(reinterpret_cast<const char *>(frame), P::buildReply(frame, status, value));
}

// The reports of a clean run over a body of this size: the port opened, the
// run's own reports, Exit.
Codes successCodes(int bodySize)
{
    // For a 256-byte body this gives 3, then the reports RunReports expects for 256 bytes, then 1.
    return Codes{3} + RunReports::successCodes(bodySize) + Codes{1};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, calls initTestCase once first,
// and calls init and cleanup around every test function, including recvDataProc, which is declared
// ahead of them.
class TestBootflashRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recvDataProc_data();
    void recvDataProc();
    void init();
    void cleanup();

    void successfulRun_reportsInOrder_data();
    void successfulRun_reportsInOrder();
    void badFile_reportsAndSendsNothing_data();
    void badFile_reportsAndSendsNothing();
    void errorStatus_endsRun_data();
    void errorStatus_endsRun();
    void transientFault_retriesThenSucceeds_data();
    void transientFault_retriesThenSucceeds();
    void lateReplies_doNotReachTheNextCommand_data();
    void lateReplies_doNotReachTheNextCommand();
    void moduleFault_endsRunWithinItsBudget_data();
    void moduleFault_endsRunWithinItsBudget();
    void silentAfterConnect_timesOutWithinItsBudget();
    void connectPhaseTimeout_endsUnansweredConnect();
    void otherBootloaderVersion_reportsVersionError();
    void stop_endsRunWithTrue_data();
    void stop_endsRunWithTrue();
    void portCannotOpen_reports4Then1();
    void destroyWhileRunning_stopsAndWaits();
    void secondRun_onSameObject();
    void portFactory_runsOverTheFactoryPort();
    void portFactory_refusedOpen_reportsTheReason();
    void upgradeRecord_keepsExchangesAndReports_data();
    void upgradeRecord_keepsExchangesAndReports();
    void upgradeRecord_holdsOnlyTheLastRun();
    void upgradeRecord_longRunKeepsItsEndWithinBounds();

private:
    void startSimulator(int replyDelayMs = 0);
    void flash(const QByteArray &fileBytes);
    void stopSimulator();
    QString writeFile(const QByteArray &fileBytes);

    // Checked once in initTestCase; portCannotOpen_reports4Then1 relies on COM9 being a name in
    // this folder that leads nowhere.
    PortFolder ports;
    // Holds the firmware files, FIFOs, links and folders of every test; one directory serves all
    // rows, so rows remove what an earlier row left.
    QTemporaryDir workDir;
    std::unique_ptr<SimulatedModule> module;
    // Points into module's responder; it is reset with module in cleanup() and must not be kept
    // past that.
    BootloaderResponder *bootloader = nullptr;
    // Made by createClass in init() and handed back through destroyClass in cleanup();
    // destroyWhileRunning_stopsAndWaits destroys it itself and sets it to nullptr.
    BootflashLib *lib = nullptr;
    std::unique_ptr<ReportCollector> collector;
};

void TestBootflashRun::initTestCase()
{
    QVERIFY(ports.isValid());
    QVERIFY(workDir.isValid());
}

// Everything is rebuilt per test, so faults, frame counts, images and reports never carry over
// from one test function to the next.
void TestBootflashRun::init()
{
    module = std::make_unique<SimulatedModule>(SimulatedModule::Bootloader);
    bootloader = &module->bootloader();
    collector = std::make_unique<ReportCollector>();
    // The library object exists before any setter is called; every test then sets its receiver
    // with init() before start().
    lib = BootflashLib::createClass();
    // Generous reply time-outs keep a loaded machine from turning a slow reply
    // into an extra retry (Connect's 20 ms is fixed, so its counts are lower bounds).
    lib->setCheckTimeout(SlowReplyMs);
    lib->setEraseFlashTimeout(SlowReplyMs);
    lib->setLoadDataTimeout(SlowReplyMs);
    lib->setAppHeadTimeout(SlowReplyMs);
    lib->setGoToAppTimeout(SlowReplyMs);
}

// The test port factory is cleared first so a later test opens the simulator again; the library is
// destroyed before module is reset, so no run is still using a port when its simulator goes away.
void TestBootflashRun::cleanup()
{
    BootflashLib::setPortFactoryForTest({});
    BootflashLib::destroyClass(lib);
    lib = nullptr;
    bootloader = nullptr;
    module.reset();
    collector.reset();
}

// Faults are set on the responder before its thread starts.
void TestBootflashRun::startSimulator(int replyDelayMs)
{
    // replyDelay holds back every reply the simulator sends; lateReplies_doNotReachTheNextCommand
    // sets it above Connect's 20 ms wait.
    OsdSimulator::Options delivery;
    delivery.replyDelay = replyDelayMs;
    // A failing QVERIFY2 here returns from this helper only: the test is marked failed, but the
    // caller goes on to flash, which then times out waiting for Exit.
    QVERIFY2(module->start(SimPort, delivery), qPrintable(module->errorString()));
}

// Stopping joins the simulator's thread, so the responder's image can be read.
void TestBootflashRun::stopSimulator()
{
    module->stop();
}

QString TestBootflashRun::writeFile(const QByteArray &fileBytes)
{
    // Every run writes the same name, overwriting the last file; the record test expects this name
    // in "upgrade on COM7 with firmware.osdf".
    const QString path = workDir.filePath(QStringLiteral("firmware.osdf"));
    // When writing fails the path is empty and the run is started with an empty file name.
    return TestFirmware::write(path, fileBytes) ? path : QString();
}

void TestBootflashRun::flash(const QByteArray &fileBytes)
{
    // Clearing all three lists keeps them aligned by index and keeps a previous run's Exit from
    // satisfying finished() at once, which secondRun_onSameObject and
    // upgradeRecord_holdsOnlyTheLastRun depend on.
    collector->reports.clear();
    collector->reasons.clear();
    collector->arrivedMs.clear();
    lib->init(collector.get());
    lib->start(SimPort, writeFile(fileBytes));
    // Waits on the test thread's event loop until Exit arrives, so every report before it has been
    // delivered by then.
    QTRY_VERIFY_WITH_TIMEOUT(collector->finished(), RunTimeoutMs);
}

void TestBootflashRun::recvDataProc_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("found");

    // A reply with status 4 and value 128; the rows then give recvDataProc the whole frame, no
    // bytes, a negative count and all but its last byte.
    const QByteArray reply = replyFrame(4, 128);
    QTest::newRow("one reply") << reply << int(reply.size()) << true;
    QTest::newRow("count 0") << reply << 0 << false;
    QTest::newRow("negative count") << reply << -1 << false;
    QTest::newRow("one byte short") << reply << int(reply.size()) - 1 << false;
}

void TestBootflashRun::recvDataProc()
{
    QFETCH(QByteArray, input);
    QFETCH(int, count);
    QFETCH(bool, found);
    unsigned char destination[P::ParserDestinationSize] = {};
    // On a find, the 7 bytes written to destination must equal the frame from its fifth byte on, a
    // comparison that can pass only when the reply frame is 4 + 7 = 11 bytes long.
    QCOMPARE(lib->recvDataProc(count, reinterpret_cast<unsigned char *>(input.data()), destination), found);
    if (found)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(destination), 7), input.mid(4));
}

void TestBootflashRun::successfulRun_reportsInOrder_data()
{
    // The rows, with the bodySize and percents columns fetched below, come from RunReports and are
    // shared with its other users.
    RunReports::addSuccessfulRunRows();
}

void TestBootflashRun::successfulRun_reportsInOrder()
{
    QFETCH(int, bodySize);
    QFETCH(QList<int>, percents);

    // The simulator runs with no faults and no reply delay.
    startSimulator();
    const QByteArray body = TestFirmware::body(bodySize);
    flash(TestFirmware::file(body));
    // The run is over once Exit arrives, and stopping joins the simulator's thread before its
    // image and frame counts are read.
    stopSimulator();

    QCOMPARE(collector->codes(), successCodes(bodySize));
    QCOMPARE(collector->percents(), percents);
    QCOMPARE(bootloader->image(), body);
    QCOMPARE(bootloader->headWord(), TestFirmware::HeadWord);
    // An empty body sends no Check frame; any other size sends exactly one.
    QCOMPARE(bootloader->framesReceived(P::Check), bodySize > 0 ? 1 : 0);
    // Every block of the body is sent as one LoadData frame and none is repeated on a clean line.
    QCOMPARE(bootloader->framesReceived(P::LoadData), blocksOf(bodySize));

    QCOMPARE(collector->first(UpgradeCode::PortOpenOk).portNumber, SimPort);
    const UpgradeReport info = collector->first(UpgradeCode::FileInfo);
    QCOMPARE(info.bodySize, bodySize);
    QCOMPARE(quint32(info.headWord), TestFirmware::HeadWord);
    const UpgradeReport version = collector->first(UpgradeCode::VersionOk);
    // Version 11 is both what the run expects and what the simulator reports by default;
    // otherBootloaderVersion_reportsVersionError changes the second.
    QCOMPARE(version.expectedVersion, 11);
    QCOMPARE(version.deviceVersion, 11);
    const UpgradeReport exit = collector->reports.last();
    // The numeric fields of the Exit report are checked together through their sum.
    QCOMPARE(exit.portNumber + exit.bodySize + exit.headWord + exit.percent + exit.deviceVersion, 0);
}

void TestBootflashRun::badFile_reportsAndSendsNothing_data()
{
    QTest::addColumn<int>("fileSize"); // -1: no file at all; -2 a FIFO; -3 a link to a FIFO; -4 a folder
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<QString>("reason");  // the refusal's
    // The refusal text is the file's size followed by this rule, so each row's expected reason
    // starts with its own byte count.
    const QString rule = QStringLiteral(" bytes: a firmware file is a 4-byte head and a body of whole 16-byte units");
    const QString notRegular = QStringLiteral("not a regular file");
    // 24 bytes are a 4-byte head and 20 body bytes, and 20 is not a whole number of 16-byte units,
    // so the file is refused; 0 and 3 bytes are shorter than the head.
    QTest::newRow("4 + 20 bytes") << 24 << Codes{3, 12, 1} << "24" + rule;
    QTest::newRow("0 bytes") << 0 << Codes{3, 12, 1} << "0" + rule;
    QTest::newRow("3 bytes") << 3 << Codes{3, 12, 1} << "3" + rule;
    // strerror gives the system's own wording, so the expected reason matches on any locale the
    // test runs under.
    QTest::newRow("missing file") << -1 << Codes{3, 14, 1}
                                  << "cannot be read: " + QString::fromLocal8Bit(strerror(ENOENT));
    // Opening a FIFO for reading would wait for a writer that never comes.
    QTest::newRow("FIFO refused unopened") << -2 << Codes{3, 12, 1} << notRegular;
    // The link makes sure the file kind is taken from what the link points to, not from the link.
    QTest::newRow("link to a FIFO refused unopened") << -3 << Codes{3, 12, 1} << notRegular;
    QTest::newRow("folder") << -4 << Codes{3, 12, 1} << notRegular;
}

void TestBootflashRun::badFile_reportsAndSendsNothing()
{
    QFETCH(int, fileSize);
    QFETCH(Codes, codes);
    QFETCH(QString, reason);

    startSimulator();
    // The paths below are built for every row, but only the one this row needs is created.
    QString path;
    const QString fifo = workDir.filePath(QStringLiteral("fifo.osdf"));
    const QString link = workDir.filePath(QStringLiteral("link.osdf"));
    const QString folder = workDir.filePath(QStringLiteral("folder.osdf"));
    switch (fileSize) {
    case -1:
        path = workDir.filePath(QStringLiteral("absent.osdf"));
        break;
    case -2:
    case -3:
        // A FIFO or link left by an earlier row would make mkfifo or link fail, since workDir is
        // shared by all rows.
        QFile::remove(fifo);
        // mkfifo returns 0 on success; mode 0600 lets only the test's user open it.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        path = fifo;
        if (fileSize == -3) {
            QFile::remove(link);
            // QFile::link makes a symbolic link on this platform.
            QVERIFY(QFile::link(fifo, link));
            path = link;
        }
        break;
    case -4:
        // mkpath also succeeds when the folder already exists from an earlier row.
        QVERIFY(QDir().mkpath(folder));
        path = folder;
        break;
    default:
        // A valid file with a 32-byte body, cut to fileSize bytes: 24 keeps the head and 20 body
        // bytes, 3 keeps part of the head, and 0 keeps nothing.
        path = writeFile(TestFirmware::file(TestFirmware::body(32)).left(fileSize));
        break;
    }
    // flash() is not used here, because it would write its own file and these rows need their own
    // path.
    lib->init(collector.get());
    lib->start(SimPort, path);
    QTRY_VERIFY_WITH_TIMEOUT(collector->finished(), RunTimeoutMs);
    stopSimulator();

    QCOMPARE(collector->codes(), codes);
    // The refusal is the second report, after the port-opened report at index 0.
    QCOMPARE(collector->reasons.at(1), reason);
    // A refused file ends the run before any frame reaches the module.
    QCOMPARE(bootloader->totalFramesReceived(), 0);
}

void TestBootflashRun::errorStatus_endsRun_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("report");

    // The simulator's names of the commands, as its faults are written ("check=18").
    static const char *const faultNames[] = {"", "connect", "check", "erase", "load", "apphead", "gotoapp"};
    for (const RunReports::ErrorStatusRow &row : RunReports::errorStatusRows()) {
        QTest::newRow(qPrintable(row.name()))
            << QStringLiteral("%1=%2").arg(QLatin1String(faultNames[row.command])).arg(row.status) << row.report;
    }
}

void TestBootflashRun::errorStatus_endsRun()
{
    QFETCH(QString, fault);
    QFETCH(int, report);

    // The fault is set before startSimulator because faults are fixed once the responder's thread
    // runs.
    QVERIFY(bootloader->addFaultFromText(fault));
    startSimulator();
    flash(TestFirmware::file(TestFirmware::body(256)));

    const Codes codes = collector->codes();
    // The run's last two reports must be the row's report and then Exit.
    QCOMPARE(codes.mid(codes.size() - 2), (Codes{report, 1}));
    QVERIFY(!codes.contains(UpgradeCode::GoToAppOk));
}

void TestBootflashRun::transientFault_retriesThenSucceeds_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("frames"); // at least
    QTest::addColumn<Codes>("beforeSuccess"); // reports between 25 and 27

    // A 256-byte body: one frame of each command, two of LoadData.
    QTest::newRow("connect 22 three times") << "connect=22*3" << int(P::Connect) << 4 << Codes{};
    QTest::newRow("connect silent twice") << "connect=noreply*2" << int(P::Connect) << 3 << Codes{};
    QTest::newRow("connect damaged twice") << "connect=damaged*2" << int(P::Connect) << 3 << Codes{};
    QTest::newRow("stray byte before the connect reply") << "connect=stray" << int(P::Connect) << 2 << Codes{};
    QTest::newRow("stray byte before the check reply") << "check=stray" << int(P::Check) << 2 << Codes{};
    // A silent erase is still erasing: its frame goes again only after a damaged reply.
    QTest::newRow("erase reply damaged") << "erase=damaged" << int(P::EraseFlash) << 2 << Codes{};
    QTest::newRow("erase 22 once") << "erase=22" << int(P::EraseFlash) << 2 << Codes{};
    QTest::newRow("load value equals offset") << "load=sameoffset" << int(P::LoadData) << 3 << Codes{};
    QTest::newRow("load 22 twice") << "load=22*2" << int(P::LoadData) << 4 << Codes{};
    QTest::newRow("load damaged") << "load=damaged" << int(P::LoadData) << 3 << Codes{};
    QTest::newRow("apphead silent") << "apphead=noreply" << int(P::AppHead) << 2 << Codes{};
    // Each faulted reply to GoToApp adds one report 8, so two of them go in before GoToAppOk.
    QTest::newRow("gotoapp 22 twice reports 8") << "gotoapp=22*2" << int(P::GoToApp) << 3 << Codes{8, 8};
    QTest::newRow("gotoapp damaged reports 9") << "gotoapp=damaged" << int(P::GoToApp) << 2 << Codes{9};
    QTest::newRow("gotoapp silent reports nothing") << "gotoapp=noreply" << int(P::GoToApp) << 2 << Codes{};
}

void TestBootflashRun::transientFault_retriesThenSucceeds()
{
    QFETCH(QString, fault);
    QFETCH(int, command);
    QFETCH(int, frames);
    QFETCH(Codes, beforeSuccess);

    QVERIFY(bootloader->addFaultFromText(fault));
    startSimulator();
    const QByteArray body = TestFirmware::body(256);
    flash(TestFirmware::file(body));
    stopSimulator();

    Codes expected = successCodes(body.size());
    // Every inserted code goes in at this same index: with beforeSuccess {8, 8}, the list becomes
    // ... 8, 8, GoToAppOk ....
    const qsizetype success = expected.indexOf(UpgradeCode::GoToAppOk);
    for (int code : beforeSuccess)
        expected.insert(success, code);
    QCOMPARE(collector->codes(), expected);
    // A lower bound on the frames only, and on failure the real count is printed.
    QVERIFY2(bootloader->framesReceived(quint8(command)) >= frames,
             qPrintable(QString::number(bootloader->framesReceived(quint8(command)))));
    // The retries must still leave the module holding the whole body.
    QCOMPARE(bootloader->image(), body);
}

void TestBootflashRun::lateReplies_doNotReachTheNextCommand_data()
{
    QTest::addColumn<int>("replyDelayMs");
    // Connect waits 20 ms: its first reply lands in the second or third
    // attempt, and the answers to the repeats follow.
    QTest::newRow("one repeat answered late") << 30;
    QTest::newRow("two repeats answered late") << 50;
}

void TestBootflashRun::lateReplies_doNotReachTheNextCommand()
{
    QFETCH(int, replyDelayMs);
    // The delay holds back every reply, not only Connect's.
    startSimulator(replyDelayMs);
    const QByteArray body = TestFirmware::body(256);
    flash(TestFirmware::file(body));
    stopSimulator();

    // No extra reports and an intact image show that each late Connect reply was not taken as the
    // answer to a later command.
    QCOMPARE(collector->codes(), successCodes(body.size()));
    QCOMPARE(bootloader->image(), body);
}

void TestBootflashRun::moduleFault_endsRunWithinItsBudget_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("command");
    QTest::addColumn<Codes>("ending");  // the last reports of the run, retry reports left out
    QTest::addColumn<int>("frames");    // of the command: exactly when positive, at least its negation otherwise
    QTest::addColumn<int>("retryReport");  // sent per unusable reply; 0 for none

    // Negative counts are lower bounds: -3 asks for at least three frames of the command.
    const int many = -3;
    const auto rows = {
        std::make_tuple("silent after Connect", "check=noreply*all", P::Check, Codes{29, 10, 1}, many, 0),
        // Still erasing as far as the run can tell: never sent twice.
        std::make_tuple("EraseFlash never answered", "erase=noreply*all", P::EraseFlash, Codes{16, 10, 1}, 1, 0),
        std::make_tuple("EraseFlash frame always damaged", "erase=22*all", P::EraseFlash, Codes{16, 10, 1}, many, 0),
        std::make_tuple("LoadData never answered", "load=noreply*all", P::LoadData, Codes{21, 10, 1}, many, 0),
        std::make_tuple("LoadData reply always bad CRC", "load=damaged*all", P::LoadData, Codes{21, 10, 1}, many, 0),
        std::make_tuple("LoadData never moves on", "load=sameoffset*all", P::LoadData, Codes{21, 10, 1}, many, 0),
        std::make_tuple("Check reply always shifted", "check=stray*all", P::Check, Codes{29, 10, 1}, many, 0),
        std::make_tuple("AppHead never answered", "apphead=noreply*all", P::AppHead, Codes{22, 10, 1}, many, 0),
        std::make_tuple("GoToApp never answered", "gotoapp=noreply*all", P::GoToApp, Codes{25, 10, 1}, many, 0),
        std::make_tuple("GoToApp reply always bad CRC", "gotoapp=damaged*all", P::GoToApp, Codes{25, 10, 1}, many, 9),
        std::make_tuple("GoToApp frame always damaged", "gotoapp=22*all", P::GoToApp, Codes{25, 10, 1}, many, 8),
        // A port that fails ends the run at once, even while Connect is still repeated.
        std::make_tuple("port gone at Connect", "connect=vanish", P::Connect, Codes{5, 33, 1}, 1, 0),
        std::make_tuple("port gone mid-load", "load=vanish", P::LoadData, Codes{21, 33, 1}, 1, 0),
        std::make_tuple("port gone at GoToApp", "gotoapp=vanish", P::GoToApp, Codes{25, 33, 1}, 1, 0),
    };
    // Each tuple is unpacked by structured binding, and the command enum becomes an int for the
    // int column.
    for (const auto &[name, fault, command, ending, frames, retryReport] : rows)
        QTest::newRow(name) << QString::fromLatin1(fault) << int(command) << ending << frames << retryReport;
}

void TestBootflashRun::moduleFault_endsRunWithinItsBudget()
{
    QFETCH(QString, fault);
    QFETCH(int, command);
    QFETCH(Codes, ending);
    QFETCH(int, frames);
    QFETCH(int, retryReport);

    QVERIFY(bootloader->addFaultFromText(fault));
    // Every command but Connect gets a 30 ms reply wait, so faulted commands use up their budget
    // quickly.
    lib->setCheckTimeout(FaultReplyMs);
    lib->setEraseFlashTimeout(FaultReplyMs);
    lib->setLoadDataTimeout(FaultReplyMs);
    lib->setAppHeadTimeout(FaultReplyMs);
    lib->setGoToAppTimeout(FaultReplyMs);
    // Short budgets keep the table quick; silentAfterConnect_timesOutWithinItsBudget takes the real ones.
    LoaderProtocol::Budgets budgets;
    // The chained assignment gives each of the five budgets the same 600 ms.
    budgets.checkMs = budgets.eraseBaseMs = budgets.loadDataMs = budgets.appHeadMs = budgets.goToAppMs = FaultBudgetMs;
    budgets.erasePerKiBMs = 0;
    lib->setBudgets(budgets);
    startSimulator();
    flash(TestFirmware::file(TestFirmware::body(512)));
    stopSimulator();

    // Counted only after stopSimulator has joined the simulator's thread.
    const int sent = bootloader->framesReceived(quint8(command));
    if (frames > 0)
        QCOMPARE(sent, frames);
    else
        QVERIFY2(sent >= -frames, qPrintable(QString::number(sent)));
    Codes codes = collector->codes();
    // Taken before retry codes are removed below, while the index into codes still matches the
    // index into reasons: codes.size() - 2 is the report just before Exit.
    const QString reason = collector->reasons.at(codes.size() - 2);
    QVERIFY2(!reason.isEmpty(), "the ending report says why");
    // Only the port-failure ending is checked for the port number it names.
    if (codes.at(codes.size() - 2) == UpgradeCode::PortError)
        QCOMPARE(collector->reports.at(codes.size() - 2).portNumber, SimPort);
    // A reply that comes late on a loaded machine is no retry report, so their
    // number is bounded, not exact.
    if (retryReport) {
        // removeAll returns how many retry reports there were and leaves codes free of them, so
        // the ending can be compared at the tail.
        const qsizetype retries = codes.removeAll(retryReport);
        // At least one retry report, and no more than the frames the module heard, since each one
        // answers a sent frame.
        QVERIFY2(retries >= 1 && retries <= sent, qPrintable(QString::number(retries)));
    }
    QCOMPARE(codes.mid(codes.size() - ending.size()), ending);
}

// With the real budget: the module answers Connect and then nothing more.
void TestBootflashRun::silentAfterConnect_timesOutWithinItsBudget()
{
    QVERIFY(bootloader->addFaultFromText(QStringLiteral("check=noreply*all")));
    // The check time-out is short, but no budgets are set here, so the run keeps its real Check
    // budget.
    lib->setCheckTimeout(50);
    startSimulator();
    flash(TestFirmware::file(TestFirmware::body(512)));
    stopSimulator();

    // The reason at index 6 belongs to code 10, the seventh report: 3, 13, 15, 5, 6 and 29 come
    // before it at indexes 0 to 5.
    QCOMPARE(collector->codes(), (Codes{3, 13, 15, 5, 6, 29, 10, 1}));
    QCOMPARE(collector->reasons.at(6), QStringLiteral("Check: no usable reply within %1 ms").arg(LoaderProtocol::CheckBudgetMs));
    // Both times come from event(), so any delay in delivering reports is in both of them.
    const qint64 spent = collector->msBetween(UpgradeCode::CheckStart, UpgradeCode::TimeoutError);
    // Reports reach this thread a little late each, so the lower bound is loose.
    QVERIFY2(spent > qint64(LoaderProtocol::CheckBudgetMs) / 2 && spent <= qint64(LoaderProtocol::CheckBudgetMs) + 1000,
             qPrintable(QString::number(spent)));
}

// Connect is repeated while the module is powered up, but no longer than asked.
void TestBootflashRun::connectPhaseTimeout_endsUnansweredConnect()
{
    bootloader->addFault(P::Connect, Fault::NoReply, -1);
    // Connect is repeated for 300 ms at most, and then the run ends with 10 and Exit.
    lib->setConnectPhaseTimeout(300);
    startSimulator();
    flash(TestFirmware::file(TestFirmware::body(256)));
    stopSimulator();

    QCOMPARE(collector->codes(), (Codes{3, 13, 15, 5, 10, 1}));
    // More than one Connect frame shows the repeating really happened before the phase ended.
    QVERIFY(bootloader->framesReceived(P::Connect) > 1);
}

void TestBootflashRun::otherBootloaderVersion_reportsVersionError()
{
    // The module reports 10 while the run expects 11, so the run stops after the version report.
    bootloader->setVersion(10);
    startSimulator();
    flash(TestFirmware::file(TestFirmware::body(256)));

    QCOMPARE(collector->codes(), (Codes{3, 13, 15, 5, 7, 1}));
    const UpgradeReport version = collector->first(UpgradeCode::VersionError);
    QCOMPARE(version.expectedVersion, 11);
    QCOMPARE(version.deviceVersion, 10);
}

void TestBootflashRun::stop_endsRunWithTrue_data()
{
    QTest::addColumn<bool>("waitForRetries");
    QTest::newRow("while Connect is retried") << true;
    QTest::newRow("right after the start") << false;
}

// The module stays silent; only a stop ends the run.
void TestBootflashRun::stop_endsRunWithTrue()
{
    QFETCH(bool, waitForRetries);

    bootloader->addFault(P::Connect, Fault::NoReply, -1);
    startSimulator();
    lib->init(collector.get());
    // The fields are set by hand and threadFlashLoaderProc is called on this test's own thread, so
    // its return value can be checked, which start() does not give back.
    lib->portNumber = SimPort;
    lib->fileName = writeFile(TestFirmware::file(TestFirmware::body(256)));
    // -1 means the worker has not returned yet; the value is atomic because the worker writes it
    // and the test thread polls it.
    std::atomic<int> result{-1};
    std::thread worker([this, &result] { result = BootflashLib::threadFlashLoaderProc(lib) ? 1 : 0; });
    // The guard stops and joins the worker even when a QTRY fails and returns early; a std::thread
    // destroyed while still joinable would call std::terminate.
    const auto joinWorker = qScopeGuard([this, &worker] {
        lib->stop();
        worker.join();
    });
    if (waitForRetries)
        QTRY_VERIFY_WITH_TIMEOUT(bootloader->framesReceived(P::Connect) >= 3, RunTimeoutMs);
    lib->stop();

    QTRY_VERIFY_WITH_TIMEOUT(result.load() >= 0, RunTimeoutMs);
    // A stopped run returns true from threadFlashLoaderProc.
    QCOMPARE(result.load(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(collector->finished(), RunTimeoutMs);
    // The run ends with Exit alone, without the timeout report of a run that gives up by itself.
    QCOMPARE(collector->codes(), (Codes{3, 13, 15, 5, 1}));
}

void TestBootflashRun::portCannotOpen_reports4Then1()
{
    lib->init(collector.get());
    // No simulator is published as COM9, so opening the port fails.
    lib->start(9, writeFile(TestFirmware::file(TestFirmware::body(16))));
    QTRY_VERIFY_WITH_TIMEOUT(collector->finished(), RunTimeoutMs);

    QCOMPARE(collector->codes(), (Codes{4, 1}));
    QCOMPARE(collector->reports.first().portNumber, 9);
    // The system's reason: COM9 is a name in the port folder that leads nowhere.
    QCOMPARE(collector->reasons.first(), QString::fromLocal8Bit(strerror(ENOENT)));
}

void TestBootflashRun::destroyWhileRunning_stopsAndWaits()
{
    bootloader->addFault(P::Connect, Fault::NoReply, -1);
    startSimulator();
    lib->init(collector.get());
    lib->start(SimPort, writeFile(TestFirmware::file(TestFirmware::body(256))));
    // Two Connect frames show the run is well under way before the object is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(bootloader->framesReceived(P::Connect) >= 2, RunTimeoutMs);

    // destroyClass must stop the run and wait for it, so the receiver still gets the Exit report
    // afterwards.
    BootflashLib::destroyClass(lib);
    lib = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(collector->finished(), RunTimeoutMs);
    QCOMPARE(collector->codes(), (Codes{3, 13, 15, 5, 1}));
}

// The second start follows report 1 at once, while the first worker may still be winding down.
void TestBootflashRun::secondRun_onSameObject()
{
    startSimulator();
    const QByteArray first = TestFirmware::body(128);
    flash(TestFirmware::file(first));
    // Between the two runs, flash clears the reports, so each run's codes are compared on their
    // own.
    QCOMPARE(collector->codes(), successCodes(first.size()));

    const QByteArray second = TestFirmware::body(384).right(384);
    flash(TestFirmware::file(second));
    stopSimulator();
    QCOMPARE(collector->codes(), successCodes(second.size()));
    // After both runs the image holds only the second body, with nothing of the first left behind
    // it.
    QCOMPARE(bootloader->image(), second);
}

// The run takes its port from the factory, resets it before the file is read,
// and closes it before report 1.
void TestBootflashRun::portFactory_runsOverTheFactoryPort()
{
    // No simulator is published on port 5, so the whole run can only have gone over the factory's
    // port.
    constexpr int FactoryPort = 5;
    // The factory is called on the run's own thread, so the number it was asked for is stored
    // atomically.
    std::atomic<int> askedFor{-1};
    std::shared_ptr<ScriptedLoaderPort::Wire> wire;
    // The lambda keeps references to locals that outlive the run, since the test waits for Exit
    // before returning; the wire is shared so it can be read after the run has freed its port.
    BootflashLib::setPortFactoryForTest([this, &askedFor, &wire](int number) {
        askedFor = number;
        // The port is given a callback that stops the run.
        auto port = std::make_unique<ScriptedLoaderPort>([this] { lib->stop(); });
        wire = port->wire();
        return port;
    });
    const QByteArray body = TestFirmware::body(256);
    collector->reports.clear();
    lib->init(collector.get());
    lib->start(FactoryPort, writeFile(TestFirmware::file(body)));
    QTRY_VERIFY_WITH_TIMEOUT(collector->finished(), RunTimeoutMs);

    QCOMPARE(askedFor.load(), FactoryPort);
    QCOMPARE(collector->codes(), successCodes(body.size()));
    QCOMPARE(collector->first(UpgradeCode::PortOpenOk).portNumber, FactoryPort);
    // One reset of the wire, and the port closed by the end, as the comment above the test
    // requires.
    QCOMPARE(wire->resets, 1);
    QVERIFY(!wire->open);
    // The body is read back from what the scripted line received.
    QCOMPARE(ScriptedLoaderPort::image(*wire), body);
}

void TestBootflashRun::portFactory_refusedOpen_reportsTheReason()
{
    BootflashLib::setPortFactoryForTest([this](int) {
        auto port = std::make_unique<ScriptedLoaderPort>([this] { lib->stop(); });
        // The text given here comes back unchanged as the reason of the failure report.
        port->refuseOpen(QStringLiteral("Permission denied"));
        return port;
    });
    lib->init(collector.get());
    lib->start(5, writeFile(TestFirmware::file(TestFirmware::body(16))));
    QTRY_VERIFY_WITH_TIMEOUT(collector->finished(), RunTimeoutMs);

    QCOMPARE(collector->codes(), (Codes{4, 1}));
    QCOMPARE(collector->reports.first().portNumber, 5);
    QCOMPARE(collector->reasons.first(), QStringLiteral("Permission denied"));
}

void TestBootflashRun::upgradeRecord_keepsExchangesAndReports_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("timesOut");
    // An empty fault means the run is clean, and no fault is added.
    QTest::newRow("clean run") << QString() << false;
    QTest::newRow("LoadData reply damaged once") << "load=damaged" << false;
    QTest::newRow("silent after Connect") << "check=noreply*all" << true;
}

// Everything the run wrote reaches the module and is in the record, with
// what came back and every report the receiver got, in order.
void TestBootflashRun::upgradeRecord_keepsExchangesAndReports()
{
    QFETCH(QString, fault);
    QFETCH(bool, timesOut);

    using Kind = TrafficEntry::Kind;
    if (!fault.isEmpty())
        QVERIFY(bootloader->addFaultFromText(fault));
    // Only the Check budget is shortened, so the silent row ends quickly; the other budgets stay
    // at their defaults.
    LoaderProtocol::Budgets budgets;
    budgets.checkMs = FaultBudgetMs;
    lib->setBudgets(budgets);
    // The record's start is compared against this with 1 ms of slack.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    startSimulator();
    flash(TestFirmware::file(TestFirmware::body(512)));
    stopSimulator();

    const TrafficLog log = BootflashLib::lastUpgradeRecord();
    QVERIFY(log.started >= before.addMSecs(-1));
    // A short run fits in the record whole, so nothing is dropped.
    QCOMPARE(log.dropped, qint64(0));
    QVERIFY(!log.entries.empty());
    QCOMPARE(log.entries.front().data, QByteArray("upgrade on COM7 with firmware.osdf"));
    // The record holds the same reports as the collector, in the same order.
    QCOMPARE(reportCodesIn(log), collector->codes());
    QCOMPARE(log.entries.back().data, QByteArray("report 1 Exit"));
    // Timestamps never go backwards along the record.
    for (std::size_t i = 1; i < log.entries.size(); ++i)
        QVERIFY(log.entries[i].microseconds >= log.entries[i - 1].microseconds);

    const auto connects = entriesOf(log, Kind::Connect);
    const auto disconnects = entriesOf(log, Kind::Disconnect);
    QCOMPARE(connects.size(), 1);
    QCOMPARE(connects.first()->data, QByteArray("COM7"));
    QCOMPARE(disconnects.size(), 1);
    // The addresses are compared within log.entries, so Disconnect must come before the final
    // entry, the Exit report.
    QVERIFY(disconnects.first() < &log.entries.back());

    // Every frame written is the one the module heard, the first a Connect.
    const auto sent = entriesOf(log, Kind::Sent);
    // The module heard exactly as many frames as the record says were written.
    QCOMPARE(int(sent.size()), bootloader->totalFramesReceived());
    const QByteArray &first = sent.first()->data;
    QVERIFY(first.size() > 4);
    // The first frame starts with the sync byte, and its fifth byte is the Connect command.
    QCOMPARE(quint8(first[0]), quint8(P::Sync0));
    QCOMPARE(quint8(first[4]), quint8(P::Connect));
    QByteArray received;
    for (const TrafficEntry *entry : entriesOf(log, Kind::Received))
        received += entry->data;
    unsigned char destination[P::ParserDestinationSize] = {};
    QVERIFY(P::parseReplies(reinterpret_cast<const quint8 *>(received.constData()), int(received.size()), destination));

    const auto timeouts = entriesOf(log, Kind::Timeout);
    // Exactly one Timeout entry, and only in the row where Check is never answered.
    QCOMPARE(timeouts.size(), timesOut ? 1 : 0);
    if (timesOut)
        QVERIFY2(timeouts.first()->data.startsWith("report 10 TimeoutError: Check: no usable reply"),
                 timeouts.first()->data.constData());
}

// A run starts its record afresh: nothing of the run before is left in it.
void TestBootflashRun::upgradeRecord_holdsOnlyTheLastRun()
{
    startSimulator();
    // The first run is a clean one with a 2048-byte body; the second one stops early on the
    // version mismatch.
    flash(TestFirmware::file(TestFirmware::body(2048)));
    const QDateTime between = QDateTime::currentDateTimeUtc();
    bootloader->setVersion(10);
    flash(TestFirmware::file(TestFirmware::body(256)));
    stopSimulator();

    const TrafficLog log = BootflashLib::lastUpgradeRecord();
    // The record's start time belongs to the second run.
    QVERIFY(log.started >= between.addMSecs(-1));
    QCOMPARE(reportCodesIn(log), (Codes{3, 13, 15, 5, 7, 1}));
    // Only the few frames of the short second run fit under this bound.
    QVERIFY(entriesOf(log, TrafficEntry::Kind::Sent).size() < 10);
}

// An upgrade far longer than the record: what it keeps stays within its
// bounds, and it is the end of the run, where a failure shows, that it keeps.
void TestBootflashRun::upgradeRecord_longRunKeepsItsEndWithinBounds()
{
    // A frame, its reply and a progress report each block: past the record's entries.
    constexpr int Blocks = TrafficRecord::MaxEntries / 3 + 1000;
    std::shared_ptr<ScriptedLoaderPort::Wire> wire;
    // The scripted line runs the long upgrade with no simulator behind it; the wire keeps every
    // frame that was sent.
    BootflashLib::setPortFactoryForTest([this, &wire](int) {
        auto port = std::make_unique<ScriptedLoaderPort>([this] { lib->stop(); });
        wire = port->wire();
        return port;
    });
    const QByteArray body = TestFirmware::body(Blocks * P::MaxBlock);
    flash(TestFirmware::file(body));
    QCOMPARE(collector->codes(), successCodes(body.size()));

    const TrafficLog log = BootflashLib::lastUpgradeRecord();
    // Entries were dropped, yet the count and the total bytes kept both stay within the record's
    // limits.
    QVERIFY(log.dropped > 0);
    QVERIFY(qsizetype(log.entries.size()) <= TrafficRecord::MaxEntries);
    qsizetype kept = 0;
    for (const TrafficEntry &entry : log.entries)
        kept += entry.data.size();
    QVERIFY(kept <= TrafficRecord::MaxStoredBytes);
    // The opening "upgrade on" line was among the entries dropped, while the end of the run was
    // kept.
    QVERIFY(!log.entries.front().data.startsWith("upgrade on"));
    QCOMPARE(log.entries.back().data, QByteArray("report 1 Exit"));
    const auto sent = entriesOf(log, TrafficEntry::Kind::Sent);
    // The last frame in the record is the last frame that went out on the wire.
    QCOMPARE(sent.last()->data, wire->frames.last());
}

// QTEST_MAIN provides main(), with the application object and the event loop that QTRY polls; the
// moc file is included because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestBootflashRun)
#include "tst_bootflashrun.moc"
