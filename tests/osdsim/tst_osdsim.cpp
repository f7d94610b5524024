// The simulated module: its application protocol without a port, and its
// pseudo-terminal transport with the delivery faults.
#include "bootloaderresponder.h"
#include "frame.h"
#include "frameparser.h"
#include "loaderprotocol.h"
#include "moduleresponder.h"
#include "osdsimulator.h"
#include "portfolder.h"
#include "simulatedfirmware.h"
#include "testfirmware.h"

#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ModuleFaults)

namespace {

QByteArray request(quint8 code, quint8 flash = 0, quint8 charIndex = 0, const QByteArray &payload = QByteArray())
{
    DeviceState state;
    state.charIndex = charIndex;
    std::copy(payload.cbegin(), payload.cend(), state.charBuffer.begin());
    QByteArray frame(Frame::Size, '\0');
    Frame::buildFrame(reinterpret_cast<quint8 *>(frame.data()), code, flash, state);
    return frame;
}

QList<QByteArray> validFrames(const QByteArray &bytes)
{
    QList<QByteArray> frames;
    FrameParser parser;
    parser.feedBytes(bytes, [&frames](const quint8 *f) {
        frames.append(QByteArray(reinterpret_cast<const char *>(f), Frame::Size));
    });
    return frames;
}

quint8 at(const QByteArray &frame, int i)
{
    return quint8(frame.at(i));
}

// One loader frame with this payload.
QByteArray loaderFrame(const quint8 *payload, int length)
{
    quint8 frame[LoaderProtocol::MaxFrameSize];
    const int size = LoaderProtocol::buildFrame(frame, payload, quint8(length));
    return QByteArray(reinterpret_cast<const char *>(frame), size);
}

// The loader's frames for a whole upgrade with `file`, in order; GoToApp last.
QList<QByteArray> upgradeFrames(const QByteArray &file)
{
    namespace P = LoaderProtocol;
    const auto *bytes = reinterpret_cast<const quint8 *>(file.constData());
    const int bodySize = int(file.size()) - P::HeadWordSize;
    quint8 payload[P::MaxPayload];
    QList<QByteArray> frames;
    frames << loaderFrame(payload, P::connectPayload(payload, bytes));
    frames << loaderFrame(payload, P::offsetBlockPayload(payload, P::Check, 0, bytes + P::HeadWordSize, 16));
    frames << loaderFrame(payload, P::erasePayload(payload, quint32(bodySize)));
    for (int offset = 0; offset < bodySize; offset += P::MaxBlock) {
        frames << loaderFrame(payload, P::offsetBlockPayload(payload, P::LoadData, quint32(offset),
                                                             bytes + P::HeadWordSize + offset,
                                                             qMin(P::MaxBlock, bodySize - offset)));
    }
    frames << loaderFrame(payload, P::bareCommandPayload(payload, P::AppHead));
    frames << loaderFrame(payload, P::bareCommandPayload(payload, P::GoToApp));
    return frames;
}

// Answers with its input, so a test sees that every responder is fed.
class EchoResponder : public SimResponder
{
public:
    QByteArray feed(const QByteArray &bytes) override { return bytes.startsWith("\xEB\x90") ? bytes : QByteArray(); }
};

// Answers "ok" to "hello" and asks for the line to go away on "unplug".
class UnplugResponder : public SimResponder
{
public:
    QByteArray feed(const QByteArray &bytes) override
    {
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

} // namespace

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
};

void TestOsdSim::reply_data()
{
    QTest::addColumn<quint8>("code");
    QTest::addColumn<quint8>("flash");
    QTest::addColumn<bool>("failFlash");
    QTest::addColumn<quint8>("flashAnswer");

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
    ModuleResponder module(OsdParameters(), 15);
    ModuleFaults faults;
    faults.failFlash = failFlash;
    module.setFaults(faults);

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
    OsdParameters initial;
    initial.voltageAlarm = 12.5f;
    initial.heightMaxAlarm = -300;
    initial.rightIndent = 0xFF;
    ModuleResponder module(initial);

    // The read reply carries the record in bytes 6..19 exactly as the host encodes it.
    const QByteArray answer = validFrames(module.feed(request(Frame::CmdReadParams))).value(0);
    QByteArray expected(Frame::Size, '\0');
    initial.encodeTo(reinterpret_cast<quint8 *>(expected.data()));
    QCOMPARE(answer.mid(6, 56), expected.mid(6, 56));

    OsdParameters written;
    written.screenType = 2;
    written.voltageAlarm = 9.9f;
    written.reserved1 = 0x12;
    DeviceState state;
    state.params = written;
    QByteArray write(Frame::Size, '\0');
    Frame::buildFrame(reinterpret_cast<quint8 *>(write.data()), Frame::CmdWriteParams, 0, state);
    QCOMPARE(at(validFrames(module.feed(write)).value(0), 5), quint8(Frame::CmdWriteParams));
    QCOMPARE(module.parameters(), OsdParameters::decodeFrom(reinterpret_cast<const quint8 *>(write.constData())));
}

void TestOsdSim::characters_allKept()
{
    ModuleResponder module;
    for (int index = 0; index < 256; ++index) {
        const QByteArray glyph(Frame::CharPayloadSize, char(index));
        const QByteArray ack = validFrames(module.feed(request(Frame::CmdWriteChar, 0, quint8(index), glyph))).value(0);
        QCOMPARE(at(ack, 6), quint8(index));
        QCOMPARE(at(ack, 7), quint8(1));
    }
    QCOMPARE(module.charactersStored(), 256);
    QCOMPARE(module.character(200), QByteArray(Frame::CharPayloadSize, char(200)));
    QCOMPARE(module.commandCount(Frame::CmdWriteChar), 256);
}

void TestOsdSim::upgrade_runsFlashedImage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("goToApp");  // the run gets as far as GoToApp
    QTest::addColumn<int>("version");   // what the module reports afterwards (it starts at 12)

    QTest::newRow("simulated firmware 1.30") << SimulatedFirmware::file(13) << true << 13;
    QTest::newRow("simulated firmware, one block") << SimulatedFirmware::file(200, 1) << true << 200;
    QTest::newRow("stopped before GoToApp") << SimulatedFirmware::file(13) << false << 12;
    QTest::newRow("a test pattern names no version") << TestFirmware::file(TestFirmware::body(4096)) << true << 12;
    QByteArray badCheck = SimulatedFirmware::file(13);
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

    auto module = std::make_shared<ModuleResponder>(OsdParameters(), 12);
    BootloaderResponder bootloader;
    SimulatedFirmware::runFlashedImages(bootloader, module);
    QList<QByteArray> frames = upgradeFrames(file);
    if (!goToApp)
        frames.removeLast();
    for (const QByteArray &frame : frames) {
        const QByteArray reply = bootloader.feed(frame);
        quint8 payload[LoaderProtocol::ParserDestinationSize];
        QVERIFY(LoaderProtocol::parseReplies(reinterpret_cast<const quint8 *>(reply.constData()), int(reply.size()),
                                             payload));
        QCOMPARE(LoaderProtocol::decodeReply(payload).status, quint8(frame.at(4)));  // each step succeeds
    }
    QCOMPARE(bootloader.image(), file.mid(LoaderProtocol::HeadWordSize));
    QCOMPARE(at(validFrames(module->feed(request(Frame::CmdPollTelemetry))).value(0), 3), quint8(version));
}

void TestOsdSim::faults_data()
{
    QTest::addColumn<ModuleFaults>("faults");
    QTest::addColumn<quint8>("code");
    QTest::addColumn<int>("validReplies");  ///< out of 6 requests
    QTest::addColumn<int>("extraBytes");    ///< bytes beyond the 64-byte replies
    QTest::addColumn<int>("ackIndex");      ///< byte 6 of a character reply, -1 n/a
    QTest::addColumn<int>("ackStatus");

    ModuleFaults f;
    QTest::newRow("healthy") << f << quint8(33) << 6 << 0 << -1 << -1;
    f = {}; f.silentAfterFrames = 2;
    QTest::newRow("silent after 2") << f << quint8(33) << 2 << -128 * 2 << -1 << -1;
    f = {}; f.silentAfterFrames = 0;
    QTest::newRow("silent from start") << f << quint8(18) << 0 << -64 * 6 << -1 << -1;
    f = {}; f.damageCrcEvery = 3;
    QTest::newRow("every third CRC damaged") << f << quint8(33) << 4 << 0 << -1 << -1;
    f = {}; f.noiseBytes = 5;
    QTest::newRow("noise before replies") << f << quint8(33) << 6 << 30 << -1 << -1;
    f = {}; f.falseHeaderBytes = 10;
    QTest::newRow("false header before replies") << f << quint8(33) << 6 << 12 * 6 << -1 << -1;
    f = {}; f.ignoredCommand = 2;
    QTest::newRow("write ignored") << f << quint8(2) << 0 << -64 * 6 << -1 << -1;
    f = {}; f.neverAckChars = true;
    QTest::newRow("characters never acknowledged") << f << quint8(1) << 0 << -64 * 6 << -1 << -1;
    f = {}; f.wrongAckIndex = true;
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
    for (int i = 0; i < 6; ++i)
        out += module.feed(request(code, 0, 9, QByteArray(54, 'x')));
    const QList<QByteArray> replies = validFrames(out);
    QCOMPARE(replies.size(), validReplies);
    QCOMPARE(out.size(), 6 * Frame::Size + extraBytes);
    if (ackIndex >= 0) {
        QCOMPARE(int(at(replies[0], 6)), ackIndex);
        QCOMPARE(int(at(replies[0], 7)), ackStatus);
    }
    QCOMPARE(module.framesReceived(), 6);
}

void TestOsdSim::input_splitAndForeignBytes()
{
    ModuleResponder module;
    const QByteArray frame = request(Frame::CmdPollTelemetry);
    // A loader frame on the same line is not this protocol's business.
    const QByteArray loader = QByteArray::fromHex("eb90010101" "1021");
    QByteArray out = module.feed(loader);
    QVERIFY(out.isEmpty());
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
    options.portNumber = 4;
    options.portFolder = dir.path();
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
    QCOMPARE(validFrames(readUntil(fd, Frame::Size)).size(), 1);

    const QByteArray loader = QByteArray::fromHex("eb900101011021");
    QCOMPARE(::write(fd, loader.constData(), size_t(loader.size())), ssize_t(loader.size()));
    QCOMPARE(readUntil(fd, loader.size()), loader);

    sim.sendRaw("unprompted");
    QCOMPARE(readUntil(fd, 10), QByteArray("unprompted"));
    ::close(fd);

    sim.stop();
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
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7 + i / 251);
    sim.sendRaw(block);
    QTest::qWait(100);
    QCOMPARE(readUntil(fd, int(block.size())), block);
    ::close(fd);
}

QTEST_GUILESS_MAIN(TestOsdSim)
#include "tst_osdsim.moc"
