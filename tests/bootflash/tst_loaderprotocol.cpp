// The bootloader's wire format without a port: CRC, golden frames, the reply
// parser and the firmware file arithmetic.
#include "loaderprotocol.h"

#include <QtTest>

namespace P = LoaderProtocol;

namespace {

// Copies a raw byte buffer into a QByteArray so that frames built in stack arrays can be compared
// with hex literals; the length passed is the count the build functions return.
QByteArray bytes(const quint8 *data, int length)
{
    return QByteArray(reinterpret_cast<const char *>(data), length);
}

// Builds a whole reply frame. buildReply returns the frame length, so only the bytes it wrote are
// kept. The golden rows show the layout: two leading bytes, the payload length twice, the status,
// the value as four little-endian bytes and two CRC bytes, 11 bytes in all.
QByteArray reply(quint8 status, quint32 value)
{
    quint8 frame[P::ReplySize];
    return bytes(frame, P::buildReply(frame, status, value));
}

} // namespace

class TestLoaderProtocol : public QObject
{
    Q_OBJECT

private slots:
    void crc16_data();
    void crc16();
    void frames_data();
    void frames();
    void loadDataFrame_carriesOffsetAndBlock();
    void parser_data();
    void parser();
    void bodySize_data();
    void bodySize();
    void percent_data();
    void percent();
};

void TestLoaderProtocol::crc16_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    QTest::newRow("digits") << QByteArray("123456789") << 0x31C3;
    QTest::newRow("abc") << QByteArray("abc") << 0x9DD6;
    QTest::newRow("empty") << QByteArray() << 0;
    // Appending the CRC high byte first to its own input makes the CRC over the whole come out 0;
    // loadDataFrame_carriesOffsetAndBlock relies on the same property.
    QByteArray selfChecked = QByteArrayLiteral("\x04\x80\x00\x00\x00");
    const quint16 crc = P::calculateCrc16(reinterpret_cast<const quint8 *>(selfChecked.constData()), 5);
    selfChecked.append(char(crc >> 8)).append(char(crc));
    QTest::newRow("payload followed by its CRC") << selfChecked << 0;
}

void TestLoaderProtocol::crc16()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(P::calculateCrc16(reinterpret_cast<const quint8 *>(data.constData()), unsigned(data.size()))),
             crc);
}

void TestLoaderProtocol::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");

    // Each row chains a payload builder's returned length into buildFrame, which reads that many
    // payload bytes and returns the length of the frame it wrote.
    quint8 payload[P::MaxPayload];
    quint8 frame[P::MaxFrameSize];
    QTest::newRow("AppHead")
        << bytes(frame, P::buildFrame(frame, payload, quint8(P::bareCommandPayload(payload, P::AppHead))))
        << QByteArray::fromHex("EB900101 05 50A5");
    QTest::newRow("GoToApp")
        << bytes(frame, P::buildFrame(frame, payload, quint8(P::bareCommandPayload(payload, P::GoToApp))))
        << QByteArray::fromHex("EB900101 06 60C6");
    QTest::newRow("EraseFlash 256")
        << bytes(frame, P::buildFrame(frame, payload, quint8(P::erasePayload(payload, 256))))
        << QByteArray::fromHex("EB900505 0300010000 D9E2");
    const quint8 head[P::HeadWordSize] = {0x11, 0x22, 0x33, 0x44};
    const QByteArray connect =
        bytes(frame, P::buildFrame(frame, payload, quint8(P::connectPayload(payload, head))));
    // Only the first 14 bytes are compared, 4 leading bytes and the 10-byte payload, so the CRC is
    // left out; the head word's four bytes end the payload in their given order.
    QTest::newRow("Connect") << connect.left(14) << QByteArray::fromHex("EB900A0A 01 40514F5224 11223344");
    QTest::newRow("Connect reply") << reply(1, 11) << QByteArray::fromHex("EB900505 010B000000 B44E");
    QTest::newRow("status 4 reply") << reply(4, 128) << QByteArray::fromHex("EB900505 0480000000 543E");
}

void TestLoaderProtocol::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Both sides are compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void TestLoaderProtocol::loadDataFrame_carriesOffsetAndBlock()
{
    quint8 block[P::MaxBlock];
    for (int i = 0; i < P::MaxBlock; ++i)
        block[i] = quint8(i * 7);
    quint8 payload[P::MaxPayload];
    quint8 frame[P::MaxFrameSize];
    // With a 4-byte offset and a full block the payload is 0x85 = 133 bytes, and 133 + 4 leading +
    // 2 CRC = 139. The offset travels little-endian as 04 03 02 01, and the block starts at byte
    // 9.
    const int length = P::offsetBlockPayload(payload, P::LoadData, 0x01020304, block, P::MaxBlock);
    QCOMPARE(P::buildFrame(frame, payload, quint8(length)), 139);
    QCOMPARE(bytes(frame, 9).toHex(), QByteArray("eb90858504 04030201").replace(' ', ""));
    QCOMPARE(bytes(frame + 9, P::MaxBlock), bytes(block, P::MaxBlock));
    // The CRC from byte 4 through both CRC bytes comes out 0. This shows that the CRC covers the
    // payload and is stored high byte first.
    QCOMPARE(P::calculateCrc16(frame + 4, 135), quint16(0));
}

void TestLoaderProtocol::parser_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("destination");

    const QByteArray accept = reply(1, 11);
    const QByteArray progress = reply(4, 128);
    // parseReplies copies the frame from byte 4 on, payload then CRC, into the destination; only
    // as many bytes as a row expects are compared.
    QTest::newRow("one reply") << accept << true << accept.mid(4);
    QTest::newRow("nothing") << QByteArray() << false << QByteArray();
    QByteArray differingLengths = accept;
    // The payload length is sent twice, and a frame whose two copies disagree is rejected.
    differingLengths[3] = 0x06;
    QTest::newRow("length bytes differ") << differingLengths << false << QByteArray();
    QTest::newRow("leading EB bytes") << QByteArray("\xEB\xEB\xEB", 3) + accept << true << accept.mid(4);
    // With two good frames in one buffer, the destination ends up holding the later one.
    QTest::newRow("later frame overwrites") << accept + progress << true << progress.mid(4);
    QByteArray damaged = accept;
    damaged[6] = 0x0C;
    QTest::newRow("damaged payload") << damaged << false << QByteArray();
    QTest::newRow("damaged then good") << damaged + progress << true << progress.mid(4);
    // One stray byte in front and a cut to 11 bytes leave only 10 of the frame's 11 bytes, so the
    // incomplete frame is not reported.
    QTest::newRow("stray byte leaves 10 of 11") << (QByteArray(1, '\0') + accept).left(11) << false
                                                << QByteArray();
    QTest::newRow("garbage around") << QByteArray("\x90\x05\xEB\x00", 4) + accept + QByteArray("\xEB\x90", 2)
                                    << true << accept.mid(4);
}

void TestLoaderProtocol::parser()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, found);
    QFETCH(QByteArray, destination);
    // Zero-filled, and compared only when a frame was found.
    quint8 out[P::ParserDestinationSize] = {};
    QCOMPARE(P::parseReplies(reinterpret_cast<const quint8 *>(input.constData()), int(input.size()), out), found);
    if (found)
        QCOMPARE(bytes(out, int(destination.size())).toHex(' '), destination.toHex(' '));
}

void TestLoaderProtocol::bodySize_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<bool>("valid");
    for (qint64 size : {0, 1, 3})
        QTest::addRow("%lld bytes, shorter than the head word", size) << size << false;
    QTest::newRow("empty body") << qint64(4) << true;
    QTest::newRow("16-byte body") << qint64(20) << true;
    QTest::newRow("20-byte body") << qint64(24) << false;
    QTest::newRow("64 KiB body") << qint64(4 + 65536) << true;
    // 65537 fails while a body of 0xFFFFFFF0 bytes passes, so this row does not test a 64 KiB cap.
    QTest::newRow("one byte over") << qint64(4 + 65537) << false;
    QTest::newRow("largest body the size field holds") << qint64(4) + 0xFFFFFFF0LL << true;
    QTest::newRow("4 GiB body: the size field would wrap to 0") << qint64(4) + 0x100000000LL << false;
}

void TestLoaderProtocol::bodySize()
{
    QFETCH(qint64, fileSize);
    QFETCH(bool, valid);
    QCOMPARE(P::bodySizeValid(fileSize), valid);
}

void TestLoaderProtocol::percent_data()
{
    QTest::addColumn<quint32>("position");
    QTest::addColumn<quint32>("bodySize");
    QTest::addColumn<quint32>("percent");
    // Positions include the 4-byte head word. After the first 128-byte block the position is 132,
    // and 132 * 100 / 4096 truncates to 3.
    QTest::newRow("4096 first block") << 132u << 4096u << 3u;
    QTest::newRow("4096 last block") << 4100u << 4096u << 100u;
    QTest::newRow("256 first block") << 132u << 256u << 51u;
    // 260 * 100 / 256 = 101.56, truncated to 101: counting the head word pushes the last block
    // past 100.
    QTest::newRow("256 last block counts the head word") << 260u << 256u << 101u;
}

void TestLoaderProtocol::percent()
{
    QFETCH(quint32, position);
    QFETCH(quint32, bodySize);
    QFETCH(quint32, percent);
    QCOMPARE(P::progressPercent(position, bodySize), percent);
}

// No application object is created because only free functions are exercised.
QTEST_APPLESS_MAIN(TestLoaderProtocol)
#include "tst_loaderprotocol.moc"
