// The simulated module: its application protocol without a port, its
// pseudo-terminal transport with the delivery faults, a real module's flash
// timing and modes, and the osdsim program's own options.
#include "bootloaderresponder.h"
#include "frame.h"
#include "frameparser.h"
#include "loaderprotocol.h"
#include "modulemode.h"
#include "moduleresponder.h"
#include "osdsimulator.h"
#include "portfolder.h"
#include "replayresponder.h"
#include "simulatedfirmware.h"
#include "simulatorprocess.h"
#include "testfirmware.h"
#include "trafficrecord.h"
#include "trafficrecordtext.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// Registers ModuleFaults with Qt's meta-type system, so that faults_data can add it as a column
// and faults can QFETCH it; QTest cannot carry the type without this.
Q_DECLARE_METATYPE(ModuleFaults)

namespace {

namespace P = LoaderProtocol;

constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check

// Every test that starts osdsim as its own process finds the program in the folder named by the
// QOR_BIN_DIR environment variable, so those tests depend on that variable being set.
QString osdsimProgram()
{
    return qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/osdsim");
}

// Builds one complete host frame of Frame::Size bytes. A default DeviceState gets the character
// index, and the payload is copied into its charBuffer; buildFrame then adds the command code and
// flash flag. The payload must not be longer than charBuffer, because std::copy writes without a
// bound. The faults test passes 54 bytes here.
QByteArray request(quint8 code, quint8 flash = 0, quint8 charIndex = 0, const QByteArray &payload = QByteArray())
{
    DeviceState state;
    state.charIndex = charIndex;
    std::copy(payload.cbegin(), payload.cend(), state.charBuffer.begin());
    QByteArray frame(Frame::Size, '\0');
    Frame::buildFrame(reinterpret_cast<quint8 *>(frame.data()), code, flash, state);
    return frame;
}

// Runs the bytes through a fresh FrameParser and keeps a copy of each frame the callback reports.
// Noise, partial frames and frames the parser rejects never appear in the list, so a count of this
// list is a count of usable replies only.
QList<QByteArray> validFrames(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    FrameParser parser;
    parser.feedBytes(bytes, [&frames](const quint8 *f) {
        frames.append(QByteArray(reinterpret_cast<const char *>(f), Frame::Size));
    });
    return frames;
}

// Reads the byte as unsigned, so that comparing it with quint8 values above 127 does not meet a
// negative char.
quint8 at(const QByteArray &frame, int i)
{
    return quint8(frame.at(i));
}

// One loader frame with this payload.
QByteArray loaderFrame(const quint8 *payload, int length)
{
    // The buffer is sized for the largest loader frame. buildFrame returns how many bytes it
    // filled, and only those go into the returned array.
    quint8 frame[LoaderProtocol::MaxFrameSize];
    const int size = LoaderProtocol::buildFrame(frame, payload, quint8(length));
    return QByteArray(reinterpret_cast<const char *>(frame), size);
}

// The loader's frames for a whole upgrade with `file`, in order; GoToApp last.
QList<QByteArray> upgradeFrames(const QByteArray &file)
{
    namespace P = LoaderProtocol;
    // The file is a head word of HeadWordSize bytes followed by the body, and only the body is
    // checked, erased and loaded. Check reads the first 16 body bytes, so the file must hold at
    // least HeadWordSize + 16 bytes.
    const auto *bytes = reinterpret_cast<const quint8 *>(file.constData());
    const int bodySize = int(file.size()) - P::HeadWordSize;
    quint8 payload[P::MaxPayload];
    QList<QByteArray> frames;
    // Frame order is fixed, and the tests index into it: 0 Connect, 1 Check, 2 EraseFlash, 3 the
    // first LoadData. The last two frames are AppHead and GoToApp.
    frames << loaderFrame(payload, P::connectPayload(payload, bytes));
    frames << loaderFrame(payload, P::offsetBlockPayload(payload, P::Check, 0, bytes + P::HeadWordSize, 16));
    frames << loaderFrame(payload, P::erasePayload(payload, quint32(bodySize)));
    // Bodies are cut into MaxBlock pieces, with a shorter last piece. For example, a body of 2.5 ×
    // MaxBlock gives three LoadData frames at offsets 0, MaxBlock and 2 × MaxBlock, and the third
    // carries half a block. An empty body gives no LoadData at all.
    for (int offset = 0; offset < bodySize; offset += P::MaxBlock) {
        frames << loaderFrame(payload, P::offsetBlockPayload(payload, P::LoadData, quint32(offset),
                                                             bytes + P::HeadWordSize + offset,
                                                             qMin(P::MaxBlock, bodySize - offset)));
    }
    frames << loaderFrame(payload, P::bareCommandPayload(payload, P::AppHead));
    frames << loaderFrame(payload, P::bareCommandPayload(payload, P::GoToApp));
    return frames;
}

// The status of the one reply in `bytes`; -1 when there is none.
int replyStatus(const QByteArray &bytes)
{
    // Only a reply of exactly ReplySize bytes counts. A short read, or a read with trailing extra
    // bytes, gives -1, so the caller also notices a reply that arrived too short or too long.
    quint8 payload[P::ParserDestinationSize];
    if (bytes.size() != P::ReplySize
        || !P::parseReplies(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size()), payload))
        return -1;
    return P::decodeReply(payload).status;
}

// The firmware version in the module's answer to a telemetry poll; -1 when it does not answer.
int appVersion(ModuleResponder &module)
{
    // Byte 3 of the first valid reply holds the version. The reply test shows this: a module built
    // with 15 answers 15 there. The result is -1 while the module stays silent, for example when
    // the shared mode is in the bootloader.
    const QList<QByteArray> replies = validFrames(module.feed(request(Frame::CmdPollTelemetry)));
    return replies.isEmpty() ? -1 : at(replies.first(), 3);
}

// False once the process has ended, also while it waits to be reaped.
bool isRunning(pid_t pid)
{
    // Linux only. The process state letter follows the ") " that closes the command name.
    // lastIndexOf is used because the name can itself contain ')'. A missing stat file, or state
    // 'Z' (ended but not yet reaped), both count as not running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && line.mid(end + 2, 1) != "Z";
}

// Answers with its input, so a test sees that every responder is fed.
class EchoResponder : public SimResponder
{
public:
    // Input is echoed only when it starts with these two bytes; anything else gets an empty
    // answer. In pty_publishesServesAndCleansUp the seven-byte frame written to the port starts
    // with them, and reading it back unchanged shows that this responder was fed beside the
    // ModuleResponder.
    QByteArray feed(const QByteArray &bytes) override { return bytes.startsWith("\xEB\x90") ? bytes : QByteArray(); }
};

// Answers "ok" to "hello" and asks for the line to go away on "unplug".
class UnplugResponder : public SimResponder
{
public:
    QByteArray feed(const QByteArray &bytes) override
    {
        // The unplug request is sticky: once the word has been seen, later input without it does
        // not clear it. "hello" is checked anew on each call, so one call can both answer and
        // unplug.
        unplug = unplug || bytes.contains("unplug");
        return bytes.contains("hello") ? QByteArray("ok") : QByteArray();
    }
    bool unplugRequested() const override { return unplug; }

private:
    bool unplug = false;
};

// Reads from fd until count bytes came or nothing more arrives for a while.
QByteArray readUntil(int fd, int count, int patienceMs = 5000)
{
    // Stops at count bytes, or when poll reports no data within patienceMs, or on a poll error, or
    // when read returns 0 or -1 (for example once the pty has gone away). A single read may take
    // up to 512 bytes, so the result can be longer than count. The patience applies to each wait,
    // not to the whole call.
    QByteArray got;
    char buffer[512];
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, patienceMs) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, int(n));
    }
    return got;
}

// Writes the frames one after the other, each once the previous one's reply came.
bool sendEach(int fd, const QList<QByteArray> &frames, int replySize)
{
    // Lock-step like a host: the next frame is written only after exactly replySize bytes have
    // come back. A short write, a missing reply or a longer read all return false. Sending ahead
    // would lose frames to a module that is busy flashing.
    for (const QByteArray &frame : frames) {
        if (::write(fd, frame.constData(), size_t(frame.size())) != ssize_t(frame.size())
            || readUntil(fd, replySize, Patience).size() != replySize)
            return false;
    }
    return true;
}

// The pty behind a published port, opened as a host would.
int openPort(const QString &path)
{
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process. The
    // result is -1 when the open fails, which callers check with fd >= 0.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY);
}

// A link record as the link keeps one: what the host wrote, what came back
// (a reply may come in pieces, or as noise and a damaged frame, or not at all).
struct RecordedSession
{
    // The log is what ReplayResponder and the replay program are given. The byte arrays are the
    // answers kept aside so the tests can compare against them.
    TrafficLog log;
    QByteArray telemetry1, telemetry2, parameters, garbled;
};

RecordedSession recordedSession()
{
    // Every recorded reply is built for version 12. The two telemetry replies differ only in their
    // payload fill (0x11 versus 0x22), so a test can tell which turn answered.
    RecordedSession session;
    session.telemetry1 = ModuleResponder::replyFrame(Frame::CmdPollTelemetry, 12, 0, QByteArray(8, '\x11'));
    session.telemetry2 = ModuleResponder::replyFrame(Frame::CmdPollTelemetry, 12, 0, QByteArray(8, '\x22'));
    session.parameters = ModuleResponder::replyFrame(Frame::CmdReadParams, 12, 0, QByteArray(14, '\x05'));
    QByteArray damaged = session.telemetry2;
    // Flips one bit in byte 63, the last byte of the 64-byte frame. The garbled answer is then
    // three stray bytes followed by this damaged frame.
    damaged[63] = char(damaged.at(63) ^ 0x40);
    session.garbled = QByteArray("\x00\xff\x13", 3) + damaged;

    TrafficRecord record;
    const auto sent = [&record](const QByteArray &frame) {
        record.recordSent(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
    };
    const auto received = [&record](const QByteArray &bytes) {
        record.recordReceived(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
    };
    // Five frames are sent: poll, read-params, poll, poll, poll. Poll answers come in this order:
    // telemetry1, garbled, nothing (the time-out), telemetry2. Read-params gets its answer in two
    // pieces (20 bytes, then the rest), and those pieces replay as one answer.
    record.recordEvent(TrafficEntry::Kind::Connect, u"COM3");
    sent(request(Frame::CmdPollTelemetry));
    received(session.telemetry1);
    sent(request(Frame::CmdReadParams));
    received(session.parameters.left(20));
    received(session.parameters.mid(20));
    sent(request(Frame::CmdPollTelemetry));
    received(session.garbled);
    sent(request(Frame::CmdPollTelemetry));
    record.recordEvent(TrafficEntry::Kind::Timeout, u"no reply");
    sent(request(Frame::CmdPollTelemetry));
    received(session.telemetry2);
    // snapshot() turns what has been recorded so far into the TrafficLog that ReplayResponder and
    // TrafficRecordText take.
    session.log = record.snapshot();
    return session;
}

} // namespace

// Each private slot runs as a test. A slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestOsdSim : public QObject
{
    Q_OBJECT

private slots:
    void reply_data();
    void reply();
    void parameters_storedAndReturned();
    void characters_allKept();
    void upgrade_runsFlashedImage_data();
    void upgrade_runsFlashedImage();
    void faults_data();
    void faults();
    void input_splitAndForeignBytes();
    void pty_publishesServesAndCleansUp();
    void pty_vanishes();
    void pty_responderUnplugs();
    void pty_fullLineKeepsEveryByte();
    void flashTiming_replyWaitsForTheWork_data();
    void flashTiming_replyWaitsForTheWork();
    void modes_applicationHearsOnlyTheLoadersConnect();
    void modes_goToAppStartsOnlyAWholeImage_data();
    void modes_goToAppStartsOnlyAWholeImage();
    void state_keptAcrossRestarts();
    void state_unusableFileRefused_data();
    void state_unusableFileRefused();
    void program_answersVersionAndListsItsOptions();
    void program_endsWithItsParent();
    void replay_answersEachCommandInItsRecordedTurn();
    void replay_programAnswersOverItsPort();
    void replay_unusableRecordRefused_data();
    void replay_unusableRecordRefused();
};

void TestOsdSim::reply_data()
{
    QTest::addColumn<quint8>("code");
    QTest::addColumn<quint8>("flash");
    QTest::addColumn<bool>("failFlash");
    QTest::addColumn<quint8>("flashAnswer");

    // The module under test is built with version 15. With flash 1 the reply's byte 4 is 1; when
    // the flash is set to fail it is 0x81, which is that 1 with the top bit set.
    QTest::newRow("idle") << quint8(0) << quint8(0) << false << quint8(0);
    QTest::newRow("telemetry") << quint8(33) << quint8(0) << false << quint8(0);
    QTest::newRow("read parameters") << quint8(18) << quint8(0) << false << quint8(0);
    QTest::newRow("flash saved") << quint8(33) << quint8(1) << false << quint8(1);
    QTest::newRow("flash failed") << quint8(33) << quint8(1) << true << quint8(0x81);
}

void TestOsdSim::reply()
{
    QFETCH(quint8, code);
    QFETCH(quint8, flash);
    QFETCH(bool, failFlash);
    QFETCH(quint8, flashAnswer);
    // The module reports version 15, so byte 3 of its reply can be checked against a value that
    // differs from the default.
    ModuleResponder module(OsdParameters(), 15);
    ModuleFaults faults;
    faults.failFlash = failFlash;
    module.setFaults(faults);

    // One request must give exactly one valid reply. Byte 5 echoes the command code, and the
    // module also records the last command and flash request it heard.
    const QList<QByteArray> replies = validFrames(module.feed(request(code, flash)));
    QCOMPARE(replies.size(), 1);
    QCOMPARE(at(replies[0], 2), quint8(6));
    QCOMPARE(at(replies[0], 3), quint8(15));
    QCOMPARE(at(replies[0], 4), flashAnswer);
    QCOMPARE(at(replies[0], 5), code);
    QCOMPARE(module.lastCommand(), code);
    QCOMPARE(module.lastFlashRequest(), flash);
}

void TestOsdSim::parameters_storedAndReturned()
{
    // Edge values are chosen on purpose: a negative alarm height and an indent of 0xFF, so that
    // sign and width mistakes in the encoding would show.
    OsdParameters initial;
    initial.voltageAlarm = 12.5f;
    initial.heightMaxAlarm = -300;
    initial.rightIndent = 0xFF;
    ModuleResponder module(initial);

    // The read reply carries the record in bytes 6..19 exactly as the host encodes it.
    const QByteArray answer = validFrames(module.feed(request(Frame::CmdReadParams))).value(0);
    QByteArray expected(Frame::Size, '\0');
    initial.encodeTo(reinterpret_cast<quint8 *>(expected.data()));
    // Compares bytes 6 to 61 (56 bytes) of the reply with the host's own encoding of the same
    // record.
    QCOMPARE(answer.mid(6, 56), expected.mid(6, 56));

    // The write uses different values, including a reserved field, so the stored record can be
    // told apart from the initial one.
    OsdParameters written;
    written.screenType = 2;
    written.voltageAlarm = 9.9f;
    written.reserved1 = 0x12;
    DeviceState state;
    state.params = written;
    QByteArray write(Frame::Size, '\0');
    Frame::buildFrame(reinterpret_cast<quint8 *>(write.data()), Frame::CmdWriteParams, 0, state);
    QCOMPARE(at(validFrames(module.feed(write)).value(0), 5), quint8(Frame::CmdWriteParams));
    // The expected value is decoded from the frame that was sent, not taken from `written`, so the
    // check is against exactly what the frame carried.
    QCOMPARE(module.parameters(), OsdParameters::decodeFrom(reinterpret_cast<const quint8 *>(write.constData())));
}

void TestOsdSim::characters_allKept()
{
    ModuleResponder module;
    // Every index 0 to 255 is written with a glyph filled with its own index value. Each
    // acknowledgement must name that index in byte 6 with 1 in byte 7.
    for (int index = 0; index < 256; ++index) {
        const QByteArray glyph(Frame::CharPayloadSize, char(index));
        const QByteArray ack = validFrames(module.feed(request(Frame::CmdWriteChar, 0, quint8(index), glyph))).value(0);
        QCOMPARE(at(ack, 6), quint8(index));
        QCOMPARE(at(ack, 7), quint8(1));
    }
    // After all 256 writes, every slot is stored. Slot 200 must hold its own fill value, and each
    // write must be counted exactly once.
    QCOMPARE(module.charactersStored(), 256);
    QCOMPARE(module.character(200), QByteArray(Frame::CharPayloadSize, char(200)));
    QCOMPARE(module.commandCount(Frame::CmdWriteChar), 256);
}

void TestOsdSim::upgrade_runsFlashedImage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("goToApp");  // the run gets as far as GoToApp
    QTest::addColumn<int>("version");   // what the module reports afterwards (it starts at 12)

    // The module starts at version 12. Only a complete, recognised image that is started by
    // GoToApp changes the version it reports.
    QTest::newRow("simulated firmware 1.30") << SimulatedFirmware::file(13) << true << 13;
    QTest::newRow("simulated firmware, one block") << SimulatedFirmware::file(200, 1) << true << 200;
    QTest::newRow("stopped before GoToApp") << SimulatedFirmware::file(13) << false << 12;
    QTest::newRow("a test pattern names no version") << TestFirmware::file(TestFirmware::body(4096)) << true << 12;
    QByteArray badCheck = SimulatedFirmware::file(13);
    // If ". v" begins at index k, bytes k..k+2 are that marker, k+3 is the version byte, and k+4
    // is the byte flipped here with 0x10.
    const qsizetype checkByte = badCheck.indexOf(". v") + 4;  // after the stamp and the version byte
    badCheck[checkByte] = char(badCheck[checkByte] ^ 0x10);
    QTest::newRow("stamp with a wrong check byte") << badCheck << true << 12;
}

// The bootloader and the application share one line: after GoToApp the module
// reports the version of the simulated firmware it was given.
void TestOsdSim::upgrade_runsFlashedImage()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, goToApp);
    QFETCH(int, version);

    // runFlashedImages ties the bootloader to the module, so an image flashed and started through
    // the bootloader decides the version the module then reports.
    auto module = std::make_shared<ModuleResponder>(OsdParameters(), 12);
    BootloaderResponder bootloader;
    SimulatedFirmware::runFlashedImages(bootloader, module);
    QList<QByteArray> frames = upgradeFrames(file);
    // Without GoToApp the image is flashed but never started, so the version stays 12.
    if (!goToApp)
        frames.removeLast();
    for (const QByteArray &frame : frames) {
        const QByteArray reply = bootloader.feed(frame);
        quint8 payload[LoaderProtocol::ParserDestinationSize];
        QVERIFY(LoaderProtocol::parseReplies(reinterpret_cast<const quint8 *>(reply.constData()), int(reply.size()),
                                             payload));
        // A successful step answers with the command's own code as its status, and the frame
        // carries that code in byte 4.
        QCOMPARE(LoaderProtocol::decodeReply(payload).status, quint8(frame.at(4)));  // each step succeeds
    }
    // The bootloader keeps the body without the head word. This holds even when the run stops
    // before GoToApp.
    QCOMPARE(bootloader.image(), file.mid(LoaderProtocol::HeadWordSize));
    QCOMPARE(at(validFrames(module->feed(request(Frame::CmdPollTelemetry))).value(0), 3), quint8(version));
}

void TestOsdSim::faults_data()
{
    QTest::addColumn<ModuleFaults>("faults");
    QTest::addColumn<quint8>("code");
    // extraBytes is negative when replies are missing. For example, silence after 2 replies leaves
    // 4 × 64 = 256 bytes out, written as -128 * 2.
    QTest::addColumn<int>("validReplies");  ///< out of 6 requests
    QTest::addColumn<int>("extraBytes");    ///< bytes beyond the 64-byte replies
    QTest::addColumn<int>("ackIndex");      ///< byte 6 of a character reply, -1 n/a
    QTest::addColumn<int>("ackStatus");

    ModuleFaults f;
    QTest::newRow("healthy") << f << quint8(33) << 6 << 0 << -1 << -1;
    // Each row starts again from default faults, so only the one fault named in that row is
    // active.
    f = {}; f.silentAfterFrames = 2;
    QTest::newRow("silent after 2") << f << quint8(33) << 2 << -128 * 2 << -1 << -1;
    f = {}; f.silentAfterFrames = 0;
    QTest::newRow("silent from start") << f << quint8(18) << 0 << -64 * 6 << -1 << -1;
    f = {}; f.damageCrcEvery = 3;
    // With 6 requests, the 3rd and 6th replies are damaged: 4 stay valid, and the byte count is
    // unchanged because the damaged replies are still sent.
    QTest::newRow("every third CRC damaged") << f << quint8(33) << 4 << 0 << -1 << -1;
    f = {}; f.noiseBytes = 5;
    // Five noise bytes before each of the 6 replies give 30 extra bytes, and every reply is still
    // found.
    QTest::newRow("noise before replies") << f << quint8(33) << 6 << 30 << -1 << -1;
    f = {}; f.falseHeaderBytes = 10;
    QTest::newRow("false header before replies") << f << quint8(33) << 6 << 12 * 6 << -1 << -1;
    f = {}; f.ignoredCommand = 2;
    QTest::newRow("write ignored") << f << quint8(2) << 0 << -64 * 6 << -1 << -1;
    f = {}; f.neverAckChars = true;
    QTest::newRow("characters never acknowledged") << f << quint8(1) << 0 << -64 * 6 << -1 << -1;
    f = {}; f.wrongAckIndex = true;
    // The requests all use character index 9. Here the acknowledgement names 10 with status 1,
    // while a rejected character names 9 with status 0.
    QTest::newRow("wrong acknowledged index") << f << quint8(1) << 6 << 0 << 10 << 1;
    f = {}; f.rejectCharIndex = 9;
    QTest::newRow("character rejected") << f << quint8(1) << 6 << 0 << 9 << 0;
}

void TestOsdSim::faults()
{
    QFETCH(ModuleFaults, faults);
    QFETCH(quint8, code);
    QFETCH(int, validReplies);
    QFETCH(int, extraBytes);
    QFETCH(int, ackIndex);
    QFETCH(int, ackStatus);
    ModuleResponder module;
    module.setFaults(faults);

    QByteArray out;
    // Six identical requests, each with character index 9 and a 54-byte payload, so the character
    // rows have an index to acknowledge or reject.
    for (int i = 0; i < 6; ++i)
        out += module.feed(request(code, 0, 9, QByteArray(54, 'x')));
    const QList<QByteArray> replies = validFrames(out);
    QCOMPARE(replies.size(), validReplies);
    QCOMPARE(out.size(), 6 * Frame::Size + extraBytes);
    if (ackIndex >= 0) {
        QCOMPARE(int(at(replies[0], 6)), ackIndex);
        QCOMPARE(int(at(replies[0], 7)), ackStatus);
    }
    // The module counts all 6 frames it received, including those it left unanswered, which shows
    // that silence is chosen by the module rather than caused by lost input.
    QCOMPARE(module.framesReceived(), 6);
}

void TestOsdSim::input_splitAndForeignBytes()
{
    ModuleResponder module;
    const QByteArray frame = request(Frame::CmdPollTelemetry);
    // A loader frame on the same line is not this protocol's business.
    const QByteArray loader = QByteArray::fromHex("eb90010101" "1021");
    // The loader frame produces no output and must not disturb the frame that follows.
    QByteArray out = module.feed(loader);
    QVERIFY(out.isEmpty());
    // The frame arrives one byte at a time: the module keeps the partial frame between feed calls
    // and answers only when the last byte arrives.
    for (int i = 0; i < frame.size() - 1; ++i)
        out += module.feed(frame.mid(i, 1));
    QVERIFY(out.isEmpty());
    out = module.feed(frame.right(1));
    QCOMPARE(validFrames(out).size(), 1);
}

void TestOsdSim::pty_publishesServesAndCleansUp()
{
    PortFolder dir;
    QVERIFY(dir.isValid());
    auto module = std::make_shared<ModuleResponder>();
    OsdSimulator sim;
    sim.addResponder(module);
    sim.addResponder(std::make_shared<EchoResponder>());
    OsdSimulator::Options options;
    // Port number 4 gives the name COM4, and a link of that name in the port folder points at the
    // simulator's device.
    options.portNumber = 4;
    options.portFolder = dir.path();
    // Replies go out in pieces of 10 bytes with 20 ms between them. readUntil still gathers the
    // whole 64-byte frame, which checks that chunking keeps every byte.
    options.replyChunkSize = 10;
    options.replyDelay = 20;
    QString error;
    QVERIFY2(sim.start(options, &error), qPrintable(error));
    QCOMPARE(sim.portName(), QString("COM4"));
    const QString link = dir.filePath("COM4");
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.devicePath());

    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    const QByteArray frame = request(Frame::CmdReadParams);
    QCOMPARE(::write(fd, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
    // Both responders are fed this frame. Only the module answers it, with exactly one frame.
    QCOMPARE(validFrames(readUntil(fd, Frame::Size)).size(), 1);

    const QByteArray loader = QByteArray::fromHex("eb900101011021");
    QCOMPARE(::write(fd, loader.constData(), size_t(loader.size())), ssize_t(loader.size()));
    QCOMPARE(readUntil(fd, loader.size()), loader);

    // sendRaw writes to the host side without any request first.
    sim.sendRaw("unprompted");
    QCOMPARE(readUntil(fd, 10), QByteArray("unprompted"));
    ::close(fd);

    sim.stop();
    // The link is checked both ways: exists() follows the link, so only isSymLink() can catch a
    // dangling link left behind after stop().
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

void TestOsdSim::pty_vanishes()
{
    PortFolder dir;
    QVERIFY(dir.isValid());
    auto module = std::make_shared<ModuleResponder>();
    OsdSimulator sim;
    sim.addResponder(module);
    OsdSimulator::Options options;
    options.portFolder = dir.path();
    // No port number is set here; the link checked at the end is COM1.
    options.vanishAfterReplies = 2;
    QVERIFY(sim.start(options));

    const int fd = ::open(QFile::encodeName(sim.publishedPath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    // The first frame is answered; after the second answer the line dies
    // (what was still in flight is lost, as with a pulled plug).
    const QByteArray frame = request(Frame::CmdPollTelemetry);
    QCOMPARE(::write(fd, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
    QCOMPARE(validFrames(readUntil(fd, Frame::Size)).size(), 1);
    QCOMPARE(::write(fd, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
    QTRY_VERIFY_WITH_TIMEOUT(sim.hasVanished(), 5000);
    // Drains whatever arrived before the line went away. The next read must then return 0 or fail,
    // as a closed line does.
    readUntil(fd, Frame::Size, 100);
    char byte;
    QVERIFY(::read(fd, &byte, 1) <= 0);
    QVERIFY(!QFileInfo(dir.filePath("COM1")).isSymLink());
    ::close(fd);
}

// A responder can pull the plug itself (the bootloader's "vanish" fault).
void TestOsdSim::pty_responderUnplugs()
{
    PortFolder dir;
    QVERIFY(dir.isValid());
    OsdSimulator sim;
    sim.addResponder(std::make_shared<UnplugResponder>());
    OsdSimulator::Options options;
    options.portFolder = dir.path();
    QVERIFY(sim.start(options));

    const int fd = ::open(QFile::encodeName(sim.publishedPath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);
    // The responder answers "ok" and the line stays up; only the later "unplug" makes the
    // simulator take the line away.
    QCOMPARE(::write(fd, "hello", 5), ssize_t(5));
    QCOMPARE(readUntil(fd, 2), QByteArray("ok"));
    QVERIFY(!sim.hasVanished());
    QCOMPARE(::write(fd, "unplug", 6), ssize_t(6));
    QTRY_VERIFY_WITH_TIMEOUT(sim.hasVanished(), 5000);
    char byte;
    QVERIFY(::read(fd, &byte, 1) <= 0);
    QVERIFY(!QFileInfo(dir.filePath("COM1")).isSymLink());
    ::close(fd);
}

void TestOsdSim::pty_fullLineKeepsEveryByte()
{
    PortFolder dir;
    QVERIFY(dir.isValid());
    OsdSimulator sim;
    OsdSimulator::Options options;
    options.portFolder = dir.path();
    QVERIFY(sim.start(options));
    const int fd = ::open(QFile::encodeName(sim.publishedPath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(fd >= 0);

    // Far more than a pty holds while nobody reads: the rest waits, nothing is cut.
    QByteArray block(256 * 1024, '\0');
    // i*7 wraps every 256 bytes, while i/251 shifts the pattern every 251 bytes, so no two
    // stretches line up. A lost, repeated or reordered piece would therefore change the bytes and
    // fail the comparison.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + i / 251);
    sim.sendRaw(block);
    // Gives the simulator time to fill the pty before the test starts reading.
    QTest::qWait(100);
    QCOMPARE(readUntil(fd, int(block.size())), block);
    ::close(fd);
}

// Frames before the timed one are answered at once; the timed one only after
// the work it starts (or the adapter's latency). While the flash works, the
// module hears nothing: a frame sent meanwhile is lost. The same frame sent
// after the work is heard, and waits as long again.
void TestOsdSim::flashTiming_replyWaitsForTheWork_data()
{
    QTest::addColumn<int>("eraseMsPerKiB");
    QTest::addColumn<int>("writeMsPerBlock");
    QTest::addColumn<int>("latency");
    QTest::addColumn<int>("timedCommand");
    QTest::addColumn<int>("workMs");  ///< the reply comes no earlier
    QTest::addColumn<bool>("busy");   ///< the module is deaf meanwhile

    // An 8 KiB erase at 60 ms per KiB takes 8 × 60 = 480 ms. Only the rows that time flash work
    // make the module deaf; adapter latency delays the reply but the module still hears.
    QTest::newRow("erase of 8 KiB at 60 ms/KiB") << 60 << 0 << 0 << int(P::EraseFlash) << 480 << true;
    QTest::newRow("block write of 400 ms") << 0 << 400 << 0 << int(P::LoadData) << 400 << true;
    QTest::newRow("adapter latency of 400 ms") << 0 << 0 << 400 << int(P::Check) << 400 << false;
}

void TestOsdSim::flashTiming_replyWaitsForTheWork()
{
    QFETCH(int, eraseMsPerKiB);
    QFETCH(int, writeMsPerBlock);
    QFETCH(int, latency);
    QFETCH(int, timedCommand);
    QFETCH(int, workMs);
    QFETCH(bool, busy);

    PortFolder dir;
    QVERIFY(dir.isValid());
    auto bootloader = std::make_shared<BootloaderResponder>();
    bootloader->setEraseMsPerKiB(eraseMsPerKiB);
    bootloader->setWriteMsPerBlock(writeMsPerBlock);
    OsdSimulator sim;
    sim.addResponder(bootloader);
    OsdSimulator::Options options;
    options.portFolder = dir.path();
    options.latency = latency;
    QVERIFY(sim.start(options));
    const int fd = openPort(sim.publishedPath());
    QVERIFY(fd >= 0);
    // The guard closes the port however the test ends, including on an early return from a failed
    // check.
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });

    // Connect, Check, EraseFlash and the first LoadData of an 8 KiB body.
    const QList<QByteArray> frames = upgradeFrames(TestFirmware::file(TestFirmware::body(8192)));
    // Finds the first frame whose byte 4 is the timed command. Every frame before it is sent in
    // lock-step and answered without delay.
    qsizetype timed = 0;
    while (quint8(frames.at(timed).at(4)) != timedCommand)
        ++timed;
    QVERIFY(sendEach(fd, frames.mid(0, timed), P::ReplySize));

    // The timed frame is sent twice, in two rounds, so the second round shows that a frame heard
    // after the work has finished waits just as long again.
    for (int round = 0; round < 2; ++round) {
        const QByteArray &frame = frames.at(timed);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::write(fd, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
        if (busy) {
            // The copy is sent a quarter of the way into the work (120 ms into a 480 ms erase),
            // while the module is busy and cannot hear it.
            QTest::qWait(workMs / 4);
            QCOMPARE(::write(fd, frame.constData(), size_t(frame.size())), ssize_t(frame.size()));
        }
        const QByteArray reply = readUntil(fd, P::ReplySize, Patience);
        // The failure message shows the time that actually passed, in ms.
        QVERIFY2(clock.elapsed() >= workMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(replyStatus(reply), timedCommand);
        if (busy) {
            // Only the first frame was heard.
            QVERIFY(readUntil(fd, 1, workMs + 200).isEmpty());
            // Lost bytes add up over rounds: after round r at least (r + 1) frames' worth of bytes
            // have been dropped.
            QVERIFY(sim.bytesLost() >= frame.size() * (round + 1));
            QCOMPARE(bootloader->framesReceived(quint8(timedCommand)), round + 1);
        }
    }
}

void TestOsdSim::modes_applicationHearsOnlyTheLoadersConnect()
{
    // The module and the bootloader share one mode object, so a Connect handled by the bootloader
    // silences the application.
    auto mode = std::make_shared<ModuleMode>(ModuleMode::Running::Application);
    ModuleResponder module(OsdParameters(), 12);
    BootloaderResponder bootloader;
    module.setMode(mode);
    bootloader.setMode(mode);
    const QList<QByteArray> frames = upgradeFrames(SimulatedFirmware::file(13));

    QCOMPARE(appVersion(module), 12);
    // While the application runs, the bootloader ignores everything except Connect, so this Check
    // gets no answer.
    QVERIFY(bootloader.feed(frames.at(1)).isEmpty());  // Check: not the application's business
    QCOMPARE(replyStatus(bootloader.feed(frames.first())), int(P::ConnectOk));
    QVERIFY(mode->inBootloader());
    // Once in the bootloader, the application is silent, and Check, which was ignored before, is
    // now answered.
    QCOMPARE(appVersion(module), -1);
    QCOMPARE(replyStatus(bootloader.feed(frames.at(1))), int(P::CheckOk));
}

void TestOsdSim::modes_goToAppStartsOnlyAWholeImage_data()
{
    QTest::addColumn<int>("loadedBlocks");  ///< -1 for all
    QTest::addColumn<bool>("changeFirstBlock");  ///< the image does not start with what Check was given
    QTest::addColumn<int>("goToAppStatus");
    QTest::addColumn<int>("version");  ///< the application's afterwards; -1 still in the bootloader

    QTest::newRow("whole image: the flashed application runs") << -1 << false << int(P::GoToAppOk) << 13;
    // Only a whole image whose start matches what Check was given leaves the bootloader. In every
    // other case GoToApp fails and the module stays silent.
    QTest::newRow("erased, nothing loaded: stays") << 0 << false << int(P::GoToAppFailed) << -1;
    QTest::newRow("half loaded: stays") << 16 << false << int(P::GoToAppFailed) << -1;
    QTest::newRow("image not the one checked: stays") << -1 << true << int(P::GoToAppFailed) << -1;
}

void TestOsdSim::modes_goToAppStartsOnlyAWholeImage()
{
    QFETCH(int, loadedBlocks);
    QFETCH(bool, changeFirstBlock);
    QFETCH(int, goToAppStatus);
    QFETCH(int, version);

    auto mode = std::make_shared<ModuleMode>(ModuleMode::Running::Application);
    auto module = std::make_shared<ModuleResponder>(OsdParameters(), 12);
    BootloaderResponder bootloader;
    module->setMode(mode);
    bootloader.setMode(mode);
    SimulatedFirmware::runFlashedImages(bootloader, module);
    QList<QByteArray> flashed;
    // Each flash event is recorded: the image when it is runnable, an empty array when it is not.
    // The erase is the first event, and it is empty.
    bootloader.addFlashListener([&flashed](const QByteArray &image, bool runnable) {
        flashed << (runnable ? image : QByteArray());
    });

    const QByteArray file = SimulatedFirmware::file(13);
    QList<QByteArray> frames = upgradeFrames(file);
    const QByteArray goToApp = frames.takeLast();
    // AppHead is never sent, so even the whole-image row starts the application without it.
    frames.removeLast();  // AppHead
    if (changeFirstBlock) {
        QByteArray other = file;
        // Changes body byte 5, which lies inside the 16 bytes Check was given. Frame 3, the first
        // LoadData, is taken from the changed file, so the loaded image no longer starts with what
        // was checked.
        other[P::HeadWordSize + 5] = char(other.at(P::HeadWordSize + 5) ^ 1);
        frames.replace(3, upgradeFrames(other).at(3));
    }
    if (loadedBlocks >= 0)
        frames = frames.mid(0, 3 + loadedBlocks);
    for (const QByteArray &frame : frames)
        QCOMPARE(replyStatus(bootloader.feed(frame)), int(quint8(frame.at(4))));

    QCOMPARE(replyStatus(bootloader.feed(goToApp)), goToAppStatus);
    QCOMPARE(mode->inBootloader(), version < 0);
    QCOMPARE(appVersion(*module), version);
    QCOMPARE(flashed.first(), QByteArray());  // the erase
    // A failed start leaves just the erase event. A started application adds a second event
    // holding the runnable image.
    QCOMPARE(flashed.size(), version < 0 ? 1 : 2);
}

// A module left in its bootloader by an interrupted upgrade is still there
// after a restart of osdsim; once flashed whole it runs its new application,
// also after the next restart.
void TestOsdSim::state_keptAcrossRestarts()
{
    PortFolder dir;
    QTemporaryDir work;
    QVERIFY(dir.isValid() && work.isValid());
    const QString state = work.filePath(QStringLiteral("flash.state"));
    const QString port = dir.filePath(QStringLiteral("COM3"));
    const QByteArray telemetry = request(Frame::CmdPollTelemetry);
    const QList<QByteArray> frames = upgradeFrames(SimulatedFirmware::file(13));

    {
        SimulatorProcess sim(osdsimProgram());
        // The boot fault makes the line vanish at the first LoadData, so only Connect, Check and
        // EraseFlash are answered, and the state file keeps a module stuck in its bootloader.
        QVERIFY2(sim.start(3, dir.path(), {"--state", state, "--boot-fault", "load=vanish"}), qPrintable(sim.errorString()));
        const int fd = openPort(port);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, telemetry.constData(), size_t(telemetry.size())), ssize_t(telemetry.size()));
        QCOMPARE(validFrames(readUntil(fd, Frame::Size)).size(), 1);
        QVERIFY(sendEach(fd, frames.mid(0, 3), P::ReplySize));  // Connect, Check, EraseFlash
        QCOMPARE(::write(fd, frames.at(3).constData(), size_t(frames.at(3).size())), ssize_t(frames.at(3).size()));
        QVERIFY(readUntil(fd, 1, 1000).isEmpty());  // the line went away
        ::close(fd);
    }
    // The two runs share the state file. The first finds the module in its bootloader and flashes
    // a whole image; the second must start straight into version 13.
    for (int run = 0; run < 2; ++run) {
        SimulatorProcess sim(osdsimProgram());
        QVERIFY2(sim.start(3, dir.path(), {"--state", state}), qPrintable(sim.errorString()));
        const int fd = openPort(port);
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        QCOMPARE(::write(fd, telemetry.constData(), size_t(telemetry.size())), ssize_t(telemetry.size()));
        // Run 0 expects silence, so it waits only 500 ms. Run 1 expects an answer, so it waits the
        // full Patience.
        const QList<QByteArray> answers = validFrames(readUntil(fd, Frame::Size, run == 0 ? 500 : Patience));
        if (run == 0) {
            QVERIFY(answers.isEmpty());  // waiting in the bootloader
            QVERIFY(sendEach(fd, frames, P::ReplySize));
        } else {
            QCOMPARE(answers.size(), 1);
            QCOMPARE(at(answers.first(), 3), quint8(13));
        }
    }
}

void TestOsdSim::state_unusableFileRefused_data()
{
    // The rows are a text that is not a state file, a header whose size exceeds what follows (64
    // claimed, 3 present), and a size beyond a module's flash.
    QTest::addColumn<QByteArray>("contents");  // "fifo" and "folder" stand for those
    QTest::newRow("not a state file") << QByteArray("hello\n");
    QTest::newRow("shorter than it says") << QByteArray("osdsim-flash 1 runnable=1 size=64\nabc");
    QTest::newRow("larger than a module's flash") << QByteArray("osdsim-flash 1 runnable=1 size=999999999\n");
    QTest::newRow("a FIFO") << QByteArray("fifo");
    QTest::newRow("a folder") << QByteArray("folder");
}

// Refused with the reason, before anything is published; never waits on a FIFO.
void TestOsdSim::state_unusableFileRefused()
{
    QFETCH(QByteArray, contents);
    PortFolder dir;
    QTemporaryDir work;
    QVERIFY(dir.isValid() && work.isValid());
    const QString state = work.filePath(QStringLiteral("flash.state"));
    // A FIFO would block a plain open until someone writes to it. The test only finishes within
    // Patience if osdsim refuses the FIFO without waiting on it.
    if (contents == "fifo")
        QVERIFY(::mkfifo(QFile::encodeName(state).constData(), 0600) == 0);
    else if (contents == "folder")
        QVERIFY(QDir().mkpath(state));
    else
        QVERIFY(TestFirmware::write(state, contents));

    QProcess sim;
    sim.start(osdsimProgram(), {"--port", "3", "--dir", dir.path(), "--state", state});
    QVERIFY(sim.waitForFinished(Patience));
    // Exit code 2 means refused. The message must name the state file, and no port link may exist.
    QCOMPARE(sim.exitCode(), 2);
    QVERIFY2(sim.readAllStandardError().contains(QFile::encodeName(state)), "the message names the file");
    QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("COM3"))).isSymLink());
}

void TestOsdSim::program_answersVersionAndListsItsOptions()
{
    QProcess sim;
    sim.start(osdsimProgram(), {"--version"});
    QVERIFY(sim.waitForFinished(Patience));
    QCOMPARE(sim.exitCode(), 0);
    // The expected text is built by joining string literals, with QOR_VERSION as the second part.
    QCOMPARE(sim.readAllStandardOutput().trimmed(), QByteArray("osdsim " QOR_VERSION));

    sim.start(osdsimProgram(), {"--help"});
    QVERIFY(sim.waitForFinished(Patience));
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray help = sim.readAllStandardOutput();
    // Every listed option must appear in the help output. The failure message names the missing
    // option.
    for (const char *option : {"--erase-ms-per-kib", "--write-ms-per-block", "--latency", "--modes",
                               "--in-bootloader", "--state", "--exit-with-parent", "--replay", "--version"})
        QVERIFY2(help.contains(option), option);
}

// A parent killed outright runs no clean-up: osdsim ends by itself and takes its port with it.
void TestOsdSim::program_endsWithItsParent()
{
    PortFolder dir;
    QVERIFY(dir.isValid());
    const QString port = dir.filePath(QStringLiteral("COM4"));
    QProcess parent;
    // sh -c passes the following arguments as $0 (the osdsim path) and $1 (the port folder). The
    // shell starts osdsim in the background, prints its pid and then waits, so the shell stays its
    // parent until it is killed.
    parent.start(QStringLiteral("/bin/sh"),
                 {"-c", "\"$0\" --port 4 --dir \"$1\" --exit-with-parent >/dev/null & echo $!; wait", osdsimProgram(),
                  dir.path()});
    QVERIFY(parent.waitForReadyRead(Patience));
    const pid_t sim = pid_t(parent.readLine().trimmed().toInt());
    QVERIFY(sim > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(port).isSymLink(), Patience);

    ::kill(pid_t(parent.processId()), SIGKILL);
    QVERIFY(parent.waitForFinished(Patience));
    // A zombie counts as ended, because after its parent dies the orphan is reaped by some other
    // process, not by this test.
    QTRY_VERIFY_WITH_TIMEOUT(!isRunning(sim), Patience);
    QVERIFY(!QFileInfo(port).isSymLink());
}

// The host asks in another order than the record did: each command still
// gets its own answers in their recorded order, then silence.
void TestOsdSim::replay_answersEachCommandInItsRecordedTurn()
{
    const RecordedSession session = recordedSession();
    ReplayResponder replay(session.log);
    // Five frames were sent in the record; events such as Connect and the time-out are not frames.
    QCOMPARE(replay.recordedFrames(), qsizetype(5));

    const QByteArray poll = request(Frame::CmdPollTelemetry);
    // Read-params is asked first, even though it was second in the record, and gets its answer
    // with the two pieces joined.
    QCOMPARE(replay.feed(request(Frame::CmdReadParams)), session.parameters);
    QByteArray damagedPoll = poll;
    // Flipping one bit in byte 10 damages the frame. It gets no answer and does not use up a turn,
    // so the next intact poll still gets telemetry1.
    damagedPoll[10] = char(damagedPoll.at(10) ^ 1);
    QCOMPARE(replay.feed(damagedPoll), QByteArray());  // the module takes no damaged frame
    QCOMPARE(replay.feed(poll), session.telemetry1);
    // A frame in two pieces is answered once it is whole.
    QCOMPARE(replay.feed(poll.left(30)), QByteArray());
    // A 64-byte poll split as 30 + 34 bytes is answered only after the second piece. Its turn is
    // the recorded garbled answer, stray bytes included.
    QCOMPARE(replay.feed(poll.mid(30)), session.garbled);
    // The recorded time-out replays as silence, and it uses up a poll turn.
    QCOMPARE(replay.feed(poll), QByteArray());  // the time-out
    QCOMPARE(replay.feed(poll), session.telemetry2);
    QCOMPARE(replay.remainingAnswers(), qsizetype(0));
    // With all answers used up, every command, read-params included, gets silence.
    QCOMPARE(replay.feed(poll), QByteArray());
    QCOMPARE(replay.feed(request(Frame::CmdReadParams)), QByteArray());
}

// The program reads the record's text from a file and answers over its port.
void TestOsdSim::replay_programAnswersOverItsPort()
{
    PortFolder dir;
    QTemporaryDir work;
    QVERIFY(dir.isValid() && work.isValid());
    const RecordedSession session = recordedSession();
    const QString file = work.filePath(QStringLiteral("link-record.csv"));
    // The record goes through its text form, so the program's parser is tested along with the
    // replay.
    QVERIFY(TestFirmware::write(file, TrafficRecordText::write(session.log)));

    SimulatorProcess sim(osdsimProgram());
    QVERIFY2(sim.start(5, dir.path(), {"--replay", file}), qPrintable(sim.errorString()));
    const int fd = openPort(dir.filePath(QStringLiteral("COM5")));
    QVERIFY(fd >= 0);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    const auto ask = [fd](const QByteArray &frame, int expected, int patienceMs) {
        if (::write(fd, frame.constData(), size_t(frame.size())) != ssize_t(frame.size()))
            return QByteArray("write failed");
        return readUntil(fd, expected, patienceMs);
    };
    const QByteArray poll = request(Frame::CmdPollTelemetry);
    QCOMPARE(ask(poll, Frame::Size, Patience), session.telemetry1);
    QCOMPARE(ask(request(Frame::CmdReadParams), Frame::Size, Patience), session.parameters);
    // Reads the exact length of the garbled answer, noise bytes included.
    QCOMPARE(ask(poll, int(session.garbled.size()), Patience), session.garbled);
    // The time-out turn and the end of the record are both expected as 300 ms of silence.
    QCOMPARE(ask(poll, 1, 300), QByteArray());
    QCOMPARE(ask(poll, Frame::Size, Patience), session.telemetry2);
    QCOMPARE(ask(poll, 1, 300), QByteArray());
}

void TestOsdSim::replay_unusableRecordRefused_data()
{
    QTest::addColumn<QByteArray>("contents");  // "fifo", "folder", "missing" and "huge" stand for those
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("message");  // part of it; "<file>" stands for the record's path

    const QStringList none;
    QTest::newRow("not a record") << QByteArray("hello\n") << none << QByteArray("<file>: line 1");
    QTest::newRow("a damaged entry line")
        << QByteArray("# traffic record, format 1\n# started 2024-05-01T10:32:00.123Z\n# dropped 0\n"
                      "seconds,what,size,data\n0.000000,sent,64,ABZZ\n")
        << none << QByteArray("<file>: line 5");
    // An empty log written as text is well formed, but it is refused because it holds no frame to
    // replay.
    QTest::newRow("no frame sent") << TrafficRecordText::write(TrafficLog{QDateTime::currentDateTimeUtc(), {}, 0})
                                   << none << QByteArray("nothing to replay");
    QTest::newRow("larger than a record") << QByteArray("huge") << none << QByteArray("<file>: larger");
    QTest::newRow("a FIFO") << QByteArray("fifo") << none << QByteArray("<file>: not a regular file");
    QTest::newRow("a folder") << QByteArray("folder") << none << QByteArray("<file>: not a regular file");
    QTest::newRow("missing") << QByteArray("missing") << none << QByteArray("<file>: no such file");
    // A valid record combined with a module option such as --silent is refused, and the message
    // names that option.
    QTest::newRow("with a module option") << TrafficRecordText::write(recordedSession().log)
                                          << QStringList{"--silent", "3"} << QByteArray("--silent");
}

// Refused with the reason before anything is published; never waits on a FIFO.
void TestOsdSim::replay_unusableRecordRefused()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    PortFolder dir;
    QTemporaryDir work;
    QVERIFY(dir.isValid() && work.isValid());
    const QString file = work.filePath(QStringLiteral("link-record.csv"));
    if (contents == "fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    } else if (contents == "folder") {
        QVERIFY(QDir().mkpath(file));
    } else if (contents == "huge") {
        // Resizing the file to one byte over MaxReadBytes makes it too large without writing any
        // content.
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(TrafficRecordText::MaxReadBytes + 1));
    } else if (contents != "missing") {
        QVERIFY(TestFirmware::write(file, contents));
    }

    QProcess sim;
    sim.start(osdsimProgram(), QStringList{"--port", "3", "--dir", dir.path(), "--replay", file} + options);
    QVERIFY(sim.waitForFinished(Patience));
    QCOMPARE(sim.exitCode(), 2);
    const QByteArray error = sim.readAllStandardError();
    QVERIFY2(error.contains(message.replace("<file>", QFile::encodeName(file))), error.constData());
    QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("COM3"))).isSymLink());
}

QTEST_GUILESS_MAIN(TestOsdSim)
#include "tst_osdsim.moc"
