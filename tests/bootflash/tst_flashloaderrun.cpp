// The upgrade run over a scripted line and a firmware buffer: every answer a
// command can get, with no device, no pseudo-terminal and no waiting.
#include "flashloaderrun.h"
#include "loaderprotocol.h"
#include "runreports.h"
#include "scriptedloaderport.h"
#include "testfirmware.h"

#include <QBuffer>
#include <QtTest>

#include <limits>

namespace P = LoaderProtocol;
using Answer = ScriptedLoaderPort::Answer;
using Rule = ScriptedLoaderPort::Rule;
using Script = QList<Rule>;
using RunReports::Codes;
using RunReports::blocksOf;
using RunReports::commandName;
using RunReports::successCodes;
using Outcome = FlashLoaderRun::Outcome;

namespace {

// Given as a rule's count in the rows that script an answer "every time", in place of a number of
// frames.
constexpr int Always = ScriptedLoaderPort::Always;
// Body size for most rows; it makes two LoadData blocks, as the reads expected in
// replyTimeouts_eachCommandWaitsItsOwn and the seven frames of the GoToApp stop row show.
constexpr int BodySize = 256;

// The six commands in the order a clean run sends them; the data functions loop over this list to
// build one row per command.
const quint8 Commands[] = {P::Connect, P::Check, P::EraseFlash, P::LoadData, P::AppHead, P::GoToApp};

// The reports of a clean run over the 256-byte body before the command's first frame.
Codes reportsBefore(quint8 command)
{
    // Indexed by the command byte itself (Connect 1, Check 2, EraseFlash 3, AppHead 5 and GoToApp
    // 6 in the payloads checked by successfulRun_sendsEveryCommandInOrder), so each entry is the
    // last report a clean run gives before that command goes out; entry 0 only pads the table.
    static const qint32 lastBefore[] = {0, UpgradeCode::FileReady, UpgradeCode::CheckStart, UpgradeCode::EraseStart,
                                        UpgradeCode::LoadStart, UpgradeCode::LoadDone, UpgradeCode::AppHeadOk};
    const Codes all = successCodes(BodySize);
    // Keeps the clean-run codes up to and including that report; a code missing from the list
    // would make indexOf give -1 and so an empty list.
    return all.mid(0, all.indexOf(lastBefore[command]) + 1);
}

// A clean run over the 256-byte body with extra reports where GoToApp is repeated.
Codes successWithRetryReports(const Codes &retryReports)
{
    Codes codes = successCodes(BodySize);
    const qsizetype success = codes.indexOf(UpgradeCode::GoToAppOk);
    // Each insert goes at the same index, just ahead of GoToAppOk, pushing it one place on; the
    // callers pass identical codes, so their order among themselves cannot matter.
    for (int code : retryReports)
        codes.insert(success, code);
    return codes;
}

// Encodes a reply with the protocol's own builder, so the scripted answers and the readStatus rows
// share the module's framing; buildReply returns how many of the ReplySize bytes it filled.
QByteArray reply(quint8 status, quint32 value)
{
    quint8 frame[P::ReplySize];
    return QByteArray(reinterpret_cast<const char *>(frame), P::buildReply(frame, status, value));
}

// The limits every run uses unless a test first changes a field of them, as
// connectPhaseTimeout_endsUnansweredConnect does.
FlashLoaderRun::Limits testLimits()
{
    return FlashLoaderRun::Limits();
}

// The budget and reply time-out of a command under the default limits, for a body of this size.
std::pair<quint64, quint64> budgetOf(quint8 command, int bodySize = BodySize)
{
    const FlashLoaderRun::Limits limits;
    // Connect has no case: it is bounded by the connect-phase time-out, the callers skip it, and
    // it falls through to {0, 0}.
    switch (command) {
    case P::Check: return {limits.budgets.checkMs, limits.checkTimeout};
    // The erase budget grows with the body size; the eraseFlash rows put it for 128 KiB between 20
    // s, which passes, and 23 s, which fails.
    case P::EraseFlash: return {limits.budgets.eraseMs(quint32(bodySize)), limits.eraseFlashTimeout};
    case P::LoadData: return {limits.budgets.loadDataMs, limits.loadDataTimeout};
    case P::AppHead: return {limits.budgets.appHeadMs, limits.appHeadTimeout};
    case P::GoToApp: return {limits.budgets.goToAppMs, limits.goToAppTimeout};
    }
    return {0, 0};
}

// One run's results: the ReportList base holds reports and reasons in the order the run gave them,
// and the wire keeps the frames sent and the reads taken.
struct RunResult : RunReports::ReportList
{
    Outcome outcome = Outcome::Failed;
    std::shared_ptr<ScriptedLoaderPort::Wire> wire;
    QList<qint64> timesMs;  ///< on the line's clock, one per report

    // Counts the frames sent with this command byte, retries included.
    int framesOf(quint8 command) const { return int(ScriptedLoaderPort::payloadsOf(*wire, command).size()); }
    // Line time from the report before the command's first frame to the run's last report.
    qint64 lastCommandMs(quint8 command) const
    {
        // Index of the last report before the command's first frame; it assumes the run gave every
        // report that reportsBefore lists, or at() would be out of range.
        const qsizetype before = reportsBefore(command).size() - 1;
        return timesMs.last() - timesMs.at(before);
    }
};

RunResult runOver(const QByteArray &fileBytes, const Script &script,
                  const FlashLoaderRun::Limits &limits = testLimits(), bool stopFirst = false)
{
    // Shared by the run and the port, whose callback sets it when the script calls for a stop;
    // stopFirst sets it before any frame is sent.
    std::atomic<bool> stopRequested{stopFirst};
    ScriptedLoaderPort port([&stopRequested] { stopRequested = true; }, script);
    port.open();
    // The firmware comes from memory, opened read-only, so any byte count, even ones that break
    // the file rule, can be fed to the run.
    QBuffer firmware;
    firmware.setData(fileBytes);
    firmware.open(QIODevice::ReadOnly);
    UpgradeReport record;
    RunResult result;
    // The run and the report callback share the port's clock, so times are on the scripted line
    // and no test waits for real time to pass.
    const std::function<qint64()> clock = port.clock();
    FlashLoaderRun run(port, firmware, record, limits, stopRequested,
                       [&result, &clock](const UpgradeReport &report, const QString &reason) {
                           // Report, reason and time are appended together, which keeps the three
                           // lists aligned index for index.
                           result.reports << report;
                           result.reasons << reason;
                           result.timesMs << clock();
                       },
                       clock);
    result.outcome = run.run();
    // The wire is shared, so its frames and reads stay readable after the port goes out of scope.
    result.wire = port.wire();
    return result;
}

RunResult runOver256(const Script &script, const FlashLoaderRun::Limits &limits = testLimits())
{
    return runOver(TestFirmware::file(TestFirmware::body(BodySize)), script, limits);
}

// Human text for each scripted answer, used only in row names; answers not listed give an empty
// string.
const char *answerName(Answer answer)
{
    switch (answer) {
    case Answer::Status: return "frame damaged (22)";
    case Answer::DamagedReply: return "reply with a bad CRC";
    case Answer::StrayByte: return "stray byte ahead of the reply";
    case Answer::Truncated: return "10 bytes of the reply";
    case Answer::Silence: return "silence";
    case Answer::Late: return "reply late";
    case Answer::SameOffset: return "value not past the offset";
    default: return "";
    }
}

// What GoToApp reports for each unusable answer before it retries.
int goToAppRetryReport(Answer answer)
{
    // Only GoToApp rows use these reports; the Status answers that reach this carry status 22 and
    // give SendCheckError.
    if (answer == Answer::Status)
        return UpgradeCode::SendCheckError;
    // A reply with a bad CRC or one misaligned by a stray byte gives RecvCheckError.
    if (answer == Answer::DamagedReply || answer == Answer::StrayByte)
        return UpgradeCode::RecvCheckError;
    // Truncated, silent and late answers give no report, and callers treat 0 as nothing to add or
    // remove.
    return 0;
}

} // namespace

// Lets a Script be a column of the data-driven tests.
Q_DECLARE_METATYPE(Script)

class TestFlashLoaderRun : public QObject
{
    Q_OBJECT

private slots:
    void readStatus_data();
    void readStatus();
    void sendFrame_longestPayload();

    void successfulRun_sendsEveryCommandInOrder_data();
    void successfulRun_sendsEveryCommandInOrder();
    void badFirmwareSize_reportsAndSendsNothing_data();
    void badFirmwareSize_reportsAndSendsNothing();
    void errorStatus_endsRunWithItsReport_data();
    void errorStatus_endsRunWithItsReport();
    void otherBootloaderVersion_reportsVersionError();
    void unusableAnswer_resendsTheSameFrame_data();
    void unusableAnswer_resendsTheSameFrame();
    void unusableAnswers_endRunWhenTheBudgetIsSpent_data();
    void unusableAnswers_endRunWhenTheBudgetIsSpent();
    void budget_startsAgainForEachCommandAndBlock_data();
    void budget_startsAgainForEachCommandAndBlock();
    void lateAnswerToThePreviousCommand_isSkipped_data();
    void lateAnswerToThePreviousCommand_isSkipped();
    void eraseFlash_sentOnceAndAwaitedForItsBudget_data();
    void eraseFlash_sentOnceAndAwaitedForItsBudget();
    void connectPhaseTimeout_endsUnansweredConnect();
    void lineFailure_endsRunWithPortError_data();
    void lineFailure_endsRunWithPortError();
    void stop_endsRunAtTheNextAttempt_data();
    void stop_endsRunAtTheNextAttempt();
    void replyTimeouts_eachCommandWaitsItsOwn();
    void lateReplies_drainedWithinTwiceTheTimeout_data();
    void lateReplies_drainedWithinTwiceTheTimeout();
};

void TestFlashLoaderRun::readStatus_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<int>("status");
    QTest::addColumn<uint>("value");

    // Each row is delivered to readStatus as raw bytes; status and value give what it returns and
    // what it leaves in got.
    const QByteArray valid = reply(4, 128);
    QByteArray damaged = valid;
    // Byte 10 is the last of the 11-byte reply, a CRC byte; flipping bits there makes the CRC
    // check fail.
    damaged[10] = char(damaged.at(10) ^ 0x5A);
    QTest::newRow("valid reply") << valid << true << 4 << 128u;
    // The read takes 11 bytes from the stray zero on, so the reply is misaligned and gives the
    // same 23 as a bad CRC, leaving got at 7.
    QTest::newRow("stray byte ahead: 10 of 11 bytes") << QByteArray(1, '\0') + valid << true << 23 << 7u;
    QTest::newRow("damaged reply") << damaged << true << 23 << 7u;
    // A short read gives 26, the same status as a closed port, rather than the 23 given for bytes
    // that arrive but do not form a reply.
    QTest::newRow("fewer than 11 bytes") << valid.left(10) << true << 26 << 7u;
    // A frame with one payload byte and a good CRC is no reply: its "value" would be stale bytes.
    quint8 shortFrame[P::MaxFrameSize];
    const quint8 statusOnly = 4;
    // buildFrame returns the frame's length; zero padding brings the input to ReplySize, so the
    // read is complete and only the frame's content can reject it.
    const int shortSize = P::buildFrame(shortFrame, &statusOnly, 1);
    QTest::newRow("short frame with good CRC")
        << QByteArray(reinterpret_cast<const char *>(shortFrame), shortSize) + QByteArray(P::ReplySize - shortSize, '\0')
        << true << 23 << 7u;
    // The port is never opened, so nothing is read even though the bytes were delivered.
    QTest::newRow("port closed") << valid << false << 26 << 7u;
}

// The value is stored only when a valid reply came; 7 stands for "untouched".
void TestFlashLoaderRun::readStatus()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, portOpen);
    QFETCH(int, status);
    QFETCH(uint, value);
    // No stop callback is needed here: readStatus gets its own cancel flag.
    ScriptedLoaderPort port([] {});
    if (portOpen)
        port.open();
    // The bytes are queued before the read, so they are there as soon as readStatus starts.
    port.deliver(input);
    const std::atomic<bool> cancel{false};
    quint32 got = 7;
    QCOMPARE(int(FlashLoaderRun::readStatus(port, 50, &got, cancel)), status);
    QCOMPARE(got, value);
}

void TestFlashLoaderRun::sendFrame_longestPayload()
{
    ScriptedLoaderPort port([] {});
    port.open();
    const std::atomic<bool> cancel{false};
    // 255 is the largest length one byte can carry.
    quint8 payload[255];
    for (int i = 0; i < 255; ++i)
        payload[i] = quint8(i);
    FlashLoaderRun::sendFrame(port, payload, 255, cancel);
    const QList<QByteArray> &frames = port.wire()->frames;
    QCOMPARE(frames.size(), 1);
    // 261 = 4 header bytes + 255 payload bytes + 2 CRC bytes, the same payload + 6 that every
    // frame of a clean run is checked against.
    QCOMPARE(frames.first().size(), 261);
    // Two sync bytes, then the length twice: FF FF for 255.
    QCOMPARE(frames.first().left(4), QByteArray::fromHex("EB90FFFF"));
    QCOMPARE(frames.first().mid(4, 255), QByteArray(reinterpret_cast<const char *>(payload), 255));
    // The CRC is run over the payload and its own two check bytes, 257 bytes from offset 4, and
    // must come to zero for the frame to count as right.
    QCOMPARE(P::calculateCrc16(reinterpret_cast<const quint8 *>(frames.first().constData()) + 4, 257), quint16(0));

    // frames refers to the wire's own list, so it would show a frame written after the close; its
    // size staying 1 shows none was.
    port.close();
    FlashLoaderRun::sendFrame(port, payload, 1, cancel);
    QCOMPARE(frames.size(), 1);
}

void TestFlashLoaderRun::successfulRun_sendsEveryCommandInOrder_data()
{
    // Rows of body sizes and the progress percents a clean run reports for each.
    RunReports::addSuccessfulRunRows();
}

void TestFlashLoaderRun::successfulRun_sendsEveryCommandInOrder()
{
    QFETCH(int, bodySize);
    QFETCH(QList<int>, percents);

    const QByteArray body = TestFirmware::body(bodySize);
    const QByteArray file = TestFirmware::file(body);
    // With an empty script every command is answered in a way the run accepts, and it must end
    // Upgraded.
    const RunResult result = runOver(file, {});

    QCOMPARE(result.outcome, Outcome::Upgraded);
    QCOMPARE(result.codes(), successCodes(bodySize));
    QCOMPARE(result.percents(), percents);
    QVERIFY(std::all_of(result.reasons.begin(), result.reasons.end(), [](const QString &r) { return r.isEmpty(); }));
    const UpgradeReport info = result.first(UpgradeCode::FileInfo);
    QCOMPARE(info.bodySize, bodySize);
    QCOMPARE(quint32(info.headWord), TestFirmware::HeadWord);
    const UpgradeReport version = result.first(UpgradeCode::VersionOk);
    QCOMPARE(version.expectedVersion, 11);
    QCOMPARE(version.deviceVersion, 11);

    // Each command once, LoadData once a block, in this order.
    QList<int> commands;
    // Each frame must repeat its length byte, be that length plus 6 bytes long and carry a CRC
    // that comes to zero over payload and check bytes; byte 4, the first payload byte, is the
    // command.
    for (const QByteArray &frame : result.wire->frames) {
        QCOMPARE(quint8(frame.at(2)), quint8(frame.at(3)));
        QCOMPARE(int(frame.size()), quint8(frame.at(2)) + 6);
        QCOMPARE(P::calculateCrc16(reinterpret_cast<const quint8 *>(frame.constData()) + 4, uint(frame.size() - 4)),
                 quint16(0));
        commands << quint8(frame.at(4));
    }
    QList<int> expectedCommands{P::Connect};
    // An empty body sends no Check frame.
    if (bodySize > 0)
        expectedCommands << P::Check;
    expectedCommands << P::EraseFlash;
    for (int block = 0; block < blocksOf(bodySize); ++block)
        expectedCommands << P::LoadData;
    expectedCommands << P::AppHead << P::GoToApp;
    QCOMPARE(commands, expectedCommands);

    const auto payload = [&result](quint8 command) { return ScriptedLoaderPort::payloadsOf(*result.wire, command); };
    // Connect carries a fixed 6-byte tag, command byte first, followed by the file's 4-byte head.
    QCOMPARE(payload(P::Connect).first(), QByteArray("\x01@QOR$", 6) + file.left(4));
    if (bodySize > 0)
        QCOMPARE(payload(P::Check).first(), QByteArray::fromHex("0200000000") + body.left(P::MaxBlock));
    QByteArray erase = QByteArray::fromHex("0300000000");
    // EraseFlash carries the body size little-endian in bytes 1 to 4: 256 bytes become 03 00 01 00
    // 00.
    P::writeLittleEndian32(reinterpret_cast<quint8 *>(erase.data()) + 1, quint32(bodySize));
    QCOMPARE(payload(P::EraseFlash).first(), erase);
    QList<quint32> offsets;
    // Each LoadData payload holds its offset little-endian after the command byte; block n must
    // start at n times MaxBlock.
    for (const QByteArray &load : payload(P::LoadData))
        offsets << P::readLittleEndian32(reinterpret_cast<const quint8 *>(load.constData()) + 1);
    for (int block = 0; block < offsets.size(); ++block)
        QCOMPARE(offsets.at(block), quint32(block * P::MaxBlock));
    // The image rebuilt from the LoadData frames must equal the body byte for byte.
    QCOMPARE(ScriptedLoaderPort::image(*result.wire), body);
    // AppHead and GoToApp carry only their command byte, so their whole frames are fixed.
    QCOMPARE(result.wire->frames.at(result.wire->frames.size() - 2), QByteArray::fromHex("EB9001010550A5"));
    QCOMPARE(result.wire->frames.last(), QByteArray::fromHex("EB9001010660C6"));
}

void TestFlashLoaderRun::badFirmwareSize_reportsAndSendsNothing_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("reason");
    const QString rule = QStringLiteral(" bytes: a firmware file is a 4-byte head and a body of whole 16-byte units");
    // 20 and 15 body bytes are not whole 16-byte units; 0 and 3 bytes are shorter than the head.
    QTest::newRow("4 + 20 bytes") << 24 << "24" + rule;
    QTest::newRow("4 + 15 bytes") << 19 << "19" + rule;
    QTest::newRow("0 bytes") << 0 << "0" + rule;
    QTest::newRow("3 bytes") << 3 << "3" + rule;
}

void TestFlashLoaderRun::badFirmwareSize_reportsAndSendsNothing()
{
    QFETCH(int, fileSize);
    QFETCH(QString, reason);
    // A file with a 32-byte body is cut short, so the head is real where the file is long enough
    // and only the length is wrong.
    const RunResult result = runOver(TestFirmware::file(TestFirmware::body(32)).left(fileSize), {});

    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.codes(), (Codes{UpgradeCode::FileError}));
    QCOMPARE(result.reasons, QStringList{reason});
    QVERIFY(result.wire->frames.isEmpty());
}

void TestFlashLoaderRun::errorStatus_endsRunWithItsReport_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("command");
    QTest::addColumn<Codes>("codes");

    // One row per error status: the command's first answer carries that status, and the run must
    // stop with the row's report right after the clean reports before that command.
    for (const RunReports::ErrorStatusRow &row : RunReports::errorStatusRows()) {
        QTest::newRow(qPrintable(row.name())) << Script{{row.command, Answer::Status, 1, row.status, 0}}
                                              << int(row.command) << reportsBefore(row.command) + Codes{row.report};
    }
    // The first block is accepted, so its progress report 11 comes before 24; this row checks a
    // failure on a block other than the first.
    QTest::newRow("LoadData answers 21 for the second block: report 24 after the first block's progress")
        << Script{{P::LoadData, Answer::Accept}, {P::LoadData, Answer::Status, 1, 21, 0}} << int(P::LoadData)
        << reportsBefore(P::LoadData) + Codes{11, 24};
}

void TestFlashLoaderRun::errorStatus_endsRunWithItsReport()
{
    QFETCH(Script, script);
    QFETCH(int, command);
    QFETCH(Codes, codes);

    const RunResult result = runOver256(script);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.codes(), codes);
    // An error status gives its report with no reason text.
    QCOMPARE(result.reasons.last(), QString());
    // Nothing is sent after the failing answer.
    QCOMPARE(quint8(result.wire->frames.last().at(4)), quint8(command));
}

void TestFlashLoaderRun::otherBootloaderVersion_reportsVersionError()
{
    // Connect is answered ConnectOk, but with version 10 where 11 is expected.
    const RunResult result = runOver256({{P::Connect, Answer::Status, 1, P::ConnectOk, 10}});

    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.codes(), (Codes{13, 15, 5, 7}));
    QCOMPARE(result.reports.last().expectedVersion, 11);
    QCOMPARE(result.reports.last().deviceVersion, 10);
    // Connect is sent once and no other command follows it.
    QCOMPARE(result.wire->frames.size(), 1);
}

void TestFlashLoaderRun::unusableAnswer_resendsTheSameFrame_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("frames");
    QTest::addColumn<Codes>("codes");

    // Late is included here but not in the budget test, since a late reply is still taken on a
    // later try.
    const Answer answers[] = {Answer::Status, Answer::DamagedReply, Answer::StrayByte, Answer::Truncated,
                              Answer::Silence, Answer::Late};
    for (const quint8 command : Commands) {
        for (const Answer answer : answers) {
            // A silent erase is still erasing: see eraseFlash_sentOnceAndAwaitedForItsBudget.
            if (command == P::EraseFlash && (answer == Answer::Silence || answer == Answer::Late))
                continue;
            // The first two frames of the command get this answer and the third is accepted;
            // Status answers carry status 22.
            const Rule rule{command, answer, 2, answer == Answer::Status ? quint8(P::FrameDamaged) : quint8(0), 0};
            // The reply to the first of two late frames is taken from the second try.
            int frames = answer == Answer::Late ? 2 : 3;
            // Each further block is sent once, so LoadData adds one frame per block after the
            // first.
            if (command == P::LoadData)
                frames += blocksOf(BodySize) - 1;
            // Only GoToApp reports its retries, one code for each of the two unusable answers; the
            // late rows add none.
            const int retryReport = command == P::GoToApp ? goToAppRetryReport(answer) : 0;
            const Codes retries = retryReport && answer != Answer::Late ? Codes{retryReport, retryReport} : Codes{};
            const QString name = QStringLiteral("%1: %2 twice").arg(commandName(command), QLatin1String(answerName(answer)));
            QTest::newRow(qPrintable(name)) << Script{rule} << int(command) << frames << successWithRetryReports(retries);
        }
    }
    // An offset that does not move on counts as unusable: the first block goes three times, plus
    // one frame for the second block.
    QTest::newRow("LoadData: value not past the offset twice")
        << Script{{P::LoadData, Answer::SameOffset, 2}} << int(P::LoadData) << blocksOf(BodySize) + 2
        << successCodes(BodySize);
    // 200 tries of 20 ms: longer than any command's budget.
    QTest::newRow("Connect: silent for longer than any budget")
        << Script{{P::Connect, Answer::Silence, 200}} << int(P::Connect) << 201 << successCodes(BodySize);
}

// Retries are silent (GoToApp reports 8 and 9) and send the very same frame.
void TestFlashLoaderRun::unusableAnswer_resendsTheSameFrame()
{
    QFETCH(Script, script);
    QFETCH(int, command);
    QFETCH(int, frames);
    QFETCH(Codes, codes);

    const RunResult result = runOver256(script);
    QCOMPARE(result.outcome, Outcome::Upgraded);
    QCOMPARE(result.codes(), codes);
    QCOMPARE(result.framesOf(quint8(command)), frames);
    const QList<QByteArray> sent = ScriptedLoaderPort::payloadsOf(*result.wire, quint8(command));
    // The first resend must carry the same payload as the first frame.
    QCOMPARE(sent.at(1), sent.at(0));
    QCOMPARE(ScriptedLoaderPort::image(*result.wire), TestFirmware::body(BodySize));
}

void TestFlashLoaderRun::unusableAnswers_endRunWhenTheBudgetIsSpent_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("command");
    QTest::addColumn<Codes>("codes");  // GoToApp's retry reports left out

    const Answer answers[] = {Answer::Status, Answer::DamagedReply, Answer::StrayByte, Answer::Truncated,
                              Answer::Silence};
    for (const quint8 command : Commands) {
        if (command == P::Connect)
            continue; // bounded by the connect-phase time-out instead
        for (const Answer answer : answers) {
            // The answer repeats for every frame, so only the budget can end the command.
            const Rule rule{command, answer, Always, answer == Answer::Status ? quint8(P::FrameDamaged) : quint8(0), 0};
            const QString name = QStringLiteral("%1: %2 every time").arg(commandName(command), QLatin1String(answerName(answer)));
            QTest::newRow(qPrintable(name)) << Script{rule} << int(command)
                                            << reportsBefore(command) + Codes{UpgradeCode::TimeoutError};
        }
    }
    // An offset that never moves on ends the run with code 10 instead of TimeoutError, though the
    // reason text is the same.
    QTest::newRow("LoadData: value never past the offset")
        << Script{{P::LoadData, Answer::SameOffset, Always}} << int(P::LoadData)
        << reportsBefore(P::LoadData) + Codes{10};
    // Two stalled offsets, then silence: both kinds draw on one budget, so the run still ends with
    // 10.
    QTest::newRow("LoadData: not moving on and silence count together")
        << Script{{P::LoadData, Answer::SameOffset, 2}, {P::LoadData, Answer::Silence, Always}} << int(P::LoadData)
        << reportsBefore(P::LoadData) + Codes{10};
    // GoToApp only ever hears AppHead's OK; skipping it each time ends the run with 10 too.
    QTest::newRow("GoToApp: only AppHead's late answer, every time")
        << Script{{P::GoToApp, Answer::Status, Always, P::AppHeadOk, 0}} << int(P::GoToApp)
        << reportsBefore(P::GoToApp) + Codes{10};
}

// Silence, damaged replies and status 22 all spend the command's one budget;
// the run gives up once it is spent, not before, and not long after.
void TestFlashLoaderRun::unusableAnswers_endRunWhenTheBudgetIsSpent()
{
    QFETCH(Script, script);
    QFETCH(int, command);
    QFETCH(Codes, codes);

    const RunResult result = runOver256(script);
    QCOMPARE(result.outcome, Outcome::Failed);
    const int frames = result.framesOf(quint8(command));
    Codes reported = result.codes();
    const Rule &rule = script.first();
    // Only damaged answers get GoToApp's retry reports; an AppHeadOk status is not counted as
    // damaged.
    const bool damaged = rule.answer != Answer::Status || rule.status == P::FrameDamaged;
    const int retryReport = command == P::GoToApp && damaged ? goToAppRetryReport(rule.answer) : 0;
    // GoToApp reports once per frame sent, since every frame drew the unusable answer; those
    // reports are removed before the list is compared.
    if (retryReport)
        QCOMPARE(int(reported.removeAll(retryReport)), frames);
    QCOMPARE(reported, codes);
    // Sent again and again, except an erase the module may still be carrying out.
    const bool silentErase = command == P::EraseFlash && script.first().answer == Answer::Silence;
    // A silent erase is sent once and waited out; every other case must have sent the frame at
    // least three times.
    QVERIFY2(silentErase ? frames == 1 : frames > 2, qPrintable(QString::number(frames)));
    const auto [budgetMs, replyTimeoutMs] = budgetOf(quint8(command));
    QCOMPARE(result.reasons.last(), QStringLiteral("%1: no usable reply within %2 ms")
                                        .arg(commandName(quint8(command))).arg(budgetMs));
    const qint64 spent = result.lastCommandMs(quint8(command));
    // The run may not give up before the budget, and may overrun it by at most one reply wait plus
    // 50 ms of slack.
    QVERIFY2(spent >= qint64(budgetMs) && spent <= qint64(budgetMs + replyTimeoutMs) + 50,
             qPrintable(QString::number(spent)));
}

void TestFlashLoaderRun::budget_startsAgainForEachCommandAndBlock_data()
{
    QTest::addColumn<Script>("script");

    // Each answer comes 100 ms before its command's budget is spent; the
    // repeats sent meanwhile are answered as late, and drained or skipped.
    const auto justWithin = [](quint8 command) {
        // Answers Slow 100 ms short of the command's budget on every frame of that command, each
        // LoadData block included.
        return Rule{command, Answer::Slow, Always, 0, quint32(budgetOf(command).first - 100)};
    };
    QTest::newRow("Check and EraseFlash each just within their budgets")
        << Script{justWithin(P::Check), justWithin(P::EraseFlash)};
    QTest::newRow("each LoadData block just within its budget") << Script{justWithin(P::LoadData)};
    QTest::newRow("AppHead and GoToApp each just within their budgets")
        << Script{justWithin(P::AppHead), justWithin(P::GoToApp)};
}

void TestFlashLoaderRun::budget_startsAgainForEachCommandAndBlock()
{
    QFETCH(Script, script);
    const RunResult result = runOver256(script);
    // The upgrade completes although the delays add up to far more than one budget, which shows
    // the budget restarts for each command and each block.
    QCOMPARE(result.outcome, Outcome::Upgraded);
    QCOMPARE(result.codes(), successCodes(BodySize));
    QCOMPARE(ScriptedLoaderPort::image(*result.wire), TestFirmware::body(BodySize));
}

void TestFlashLoaderRun::lateAnswerToThePreviousCommand_isSkipped_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("frames");  ///< of the command

    const int blocks = blocksOf(BodySize);
    // AfterEarlier sends the previous command's OK first and then the proper answer; a count of
    // one frame shows the stale answer was skipped without a resend.
    QTest::newRow("Check: Connect's late answer first")
        << Script{{P::Check, Answer::AfterEarlier, 1, P::ConnectOk, P::ExpectedVersion}} << int(P::Check) << 1;
    QTest::newRow("EraseFlash: Check's late answer first")
        << Script{{P::EraseFlash, Answer::AfterEarlier, 1, P::CheckOk, 0}} << int(P::EraseFlash) << 1;
    // For LoadData the count covers all blocks, each of which still needed just one frame.
    QTest::newRow("first LoadData: the erase's late answer first")
        << Script{{P::LoadData, Answer::AfterEarlier, 1, P::EraseOk, 0}} << int(P::LoadData) << blocks;
    // The stale LoadOk for the first block carries 128; the one for the last block below carries
    // BodySize.
    QTest::newRow("second LoadData: the first block's late answer first")
        << Script{{P::LoadData, Answer::Accept}, {P::LoadData, Answer::AfterEarlier, 1, P::LoadOk, 128}}
        << int(P::LoadData) << blocks;
    QTest::newRow("AppHead: the last block's late answer first")
        << Script{{P::AppHead, Answer::AfterEarlier, 1, P::LoadOk, BodySize}} << int(P::AppHead) << 1;
    QTest::newRow("GoToApp: AppHead's late answer first")
        << Script{{P::GoToApp, Answer::AfterEarlier, 1, P::AppHeadOk, 0}} << int(P::GoToApp) << 1;
    // Nothing else comes within the wait: the frame goes again, and its answer is taken.
    QTest::newRow("GoToApp: only AppHead's late answer, once")
        << Script{{P::GoToApp, Answer::Status, 1, P::AppHeadOk, 0}} << int(P::GoToApp) << 2;
}

// A module slower than the time-out answers the previous command late: that
// answer is not taken as this command's (an erase OK while a LoadData waits
// used to end the run with UnexpectedStatus).
void TestFlashLoaderRun::lateAnswerToThePreviousCommand_isSkipped()
{
    QFETCH(Script, script);
    QFETCH(int, command);
    QFETCH(int, frames);

    const RunResult result = runOver256(script);
    QCOMPARE(result.outcome, Outcome::Upgraded);
    QCOMPARE(result.codes(), successCodes(BodySize));
    QCOMPARE(result.framesOf(quint8(command)), frames);
    QCOMPARE(ScriptedLoaderPort::image(*result.wire), TestFirmware::body(BodySize));
}

void TestFlashLoaderRun::eraseFlash_sentOnceAndAwaitedForItsBudget_data()
{
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("upgraded");

    // Slow answers once, after the given delay; one frame means the erase was not resent while the
    // run waited.
    QTest::newRow("64 KiB erased in 5 s") << 64 * 1024 << Script{{P::EraseFlash, Answer::Slow, 1, 0, 5000}} << 1 << true;
    QTest::newRow("128 KiB erased in 20 s") << 128 * 1024 << Script{{P::EraseFlash, Answer::Slow, 1, 0, 20000}} << 1
                                            << true;
    // 23 s is past the budget for 128 KiB, so the run fails, still with a single erase frame.
    QTest::newRow("128 KiB erased in 23 s: beyond its budget of 22.8 s")
        << 128 * 1024 << Script{{P::EraseFlash, Answer::Slow, 1, 0, 23000}} << 1 << false;
    // After a damaged reply or status 22 the erase is sent again, and that second erase may take
    // its 5 s.
    QTest::newRow("a damaged reply, then the erase again in 5 s")
        << 64 * 1024 << Script{{P::EraseFlash, Answer::DamagedReply}, {P::EraseFlash, Answer::Slow, 1, 0, 5000}} << 2
        << true;
    QTest::newRow("status 22, then the erase again in 5 s")
        << 64 * 1024 << Script{{P::EraseFlash, Answer::Status, 1, P::FrameDamaged, 0}, {P::EraseFlash, Answer::Slow, 1, 0, 5000}}
        << 2 << true;
}

// The module erases page by page for seconds and hears nothing meanwhile: a
// repeat would be lost, or erase a second time just after the first.
void TestFlashLoaderRun::eraseFlash_sentOnceAndAwaitedForItsBudget()
{
    QFETCH(int, bodySize);
    QFETCH(Script, script);
    QFETCH(int, frames);
    QFETCH(bool, upgraded);

    const QByteArray body = TestFirmware::body(bodySize);
    const RunResult result = runOver(TestFirmware::file(body), script);
    QCOMPARE(result.framesOf(P::EraseFlash), frames);
    if (upgraded) {
        QCOMPARE(result.outcome, Outcome::Upgraded);
        QCOMPARE(result.codes(), successCodes(bodySize));
        QCOMPARE(ScriptedLoaderPort::image(*result.wire), body);
    } else {
        QCOMPARE(result.outcome, Outcome::Failed);
        QCOMPARE(result.codes().last(), int(UpgradeCode::TimeoutError));
        // A failed erase is followed by no block.
        QCOMPARE(result.framesOf(P::LoadData), 0);
    }
}

// Connect is repeated while the module is powered up, but no longer than asked.
void TestFlashLoaderRun::connectPhaseTimeout_endsUnansweredConnect()
{
    FlashLoaderRun::Limits limits = testLimits();
    // A connect phase of 5 ms, shorter than one 20 ms Connect read; the reason text names this
    // value.
    limits.connectPhaseTimeout = 5;
    const RunResult result = runOver256({{P::Connect, Answer::Silence, Always}}, limits);

    QVERIFY(!result.wire->ranAway);
    QCOMPARE(result.outcome, Outcome::Failed);
    QCOMPARE(result.codes(), (Codes{13, 15, 5, 10}));
    QCOMPARE(result.reasons.last(), QStringLiteral("Connect: no reply within 5 ms"));
    // Nothing past Connect is sent.
    QCOMPARE(result.framesOf(P::Check), 0);
}

void TestFlashLoaderRun::lineFailure_endsRunWithPortError_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("command");

    // Two rows per command: the line fails while the frame is written, or while its reply is
    // awaited.
    for (const quint8 command : Commands) {
        QTest::newRow(qPrintable(commandName(command) + QStringLiteral(": line gone while sending")))
            << Script{{command, Answer::LineGone}} << int(command);
        QTest::newRow(qPrintable(commandName(command) + QStringLiteral(": line gone while waiting")))
            << Script{{command, Answer::LineGoneWaiting}} << int(command);
    }
    // A failure after a retry ends the run the same way.
    QTest::newRow("Check: line gone after a silence")
        << Script{{P::Check, Answer::Silence}, {P::Check, Answer::LineGoneWaiting}} << int(P::Check);
}

// A failing port ends the run at once, even while Connect is still repeated.
void TestFlashLoaderRun::lineFailure_endsRunWithPortError()
{
    QFETCH(Script, script);
    QFETCH(int, command);

    const RunResult result = runOver256(script);
    QCOMPARE(result.outcome, Outcome::Failed);
    // PortError follows the clean reports before that command, with no retry report in between.
    QCOMPARE(result.codes(), reportsBefore(quint8(command)) + Codes{UpgradeCode::PortError});
    QCOMPARE(result.reasons.last(), ScriptedLoaderPort::GoneReason);
    // The failing command's frame is the last on the wire: nothing is resent once the line is
    // gone.
    QCOMPARE(quint8(result.wire->frames.last().at(4)), quint8(command));
}

void TestFlashLoaderRun::stop_endsRunAtTheNextAttempt_data()
{
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<Script>("script");
    QTest::addColumn<Codes>("codes");
    QTest::addColumn<int>("frames");

    // Stop already set: no frame goes out and only the reports before Connect are given.
    QTest::newRow("before the first Connect") << true << Script{} << reportsBefore(P::Connect) << 0;
    // Three silent Connects, then a fourth during which the stop arrives: four frames.
    QTest::newRow("while Connect is repeated")
        << false << Script{{P::Connect, Answer::Silence, 3}, {P::Connect, Answer::StopWaiting}}
        << reportsBefore(P::Connect) << 4;
    // Connect, Check and EraseFlash: three frames.
    QTest::newRow("while EraseFlash waits")
        << false << Script{{P::EraseFlash, Answer::StopWaiting}} << reportsBefore(P::EraseFlash) << 3;
    // The first block's progress 11 is reported before the stop; five frames up to the second
    // LoadData.
    QTest::newRow("while LoadData waits for the second block")
        << false << Script{{P::LoadData, Answer::Accept}, {P::LoadData, Answer::StopWaiting}}
        << reportsBefore(P::LoadData) + Codes{11} << 5;
    // Seven frames: every command, with two LoadData blocks.
    QTest::newRow("while GoToApp waits")
        << false << Script{{P::GoToApp, Answer::StopWaiting}} << reportsBefore(P::GoToApp) << 7;
}

// A stop has no report of its own; the caller ends the run with Exit.
void TestFlashLoaderRun::stop_endsRunAtTheNextAttempt()
{
    QFETCH(bool, stopFirst);
    QFETCH(Script, script);
    QFETCH(Codes, codes);
    QFETCH(int, frames);

    const RunResult result = runOver(TestFirmware::file(TestFirmware::body(BodySize)), script, testLimits(), stopFirst);
    // Stopped is an outcome apart from Failed, and the reports end where the stop came.
    QCOMPARE(result.outcome, Outcome::Stopped);
    QCOMPARE(result.codes(), codes);
    QCOMPARE(result.wire->frames.size(), frames);
}

void TestFlashLoaderRun::replyTimeouts_eachCommandWaitsItsOwn()
{
    FlashLoaderRun::Limits limits = testLimits();
    // Distinct time-outs, so the wait of each read shows which command it belongs to.
    limits.checkTimeout = 11;
    limits.eraseFlashTimeout = 12;
    limits.loadDataTimeout = 13;
    limits.appHeadTimeout = 14;
    limits.goToAppTimeout = 15;
    // Only the first Connect reply is withheld, so the rest of the run goes unhindered.
    const RunResult result = runOver256({{P::Connect, Answer::Silence}}, limits);

    QCOMPARE(result.outcome, Outcome::Upgraded);
    QList<std::pair<int, qint64>> reads;
    for (const ScriptedLoaderPort::Read &read : result.wire->reads)
        reads << std::make_pair(int(read.command), read.timeoutMs);
    // A silence before the reply to Connect leaves one late reply to drain, for at least 100 ms.
    const QList<std::pair<int, qint64>> expected{
        {P::Connect, 20}, {P::Connect, 20}, {P::Connect, 100}, {P::Check, 11}, {P::EraseFlash, 12},
        {P::LoadData, 13}, {P::LoadData, 13}, {P::AppHead, 14}, {P::GoToApp, 15},
    };
    // The drain after Connect is twice its 20 ms wait, 40 ms, raised to the 100 ms floor.
    QCOMPARE(reads, expected);
}

void TestFlashLoaderRun::lateReplies_drainedWithinTwiceTheTimeout_data()
{
    QTest::addColumn<quint64>("timeoutMs");
    QTest::addColumn<qint64>("replyWaitMs");
    QTest::addColumn<qint64>("drainWaitMs");

    // 2 × 11 = 22 ms is under the floor, so the drain waits 100 ms.
    QTest::newRow("short time-out: 100 ms at least") << quint64(11) << qint64(11) << qint64(100);
    // 300 ms doubled gives a 600 ms drain.
    QTest::newRow("300 ms: twice that") << quint64(300) << qint64(300) << qint64(600);
    // A time-out too large for the port's qint64 milliseconds becomes -1, no limit, for both the
    // reply and the drain.
    QTest::newRow("beyond what the port counts: no limit")
        << std::numeric_limits<quint64>::max() << qint64(-1) << qint64(-1);
}

// Two LoadData frames answered late: the second answer is drained so the next block's read gets its own.
void TestFlashLoaderRun::lateReplies_drainedWithinTwiceTheTimeout()
{
    QFETCH(quint64, timeoutMs);
    QFETCH(qint64, replyWaitMs);
    QFETCH(qint64, drainWaitMs);

    FlashLoaderRun::Limits limits = testLimits();
    limits.loadDataTimeout = timeoutMs;
    // The first two LoadData frames, both for the first block, are answered late.
    const RunResult result = runOver256({{P::LoadData, Answer::Late, 2}}, limits);

    QCOMPARE(result.outcome, Outcome::Upgraded);
    QCOMPARE(result.codes(), successCodes(BodySize));
    QList<qint64> loadReads;
    for (const ScriptedLoaderPort::Read &read : result.wire->reads) {
        if (read.command == P::LoadData)
            loadReads << read.timeoutMs;
    }
    // First block: the wait times out, the resend's read takes the first frame's late answer, then
    // the second frame's late answer is drained; the second block's read waits the plain time-out.
    QCOMPARE(loadReads, (QList<qint64>{replyWaitMs, replyWaitMs, drainWaitMs, replyWaitMs}));
}

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestFlashLoaderRun)
#include "tst_flashloaderrun.moc"
