/*
 * Tests the 64-byte request and reply frames exchanged with the module: the CRC, the encoder's
 * byte positions, the decode-then-encode round trip of the parameter record, the streaming
 * FrameParser and the shared DeviceState. Requests come from Frame::buildFrame through builtFrame.
 * Module replies are assembled by hand in replyFrame and sealed with Frame::sealFrame. Parser
 * tests feed byte streams to FrameParser::feedBytes, with a Collector recording each frame it
 * dispatches. Several of them also read rxState and rxIndex, to check that feeding a stream whole
 * or one byte at a time leaves the parser in the same state.
 */
#include "crc16.h"
#include "devicestate.h"
#include "frame.h"
#include "frameparser.h"
#include "osdparameters.h"

#include <QThread>
#include <QtTest>
#include <atomic>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Copies exactly Frame::Size bytes, the fixed frame length, from a built or dispatched frame.
QByteArray bytesOf(const quint8 *frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame), Frame::Size);
}

// A request frame exactly as the encoder makes it: header, flash byte, code, no payload.
QByteArray builtFrame(quint8 command, quint8 flashRequest = 0, const DeviceState &state = DeviceState())
{
    // The DeviceState supplies the fields that the parameter and character commands copy in; a
    // default one is all zero, as buildFrame_writeParams_allZeroBeforeAnyReply checks.
    quint8 tx[Frame::Size];
    Frame::buildFrame(tx, command, flashRequest, state);
    return bytesOf(tx);
}

// A module reply with a valid CRC; payload bytes are set by the caller.
QByteArray replyFrame(quint8 code, quint8 fill = 0)
{
    quint8 f[Frame::Size];
    // The fill goes in first, so the header, length and code bytes overwrite it, while byte 4 and
    // the payload keep it until sealFrame writes the CRC.
    memset(f, fill, sizeof f);
    f[0] = 0xAB;
    f[1] = 0xCD;
    f[2] = 6;
    f[3] = 12;
    f[5] = code;
    Frame::sealFrame(f);
    return bytesOf(f);
}

struct Collector
{
    QList<QByteArray> frames;
    // The lambda captures this, so the Collector must outlive every feedBytes call given its
    // dispatcher; each dispatched frame is copied.
    FrameParser::Dispatcher dispatcher()
    {
        return [this](const quint8 *frame) { frames.append(bytesOf(frame)); };
    }
};

} // namespace

class tst_FrameCodec : public QObject
{
    Q_OBJECT

private slots:
    void crc_checkValues_data();
    void crc_checkValues();
    void crc_incrementalEqualsWhole();

    void buildFrame_goldenRequests_data();
    void buildFrame_goldenRequests();
    void buildFrame_writeParams_fieldPositions();
    void buildFrame_writeParams_allZeroBeforeAnyReply();
    void buildFrame_writeChar_sendsIndexAnd54Bytes();
    void voltageToWire_data();
    void voltageToWire();

    void record_roundTrip_data();
    void record_roundTrip();
    void record_decodesVoltageInTenths();

    void parser_splitReads_data();
    void parser_splitReads();
    void parser_headerCases_data();
    void parser_headerCases();
    void parser_damagedFrameThenGood();
    void parser_resynchronisesAfterFalseHeader_data();
    void parser_resynchronisesAfterFalseHeader();
    void parser_headerBytesInsidePayloadAreData();
    void parser_stateCarriesAcrossCalls();
    void parser_recoversAfterAnyGarbage();

    void deviceState_snapshotsAreNeverTorn();
};

void tst_FrameCodec::crc_checkValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    QTest::newRow("digits 1 to 9") << QByteArray("123456789") << 0x31C3;
    QTest::newRow("abc") << QByteArray("abc") << 0x9DD6;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("single zero byte") << hex("00") << 0;
    QTest::newRow("all ones") << hex("ffff") << 0x1D0F;
}

void tst_FrameCodec::crc_checkValues()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(crc16(reinterpret_cast<const quint8 *>(data.constData()), data.size()), quint16(crc));
}

void tst_FrameCodec::crc_incrementalEqualsWhole()
{
    const QByteArray data("the quick brown fox jumps over the lazy dog");
    const auto *p = reinterpret_cast<const quint8 *>(data.constData());
    // Seeding crc16Update with the CRC of the first 10 bytes must give the CRC of the whole text,
    // so the two functions chain over split buffers.
    QCOMPARE(crc16Update(crc16(p, 10), p + 10, data.size() - 10), crc16(p, data.size()));
}

void tst_FrameCodec::buildFrame_goldenRequests_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("flash");
    QTest::addColumn<QByteArray>("expected");
    // The 6-byte head, 56 zero payload bytes and 2 CRC bytes make the 64-byte frame; in a request,
    // byte 4 is the flash request and byte 5 the command code.
    const QByteArray zeros(56, '\0');
    QTest::newRow("read parameters") << int(Frame::CmdReadParams) << 0
                                     << hex("abcd00000012") + zeros + hex("406e");
    QTest::newRow("telemetry poll") << int(Frame::CmdPollTelemetry) << 0
                                    << hex("abcd00000021") + zeros + hex("41eb");
    // Written with a zero CRC and then sealed, this row checks the flash byte at position 4
    // without a hand-computed CRC.
    QByteArray idleWithFlash = hex("abcd00000100") + zeros + hex("0000");
    Frame::sealFrame(reinterpret_cast<quint8 *>(idleWithFlash.data()));
    QTest::newRow("idle carrying a flash request") << int(Frame::CmdIdle) << 1 << idleWithFlash;
    // Code 7 must give the same bytes as an idle request.
    QTest::newRow("unknown code goes out as idle") << 7 << 0 << builtFrame(Frame::CmdIdle);
}

void tst_FrameCodec::buildFrame_goldenRequests()
{
    QFETCH(int, command);
    QFETCH(int, flash);
    QFETCH(QByteArray, expected);
    QCOMPARE(builtFrame(quint8(command), quint8(flash)).toHex(), expected.toHex());
}

void tst_FrameCodec::buildFrame_writeParams_fieldPositions()
{
    DeviceState state;
    state.params.voltageAlarm = 12.58f;
    state.params.distanceAlarm = 500;
    state.params.heightMaxAlarm = 0x1234;
    state.params.heightMinAlarm = -2;
    state.params.satCountAlarm = 7;
    state.params.reserved1 = 0x12;
    state.params.reserved2 = 0x34;
    state.params.rightIndent = 0xFF;
    state.params.leftIndent = 1;
    state.params.screenType = 2;
    // Bytes 6 to 19 hold the record: voltage, distance, maximum and minimum height as
    // little-endian 16-bit words, then satellite count, the two reserved bytes, right indent, left
    // indent and screen type, one byte each.
    const QByteArray f = builtFrame(Frame::CmdWriteParams, 0, state);

    QCOMPARE(f.mid(0, 6).toHex(), QByteArray("abcd00000002"));
    // voltage 12.58 V travels as 125 tenths; max altitude comes before min altitude
    QCOMPARE(f.mid(6, 14).toHex(), QByteArray("7d00f401341 2feff0712 34ff0102").replace(" ", ""));
    // The rest of the payload, bytes 20 to 61, stays zero, and the frame must still carry a
    // matching CRC.
    QCOMPARE(f.mid(20, 42), QByteArray(42, '\0'));
    QVERIFY(Frame::frameCrcMatches(reinterpret_cast<const quint8 *>(f.constData())));
}

void tst_FrameCodec::buildFrame_writeParams_allZeroBeforeAnyReply()
{
    const QByteArray f = builtFrame(Frame::CmdWriteParams);
    QCOMPARE(quint8(f[5]), quint8(2));
    // An untouched DeviceState sends a parameter write of all zeros.
    QCOMPARE(f.mid(6, 56), QByteArray(56, '\0'));
}

void tst_FrameCodec::buildFrame_writeChar_sendsIndexAnd54Bytes()
{
    DeviceState state;
    state.charIndex = 0xC3;
    // Every one of the 64 buffer bytes gets a distinct value, so a shifted or overlong copy would
    // show.
    for (int i = 0; i < 64; ++i)
        state.charBuffer[i] = quint8(i + 1);
    const QByteArray f = builtFrame(Frame::CmdWriteChar, 0, state);

    // Code 1, then the index at byte 6 and a zero at byte 7; buffer bytes 0 to 53 fill bytes 8 to
    // 61, right up to the CRC.
    QCOMPARE(quint8(f[5]), quint8(1));
    QCOMPARE(quint8(f[6]), quint8(0xC3));
    QCOMPARE(quint8(f[7]), quint8(0));
    for (int i = 0; i < 54; ++i)
        QCOMPARE(quint8(f[8 + i]), quint8(i + 1));  // padding lines 55..64 are not sent
    QVERIFY(Frame::frameCrcMatches(reinterpret_cast<const quint8 *>(f.constData())));
}

void tst_FrameCodec::voltageToWire_data()
{
    QTest::addColumn<float>("volts");
    QTest::addColumn<int>("wire");
    // Tenths are truncated, not rounded: 12.58 goes out as 125.
    QTest::newRow("12.58 truncates to 125") << 12.58f << 125;
    QTest::newRow("11.15 truncates to 111") << 11.15f << 111;
    QTest::newRow("99.99 is the form's maximum") << 99.99f << 999;
    // The float nearest a tenth may lie just below it: still that many tenths.
    QTest::newRow("0.7 is 7 tenths") << 0.7f << 7;
    QTest::newRow("25.9 is 259 tenths") << 25.9f << 259;
    QTest::newRow("-0.7 is -7 tenths") << -0.7f << -7;
    QTest::newRow("3276.7 is the largest tenth") << 3276.7f << 32767;
    QTest::newRow("zero") << 0.0f << 0;
    QTest::newRow("negative truncates toward zero") << -1.25f << -12;
    // 3276.75 still gives 32767, the largest signed 16-bit value; anything out of range, and NaN,
    // gives -32768.
    QTest::newRow("largest that fits") << 3276.75f << 32767;
    QTest::newRow("too large") << 5000.0f << -32768;
    QTest::newRow("too small") << -5000.0f << -32768;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << -32768;
}

void tst_FrameCodec::voltageToWire()
{
    QFETCH(float, volts);
    QFETCH(int, wire);
    QCOMPARE(int(OsdParameters::voltageToWire(volts)), wire);
}

void tst_FrameCodec::record_roundTrip_data()
{
    QTest::addColumn<QByteArray>("record");  // bytes 6..19 as the module sends them
    QTest::newRow("typical") << hex("7d00f4013412feff071234ff0102");
    // Bytes 15 and 16, the two reserved fields, must survive decode and encode unchanged.
    QTest::newRow("reserved bytes carried through") << hex("00000000000000000012340000 01").replace(" ", "");
    QTest::newRow("right indent 1 and left indent 0xFF stay as sent") << hex("0000000000000000000000 01ff01").replace(" ", "");
    QTest::newRow("extremes") << hex("0080ff7f0080ff7fff ffffffff ff").replace(" ", "");
    // Little-endian 0x0103 is 259 tenths, 25.9 V, whose float lies just below 25.9; re-encoding
    // must still give 259.
    QTest::newRow("voltage whose float lies below its tenth") << hex("0301000000000000000000000000");
}

void tst_FrameCodec::record_roundTrip()
{
    QFETCH(QByteArray, record);
    // Each row must be exactly the 14 record bytes, which replace bytes 6 to 19 of a sealed reply.
    QCOMPARE(record.size(), 14);
    QByteArray in = replyFrame(Frame::CmdReadParams);
    in.replace(6, 14, record);
    // decodeFrom reads the record from a whole reply frame; the result is re-encoded through a
    // parameter write and must give back the same 14 bytes.
    const OsdParameters p = OsdParameters::decodeFrom(reinterpret_cast<const quint8 *>(in.constData()));

    DeviceState state;
    state.params = p;
    const QByteArray out = builtFrame(Frame::CmdWriteParams, 0, state);
    QCOMPARE(out.mid(6, 14).toHex(), record.toHex());
}

void tst_FrameCodec::record_decodesVoltageInTenths()
{
    QByteArray in = replyFrame(Frame::CmdReadParams);
    // 125 tenths decode to 12.5 V, and byte 17 is the right indent.
    in[6] = char(125);
    in[17] = char(0x01);
    const OsdParameters p = OsdParameters::decodeFrom(reinterpret_cast<const quint8 *>(in.constData()));
    QCOMPARE(p.voltageAlarm, 12.5f);
    QCOMPARE(p.rightIndent, quint8(1));
}

void tst_FrameCodec::parser_splitReads_data()
{
    QTest::addColumn<QList<int>>("chunks");
    QTest::newRow("one read") << QList<int>{64};
    QTest::newRow("10, 30 and 24") << QList<int>{10, 30, 24};
    QTest::newRow("header split from body") << QList<int>{1, 1, 62};
    QTest::newRow("byte by byte") << QList<int>(64, 1);
}

void tst_FrameCodec::parser_splitReads()
{
    QFETCH(QList<int>, chunks);
    // The 0x5A fill gives the payload non-zero bytes.
    const QByteArray frame = replyFrame(Frame::CmdPollTelemetry, 0x5A);
    FrameParser parser;
    Collector got;
    int at = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        // Checked before each chunk is fed, so no frame may be dispatched until the chunk holding
        // byte 63 arrives.
        QCOMPARE(got.frames.size(), 0);  // nothing before the last byte
        parser.feedBytes(frame.mid(at, chunks[i]), got.dispatcher());
        at += chunks[i];
    }
    QCOMPARE(got.frames, QList<QByteArray>{frame});
}

void tst_FrameCodec::parser_headerCases_data()
{
    // The reply without its two header bytes, so each row supplies its own header bytes.
    const QByteArray body = replyFrame(Frame::CmdReadParams).mid(2);
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("frames");
    QTest::newRow("AB AB CD starts a frame") << hex("ab") + hex("abcd") + body << 1;
    // Only AB directly followed by CD is a header.
    QTest::newRow("AB 00 CD does not") << hex("ab00cd") + body << 0;
    QTest::newRow("noise before the header") << hex("0102cdab00ff") + hex("abcd") + body << 1;
    QTest::newRow("CD alone does not") << hex("cd") + body << 0;
    // 2 + 61 = 63 bytes, one short of a frame, so nothing is dispatched yet.
    QTest::newRow("short frame is held, not dispatched") << hex("abcd") + body.left(61) << 0;
}

void tst_FrameCodec::parser_headerCases()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, frames);
    FrameParser parser;
    Collector got;
    parser.feedBytes(stream, got.dispatcher());
    QCOMPARE(got.frames.size(), frames);
}

void tst_FrameCodec::parser_damagedFrameThenGood()
{
    QByteArray damaged = replyFrame(Frame::CmdReadParams);
    // Flipping one payload bit breaks the CRC, so only the following good frame is dispatched.
    damaged[30] = char(damaged[30] ^ 0x01);
    const QByteArray good = replyFrame(Frame::CmdPollTelemetry);
    FrameParser parser;
    Collector got;
    parser.feedBytes(damaged + good, got.dispatcher());
    QCOMPARE(got.frames, QList<QByteArray>{good});
    // State 0 with index 2 is what the parser holds after dispatching the last frame with no bytes
    // pending.
    QCOMPARE(parser.rxState(), quint16(0));
    QCOMPARE(parser.rxIndex(), quint16(2));
}

void tst_FrameCodec::parser_resynchronisesAfterFalseHeader_data()
{
    // A false header takes the next 62 bytes as a frame; when its CRC fails,
    // the real header among them must still be found.
    const QByteArray good = replyFrame(Frame::CmdReadParams, 0x33);
    const QByteArray poll = replyFrame(Frame::CmdPollTelemetry);
    const QByteArray tenBytes = hex("00112233445566778899");
    QByteArray withHeaderInPayload = replyFrame(Frame::CmdPollTelemetry);
    // Header bytes at positions 20 and 21 of a sealed frame, used by the joined-mid-frame row.
    withHeaderInPayload[20] = char(0xAB);
    withHeaderInPayload[21] = char(0xCD);
    Frame::sealFrame(reinterpret_cast<quint8 *>(withHeaderInPayload.data()));

    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::newRow("false header and ten bytes, then a frame")
        << hex("abcd") + tenBytes + good << QList<QByteArray>{good};
    QTest::newRow("false header right before a frame") << hex("abcd") + good << QList<QByteArray>{good};
    QTest::newRow("false header and ten bytes before every reply")
        << hex("abcd") + tenBytes + good + hex("abcd") + tenBytes + poll + hex("abcd") + tenBytes + good
        << QList<QByteArray>{good, poll, good};
    QTest::newRow("two false headers in a row")
        << hex("abcd01abcd02") + good << QList<QByteArray>{good};
    // The AB among the taken bytes plus good's AB CD gives AB AB CD, which the rescan must still
    // take as a header.
    QTest::newRow("AB AB CD among the taken bytes") << hex("abcd0102ab") + good << QList<QByteArray>{good};
    // 2 header bytes + 60 fill bytes + good's first two bytes make 64, so the real header lies in
    // the last two taken bytes.
    QTest::newRow("real header in the last two taken bytes")
        << hex("abcd") + QByteArray(60, '\x11') + good << QList<QByteArray>{good};
    // With 61 fill bytes only good's AB is among the 64 taken, and its CD is the next byte.
    QTest::newRow("real header split: AB last taken, CD next")
        << hex("abcd") + QByteArray(61, '\x11') + good << QList<QByteArray>{good};
    // Starting at byte 8 joins the frame midway; its payload header at bytes 20 and 21 opens a
    // false frame that fails, and good must still be found.
    QTest::newRow("joined mid-frame at a header in its payload")
        << withHeaderInPayload.mid(8) + good << QList<QByteArray>{good};
    // The 30-byte fragment takes poll's first 34 bytes to reach 64; when the CRC fails, poll's
    // header among them must be found.
    QTest::newRow("frame cut short, then a good one")
        << good.left(30) + poll
        << QList<QByteArray>{poll};
    // 2 + 10 + 60 = 72 bytes hold no good frame.
    QTest::newRow("false header, no frame: nothing")
        << hex("abcd") + tenBytes + QByteArray(60, '\x22') << QList<QByteArray>{};
}

void tst_FrameCodec::parser_resynchronisesAfterFalseHeader()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, expected);

    FrameParser whole;
    Collector gotWhole;
    whole.feedBytes(stream, gotWhole.dispatcher());
    QCOMPARE(gotWhole.frames, expected);

    FrameParser byByte;
    Collector gotByByte;
    // Feeding one byte per call must give the same frames and the same final rxState and rxIndex
    // as one whole feed, so results do not depend on read boundaries.
    for (char c : stream)
        byByte.feedBytes(QByteArray(1, c), gotByByte.dispatcher());
    QCOMPARE(gotByByte.frames, expected);
    QCOMPARE(byByte.rxState(), whole.rxState());
    QCOMPARE(byByte.rxIndex(), whole.rxIndex());
}

void tst_FrameCodec::parser_headerBytesInsidePayloadAreData()
{
    // 0xAB 0xCD inside a frame must not restart it.
    QByteArray f = replyFrame(Frame::CmdReadParams);
    f[10] = char(0xAB);
    f[11] = char(0xCD);
    Frame::sealFrame(reinterpret_cast<quint8 *>(f.data()));
    FrameParser parser;
    Collector got;
    parser.feedBytes(f + f, got.dispatcher());
    // The braced list is wrapped in parentheses so that its comma does not split the QCOMPARE
    // arguments.
    QCOMPARE(got.frames, (QList<QByteArray>{f, f}));
}

void tst_FrameCodec::parser_stateCarriesAcrossCalls()
{
    // Bytes left from an earlier connection are completed by later bytes and
    // checked like any frame; when that stale frame fails, the good frame that
    // completed it is still found.
    FrameParser parser;
    Collector got;
    parser.feedBytes(hex("abcd0000"), got.dispatcher());
    // The header plus two bytes leave state 2 with index 4, four bytes of a frame held.
    QCOMPARE(parser.rxState(), quint16(2));
    QCOMPARE(parser.rxIndex(), quint16(4));
    const QByteArray good = replyFrame(Frame::CmdPollTelemetry);
    parser.feedBytes(good.left(60), got.dispatcher());  // completes the stale frame: CRC fails
    QCOMPARE(got.frames.size(), 0);
    QCOMPARE(parser.rxState(), quint16(2));
    // Index 60 means the rescan found good's header at the start of those 60 bytes and kept all of
    // them.
    QCOMPARE(parser.rxIndex(), quint16(60));
    // Good's last 4 bytes complete the held frame, and the second copy of good follows whole.
    parser.feedBytes(good.mid(60) + good, got.dispatcher());
    QCOMPARE(got.frames, (QList<QByteArray>{good, good}));
}

void tst_FrameCodec::parser_recoversAfterAnyGarbage()
{
    // Whatever came before, 64 zero bytes finish any frame in progress and
    // never start one, so the next good frame is always found.
    const QByteArray good = replyFrame(Frame::CmdReadParams, 0x33);
    // The fixed seed makes every run see the same garbage: 2000 rounds of 1 to 299 bytes each.
    QRandomGenerator random(20261212);
    for (int round = 0; round < 2000; ++round) {
        QByteArray garbage(random.bounded(1, 300), Qt::Uninitialized);
        for (char &c : garbage) {
            // Plenty of header bytes, so frames start (and fail) often.
            const quint32 r = random.bounded(4);
            c = r == 0 ? char(0xAB) : r == 1 ? char(0xCD) : char(random.bounded(256));
        }
        FrameParser parser;
        Collector got;
        parser.feedBytes(garbage, got.dispatcher());
        QVERIFY(parser.rxState() <= 2);
        // Whatever the garbage, at most a partial frame is held: the index is at least 2, so at
        // most 62 more bytes are needed, fewer than the 64 zeros fed next.
        QVERIFY(parser.rxIndex() >= 2 && parser.rxIndex() < Frame::Size);
        parser.feedBytes(QByteArray(64, '\0') + good, got.dispatcher());
        // On failure the garbage is printed in hex so that the round can be replayed.
        QVERIFY2(!got.frames.isEmpty() && got.frames.last() == good, qPrintable(garbage.toHex()));
    }
}

void tst_FrameCodec::deviceState_snapshotsAreNeverTorn()
{
    // A writer keeps every field of the record equal; a reader must never see a mix.
    std::atomic<bool> done{false};
    QThread *writer = QThread::create([&done] {
        for (int i = 0; i < 20000; ++i) {
            // Each modify call sets the three parameter fields, charIndex and the whole buffer to
            // the same i; the reader checks that the parameters agree with each other and that the
            // first and last buffer bytes equal charIndex.
            deviceState().modify([i](DeviceState &s) {
                s.params.distanceAlarm = qint16(i);
                s.params.heightMaxAlarm = qint16(i);
                s.params.heightMinAlarm = qint16(i);
                s.charIndex = quint8(i);
                s.charBuffer.fill(quint8(i));
            });
        }
        done = true;
    });
    writer->start();
    int torn = 0;
    while (!done) {
        const DeviceState s = deviceState().snapshot();
        if (s.params.distanceAlarm != s.params.heightMaxAlarm || s.params.heightMaxAlarm != s.params.heightMinAlarm
            || s.charBuffer[0] != s.charIndex || s.charBuffer[63] != s.charIndex)
            ++torn;
    }
    // A running QThread must not be deleted, so the writer is waited for first.
    writer->wait();
    delete writer;
    QCOMPARE(torn, 0);
}

QTEST_GUILESS_MAIN(tst_FrameCodec)
#include "tst_framecodec.moc"
