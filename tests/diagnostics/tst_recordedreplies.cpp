// Playing a recorded conversation back: answers by command and turn, gaps
// kept as silence, and what comes when the recording runs out.
#include "recordedreplies.h"

#include <QtTest>

using Kind = TrafficEntry::Kind;
using WhenExhausted = RecordedReplies::WhenExhausted;

Q_DECLARE_METATYPE(WhenExhausted)

namespace {

QByteArray frame(quint8 command, quint8 tag = 0)
{
    QByteArray bytes(64, '\0');
    bytes[0] = char(0xAB);
    bytes[1] = char(0xCD);
    bytes[5] = char(command);
    bytes[6] = char(tag);
    return bytes;
}

TrafficEntry sent(const QByteArray &bytes)
{
    return {0, Kind::Sent, bytes.size(), bytes};
}

TrafficEntry received(const QByteArray &bytes)
{
    return {0, Kind::Received, bytes.size(), bytes};
}

QByteArray replyTo(RecordedReplies &replies, const QByteArray &bytes)
{
    return replies.replyTo(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
}

// A session: the parameters asked for twice (the first unanswered), the
// telemetry answered in two reads, then once not at all, and a reply split by
// a port event.
TrafficLog session()
{
    TrafficLog log;
    log.entries = {
        received("stale bytes before the first poll"),
        {0, Kind::Connect, 4, "COM3"},
        sent(frame(18)),
        sent(frame(18)),
        received(frame(18, 1).left(20)),
        received(frame(18, 1).mid(20)),
        sent(frame(33)),
        received(frame(33, 1)),
        sent(frame(33)),
        sent(frame(33)),
        {0, Kind::Status, 6, "status"},
        received(frame(33, 3)),
    };
    return log;
}

} // namespace

class TestRecordedReplies : public QObject
{
    Q_OBJECT

private slots:
    void replies_byCommandAndTurn();
    void exhausted_data();
    void exhausted();
    void loaderFrames_commandAtOtherByte();
};

void TestRecordedReplies::replies_byCommandAndTurn()
{
    RecordedReplies replies(session());
    QCOMPARE(replies.recordedFrames(), qsizetype(5));
    QCOMPARE(replies.remaining(), qsizetype(5));

    // The host asks in another order than the recording: each command's
    // answers still come in their recorded turn.
    QCOMPARE(replyTo(replies, frame(33)), frame(33, 1));
    QCOMPARE(replyTo(replies, frame(18)), QByteArray());  // the module was silent then
    QCOMPARE(replyTo(replies, frame(33)), QByteArray());
    QCOMPARE(replyTo(replies, frame(18)), frame(18, 1));  // both reads, as one answer
    QCOMPARE(replyTo(replies, frame(33)), frame(33, 3));  // an event between does not split it
    QCOMPARE(replies.remaining(), qsizetype(0));
    // Never recorded: silence.
    QCOMPARE(replyTo(replies, frame(2)), QByteArray());
}

void TestRecordedReplies::exhausted_data()
{
    QTest::addColumn<WhenExhausted>("whenExhausted");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("silence") << WhenExhausted::Silence << QByteArray();
    QTest::newRow("repeat last") << WhenExhausted::RepeatLast << frame(33, 3);
}

void TestRecordedReplies::exhausted()
{
    QFETCH(WhenExhausted, whenExhausted);
    QFETCH(QByteArray, expected);

    RecordedReplies replies(session(), RecordedReplies::LinkCommandByte, whenExhausted);
    for (int i = 0; i < 3; ++i)
        replyTo(replies, frame(33));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(replyTo(replies, frame(33)), expected);
    // A command never answered stays silent either way.
    QCOMPARE(replyTo(replies, frame(1)), QByteArray());
}

void TestRecordedReplies::loaderFrames_commandAtOtherByte()
{
    // Loader frames: EB 90, two length bytes, then the command.
    const QByteArray connect = QByteArray::fromHex("eb90050501") + QByteArray(4, '\0');
    const QByteArray erase = QByteArray::fromHex("eb90050503") + QByteArray(4, '\0');
    TrafficLog log;
    log.entries = {sent(connect), received("ok-connect"), sent(erase), received("ok-erase"),
                   sent(QByteArray("\xEB\x90", 2)), received("short")};
    RecordedReplies replies(log, 4);
    QCOMPARE(replyTo(replies, erase), QByteArray("ok-erase"));
    QCOMPARE(replyTo(replies, connect), QByteArray("ok-connect"));
    // Frames too short for a command share one queue.
    QCOMPARE(replyTo(replies, QByteArray("\x01", 1)), QByteArray("short"));
}

QTEST_GUILESS_MAIN(TestRecordedReplies)
#include "tst_recordedreplies.moc"
