// The traffic record's bounds whatever it is fed, its text form both ways,
// and appends from one thread while another takes snapshots.
#include "trafficrecord.h"
#include "trafficrecordtext.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <malloc.h>
#include <thread>

using Kind = TrafficEntry::Kind;
using Status = TrafficRecordText::ReadResult::Status;

// Registered with Qt's meta-type system so a QTest data column can carry Status, as
// read_refusesMalformedText_data does.
Q_DECLARE_METATYPE(Status)

namespace {

// The test's clock: microseconds it is set to.
std::atomic<qint64> fakeNow{0};
// Passed to TrafficRecord as its time source. It returns whatever the test last stored in fakeNow,
// so entry times and ages follow the test's steps and not wall time.
qint64 fakeClock()
{
    return fakeNow;
}

// A frame that carries its sequence number in bytes 6..9, so its place in
// the record can be checked.
QByteArray numberedFrame(quint32 number, qsizetype size)
{
    // Every byte after the first is filler. A frame shorter than 10 bytes has no room for the
    // number and carries none, so numberOf must not be used on it.
    QByteArray frame(size, '\x5A');
    frame[0] = char(0xAB);
    if (size >= 10)
        qToBigEndian(number, frame.data() + 6);
    return frame;
}

quint32 numberOf(const TrafficEntry &entry)
{
    // Reads back the big-endian number that numberedFrame wrote at offset 6. The entry's kept data
    // must therefore hold at least 10 bytes.
    return qFromBigEndian<quint32>(entry.data.constData() + 6);
}

// Sums the bytes actually stored (data), not entry.size, which keeps the offered length even when
// the data was cut.
qsizetype keptBytes(const TrafficLog &log)
{
    qsizetype total = 0;
    for (const TrafficEntry &entry : log.entries)
        total += entry.data.size();
    return total;
}

size_t heapInUse()
{
#if defined(__GLIBC__)
    // glibc's uordblks counts bytes handed out from the arenas, and hblkhd counts bytes in
    // separately mapped blocks. Adding them covers both small and large allocations.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    // Off glibc nothing is measured, so the no-allocation comparison passes trivially there.
    return 0;
#endif
}

} // namespace

class TestTrafficRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void flood_staysWithinBounds_data();
    void flood_staysWithinBounds();
    void steadyAppends_allocateNothing();
    void entriesOlderThanTenMinutes_dropped();
    void eventText_boundedToWholeCharactersOnOneLine();
    void clear_startsOver();
    void appendsWhileSnapshotsAreTaken_snapshotsStayWhole();

    void write_goldenText();
    void writeThenRead_sameEntries();
    void fullestRecord_readsBackWithinReadBound();
    void write_withBudget_leavesOutOldestEntries();
    void read_refusesMalformedText_data();
    void read_refusesMalformedText();
};

// Runs before each test function, so every test starts from the same clock value however far
// earlier tests moved it.
void TestTrafficRecord::init()
{
    fakeNow = 1000000000;
}

void TestTrafficRecord::flood_staysWithinBounds_data()
{
    QTest::addColumn<int>("appends");
    QTest::addColumn<qsizetype>("frameSize");
    QTest::addColumn<int>("expectedEntries");

    // 64-byte polls and their replies: the entry count is the bound.
    QTest::newRow("frames, entry bound") << 3 * TrafficRecord::MaxEntries << qsizetype(64) << TrafficRecord::MaxEntries;
    // A module that pours out bytes: each read is cut, and the bytes kept are the bound.
    QTest::newRow("huge reads, byte bound") << 5000 << qsizetype(1 << 20)
                                            << int(TrafficRecord::MaxStoredBytes / TrafficRecord::MaxFrameBytes);
    // Each frame is only one byte over MaxFrameBytes, yet the row expects the same entry count as
    // the 1 MiB reads. This shows the byte bound applies to kept bytes, not offered ones.
    QTest::newRow("reads just over the cut") << 3000 << TrafficRecord::MaxFrameBytes + 1
                                             << int(TrafficRecord::MaxStoredBytes / TrafficRecord::MaxFrameBytes);
}

void TestTrafficRecord::flood_staysWithinBounds()
{
    QFETCH(int, appends);
    QFETCH(qsizetype, frameSize);
    QFETCH(int, expectedEntries);

    TrafficRecord record(fakeClock);
    for (int i = 0; i < appends; ++i) {
        const QByteArray frame = numberedFrame(quint32(i), frameSize);
        // Steps of 10 µs give the entries rising times while keeping the whole flood young. Only
        // the entry and byte bounds, not age, then decide what is dropped.
        fakeNow += 10;
        // Even appends are sent and odd ones received; the per-entry kind check relies on this.
        if (i % 2)
            record.recordReceived(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
        else
            record.recordSent(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
    }

    const TrafficLog log = record.snapshot();
    QCOMPARE(int(log.entries.size()), expectedEntries);
    // Every append is accounted for exactly once, either kept or counted in dropped.
    QCOMPARE(log.dropped + qint64(log.entries.size()), qint64(appends));
    QVERIFY(keptBytes(log) <= TrafficRecord::MaxStoredBytes);
    // The newest entries, in order, each cut to the bound and marked as cut.
    for (size_t i = 0; i < log.entries.size(); ++i) {
        const TrafficEntry &entry = log.entries[i];
        // The kept entries are the last expectedEntries appended, oldest first. For example, with
        // 30 appends and 10 kept, entry 0 carries number 20 and entry 9 carries number 29.
        QCOMPARE(numberOf(entry), quint32(appends - expectedEntries + int(i)));
        // Entry i carries number base + i, with base = appends - expectedEntries. That number is
        // even (a sent frame) exactly when i and base have the same parity.
        QCOMPARE(entry.kind, i % 2 == size_t(appends - expectedEntries) % 2 ? Kind::Sent : Kind::Received);
        QCOMPARE(entry.size, frameSize);
        QCOMPARE(entry.data.size(), std::min(frameSize, TrafficRecord::MaxFrameBytes));
        // isCut must be true exactly when the offered size exceeded the cut, no more and no less.
        QCOMPARE(entry.isCut(), frameSize > TrafficRecord::MaxFrameBytes);
    }
}

void TestTrafficRecord::steadyAppends_allocateNothing()
{
    TrafficRecord record(fakeClock);
    const QByteArray frame = numberedFrame(7, 64);
    const QString status = QStringLiteral("Parameters Uploaded");
    // Each round appends a sent and a received 64-byte frame 15 ms after the last round. Every
    // hundredth round also adds a status event.
    const auto flood = [&] {
        for (int i = 0; i < 2 * TrafficRecord::MaxEntries; ++i) {
            fakeNow += 15000;
            record.recordSent(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
            record.recordReceived(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
            if (i % 100 == 0)
                record.recordEvent(Kind::Status, status);
        }
    };
    flood();  // the ring goes round once, so every page of it has been touched
    // The ring is already full, so a second flood must reuse its storage. Heap use measured before
    // and after must match byte for byte.
    const size_t before = heapInUse();
    flood();
    QCOMPARE(heapInUse(), before);
    // After more than 4 × MaxEntries appends, the count stays pinned at the entry bound.
    QCOMPARE(record.entryCount(), TrafficRecord::MaxEntries);
}

void TestTrafficRecord::entriesOlderThanTenMinutes_dropped()
{
    TrafficRecord record(fakeClock);
    // 64 bytes with only the first two set; the rest are zero.
    const quint8 frame[64] = {0xAB, 0xCD};
    // Entry times count from the record's start, which is fakeNow at construction. This entry is
    // at 0 and the Connect is at 300,000,000 µs.
    record.recordSent(frame, sizeof frame);                // at 0
    fakeNow += 5 * 60 * 1000000LL;
    record.recordEvent(Kind::Connect, u"COM3");            // at 5 min
    fakeNow += 5 * 60 * 1000000LL;
    // An entry exactly ten minutes old is still kept: the boundary is inclusive.
    QCOMPARE(record.snapshot().entries.size(), size_t(2));  // 10 min: the first is just inside

    // One microsecond past ten minutes, the first entry is gone and counted in dropped.
    fakeNow += 1;
    TrafficLog log = record.snapshot();
    QCOMPARE(log.entries.size(), size_t(1));
    QCOMPARE(log.entries.front().kind, Kind::Connect);
    QCOMPARE(log.entries.front().microseconds, 5 * 60 * 1000000LL);
    QCOMPARE(log.dropped, qint64(1));

    // A silence longer than the window leaves nothing but what follows it.
    fakeNow += 60 * 60 * 1000000LL;
    // recordEvent with no text. After an hour of silence only this entry survives, and entryCount
    // agrees with the snapshot.
    record.recordEvent(Kind::Timeout);
    log = record.snapshot();
    QCOMPARE(log.entries.size(), size_t(1));
    QCOMPARE(log.entries.front().kind, Kind::Timeout);
    QCOMPARE(record.entryCount(), 1);
}

void TestTrafficRecord::eventText_boundedToWholeCharactersOnOneLine()
{
    TrafficRecord record(fakeClock);
    // 3 bytes a character in UTF-8: 256 is not a multiple of 3, so the cut
    // must fall before a character, not inside one.
    QString text = QStringLiteral("端口\n已断开\r\t") + QString(200, QChar(0x4E2D)) + QString(QChar(0xD800));
    record.recordEvent(Kind::PortLost, text);
    // The surrogate pair forms one 4-byte UTF-8 character and survives whole. DEL is replaced like
    // the other control characters.
    record.recordEvent(Kind::Status, QString(QChar(0xD83D)) + QChar(0xDE00) + QStringLiteral("\x7F ok"));

    const TrafficLog log = record.snapshot();
    QCOMPARE(log.entries.size(), size_t(2));
    const TrafficEntry &cut = log.entries[0];
    QVERIFY(cut.isCut());
    QCOMPARE(cut.size, qint64(2 * 3 + 1 + 3 * 3 + 2 + 200 * 3 + 3));
    // The first 18 bytes are 5 CJK characters and 4 control characters, each turned into a space.
    // Then (256 − 18) / 3 = 79 whole 3-byte characters fit, giving 18 + 237 = 255. The 80th would
    // split at byte 256.
    QCOMPARE(cut.data.size(), qsizetype(255));
    QVERIFY(QByteArrayView(cut.data).isValidUtf8());
    // Newline, CR and tab each become one space, which keeps the event on one line.
    QVERIFY(cut.data.startsWith(QStringLiteral("端口 已断开  中").toUtf8()));
    const TrafficEntry &whole = log.entries[1];
    QVERIFY(!whole.isCut());
    // The DEL became a space, which sits next to the original space, hence two spaces before "ok".
    QCOMPARE(whole.data, QByteArray("\xF0\x9F\x98\x80  ok"));
}

void TestTrafficRecord::clear_startsOver()
{
    TrafficRecord record(fakeClock);
    const quint8 frame[64] = {};
    record.recordSent(frame, sizeof frame);
    fakeNow += 5000;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // clear restarts everything: the frame recorded 5000 µs earlier does not count as dropped, and
    // times count from the clear.
    record.clear();
    record.recordEvent(Kind::Note, u"upgrade");
    const TrafficLog log = record.snapshot();
    QCOMPARE(log.entries.size(), size_t(1));
    // The note follows the clear without a clock step, so its time is 0.
    QCOMPARE(log.entries.front().microseconds, qint64(0));
    QCOMPARE(log.dropped, qint64(0));
    // started is taken afresh at the clear; 1 ms of slack is allowed against the wall-clock
    // reading taken just before.
    QVERIFY(log.started >= before.addMSecs(-1));
}

void TestTrafficRecord::appendsWhileSnapshotsAreTaken_snapshotsStayWhole()
{
    // No fake clock here, so times come from the record's default source, from two threads at
    // once.
    TrafficRecord record;
    constexpr quint32 frames = 200000;
    std::atomic<bool> done{false};
    // The producer thread appends 200,000 numbered frames as fast as it can, renumbering one
    // buffer in place.
    std::thread link([&] {
        QByteArray frame = numberedFrame(0, 64);
        for (quint32 i = 0; i < frames; ++i) {
            qToBigEndian(i, frame.data() + 6);
            record.recordReceived(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
        }
        done = true;
    });
    int snapshots = 0;
    bool whole = true;
    // Keeps taking snapshots until the producer finishes, and takes at least one even if it
    // finished first.
    while (!done || snapshots == 0) {
        const TrafficLog log = record.snapshot();
        ++snapshots;
        for (size_t i = 1; i < log.entries.size() && whole; ++i) {
            // A torn snapshot would show a gap in the numbers, a time going backwards, or a short
            // entry. whole latches false at the first such pair.
            whole = numberOf(log.entries[i]) == numberOf(log.entries[i - 1]) + 1
                    && log.entries[i].microseconds >= log.entries[i - 1].microseconds
                    && log.entries[i].data.size() == 64;
        }
    }
    link.join();
    QVERIFY(whole);
    const TrafficLog last = record.snapshot();
    // Once the producer has joined, the newest entry must be the last frame it sent.
    QCOMPARE(numberOf(last.entries.back()), frames - 1);
}

void TestTrafficRecord::write_goldenText()
{
    TrafficLog log;
    // A fixed start makes the header line predictable; the written form keeps milliseconds and a Z
    // suffix.
    log.started = QDateTime(QDate(2024, 5, 1), QTime(10, 32, 0, 123), Qt::UTC);
    log.dropped = 3;
    const QByteArray poll = QByteArray::fromHex("ABCD0000002100000000");
    // Fields in order: microseconds, kind, size, data. The received entry claims 5000 bytes with 3
    // kept, and the writer writes it as given.
    log.entries = {
        {0, Kind::Connect, 4, "COM3"},
        {30125, Kind::Sent, poll.size(), poll},
        {33410, Kind::Received, 5000, QByteArray::fromHex("ABCD06")},
        {1500000, Kind::PortLost, 24, "COM3 went away: \"I/O\", 5"},
        {12000001, Kind::Status, 8, " padded "},
    };
    // Times are seconds with six decimals and kinds are lowercase names. Frames are uppercase hex.
    // Text holding a quote or comma, or with spaces at its ends, is wrapped in quotes with inner
    // quotes doubled.
    QCOMPARE(TrafficRecordText::write(log),
             QByteArray("# traffic record, format 1\n"
                        "# started 2024-05-01T10:32:00.123Z\n"
                        "# dropped 3\n"
                        "seconds,what,size,data\n"
                        "0.000000,connect,4,COM3\n"
                        "0.030125,sent,10,ABCD0000002100000000\n"
                        "0.033410,received,5000,ABCD06\n"
                        "1.500000,port-lost,24,\"COM3 went away: \"\"I/O\"\", 5\"\n"
                        "12.000001,status,8,\" padded \"\n"));
}

void TestTrafficRecord::writeThenRead_sameEntries()
{
    TrafficRecord record(fakeClock);
    // 7 bytes from hex plus 57 filler bytes make a 64-byte frame.
    const QByteArray params = QByteArray::fromHex("abcd0612001200") + QByteArray(57, '\x01');
    // Long enough to be cut on recording, as the isCut check on entry 2 (this frame) confirms
    // after the round trip.
    const QByteArray flood(3000, '\xAB');
    record.recordEvent(Kind::Connect, u"COM3");
    fakeNow += 30000;
    record.recordSent(reinterpret_cast<const quint8 *>(params.constData()), params.size());
    fakeNow += 2999;
    record.recordReceived(reinterpret_cast<const quint8 *>(flood.constData()), flood.size());
    // Quotes, a comma and non-ASCII text exercise quoting and UTF-8 in both directions.
    record.recordEvent(Kind::Status, QStringLiteral("Save Flash \"OK\", 参数已上传"));
    record.recordEvent(Kind::Disconnect);
    // Nine minutes on, every earlier entry is still inside the ten-minute window, so nothing is
    // dropped before writing.
    fakeNow += 9 * 60 * 1000000LL;
    // 300 quotes exceed the text bound, so the note is cut and every kept byte is doubled in the
    // written text.
    record.recordEvent(Kind::Note, QString(300, QLatin1Char('"')));
    const TrafficLog written = record.snapshot();

    const TrafficRecordText::ReadResult result = TrafficRecordText::read(TrafficRecordText::write(written));
    QVERIFY2(result.ok(), qPrintable(result.message()));
    // Compared in milliseconds, the precision the text keeps.
    QCOMPARE(result.log.started.toMSecsSinceEpoch(), written.started.toMSecsSinceEpoch());
    QCOMPARE(result.log.dropped, written.dropped);
    // Whole entries are compared: time, kind, offered size and kept data.
    QVERIFY(result.log.entries == written.entries);
    QVERIFY(result.log.entries[2].isCut());
}

void TestTrafficRecord::fullestRecord_readsBackWithinReadBound()
{
    // The longest text a record can make: every kept byte a quote (written
    // twice, in quotes), the longest times and sizes.
    TrafficRecord record(fakeClock);
    // Each quote is written as two characters inside a quoted field, the worst growth text can
    // have.
    const QString quotes(TrafficRecord::MaxTextBytes, QLatin1Char('"'));
    for (int i = 0; i < 2 * TrafficRecord::MaxEntries; ++i) {
        // Steps of MaxAgeMicroseconds / MaxEntries make 2 × MaxEntries appends span twice the age
        // window. The kept entries therefore carry the largest times the window allows.
        fakeNow += TrafficRecord::MaxAgeMicroseconds / TrafficRecord::MaxEntries;
        if (i % 8 == 0)
            record.recordEvent(Kind::PortLost, quotes);
        else
            record.recordEvent(Kind::Disconnect, QString());
    }
    const QByteArray text = TrafficRecordText::write(record.snapshot());
    // The writer's largest possible output must fit the reader's limit, or a record could produce
    // text it cannot read back.
    QVERIFY(text.size() <= TrafficRecordText::MaxReadBytes);
    const TrafficRecordText::ReadResult result = TrafficRecordText::read(text);
    QVERIFY2(result.ok(), qPrintable(result.message()));
    // Every kept entry survives the round trip.
    QCOMPARE(result.log.entries.size(), record.snapshot().entries.size());
}

void TestTrafficRecord::write_withBudget_leavesOutOldestEntries()
{
    TrafficRecord record(fakeClock);
    for (quint32 i = 0; i < 1000; ++i) {
        const QByteArray frame = numberedFrame(i, 64);
        // 1000 frames 30 ms apart span 30 s, well inside the age window.
        fakeNow += 30000;
        record.recordSent(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
    }
    const TrafficLog log = record.snapshot();
    const QByteArray whole = TrafficRecordText::write(log);
    // A third of the full text forces roughly two thirds of the entries out.
    const qsizetype budget = whole.size() / 3;
    const QByteArray fitted = TrafficRecordText::write(log, budget);
    QVERIFY(fitted.size() <= budget);
    QVERIFY(fitted.size() > budget - 200);  // no more left out than needed

    const TrafficRecordText::ReadResult result = TrafficRecordText::read(fitted);
    QVERIFY2(result.ok(), qPrintable(result.message()));
    // The dropped line absorbs the entries left out, so dropped plus kept still totals the 1000
    // appends.
    QCOMPARE(result.log.dropped + qint64(result.log.entries.size()), qint64(1000));
    // The newest entry survives: the oldest are left out first.
    QCOMPARE(numberOf(result.log.entries.back()), quint32(999));
}

void TestTrafficRecord::read_refusesMalformedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Status>("status");
    QTest::addColumn<int>("line");

    const QByteArray head = "# traffic record, format 1\n# started 2024-05-01T10:32:00.123Z\n# dropped 0\n"
                            "seconds,what,size,data\n";
    QTest::newRow("good, CRLF and no last line end") << QByteArray(head + "0.000000,connect,4,COM3\r\n"
                                                                          "0.000001,sent,2,abCD")
                                                      << Status::Ok << 0;
    // Lines count from 1, and a failure names the line where reading stopped.
    QTest::newRow("empty") << QByteArray() << Status::BadHeader << 1;
    QTest::newRow("other format") << QByteArray("# traffic record, format 2\n") << Status::BadHeader << 1;
    QTest::newRow("no start") << QByteArray("# traffic record, format 1\n# dropped 0\n") << Status::BadHeader << 2;
    QTest::newRow("start not a date") << QByteArray("# traffic record, format 1\n# started yesterday\n")
                                      << Status::BadHeader << 2;
    QTest::newRow("dropped negative") << QByteArray(head).replace("# dropped 0", "# dropped -1")
                                      << Status::BadHeader << 3;
    QTest::newRow("columns") << QByteArray(head).replace("size,data", "data,size") << Status::BadHeader << 4;
    QTest::newRow("empty line") << QByteArray(head + "\n") << Status::BadLine << 5;
    QTest::newRow("three fields") << QByteArray(head + "0.000000,sent,2\n") << Status::BadLine << 5;
    // Seconds need exactly six decimal places.
    QTest::newRow("seconds without micro") << QByteArray(head + "1.5,sent,1,AB\n") << Status::BadLine << 5;
    QTest::newRow("seconds negative") << QByteArray(head + "-1.000000,sent,1,AB\n") << Status::BadLine << 5;
    QTest::newRow("seconds too many digits") << QByteArray(head + "12345678901.000000,sent,1,AB\n")
                                             << Status::BadLine << 5;
    // Times must not go backwards; the error names the later line.
    QTest::newRow("time goes back") << QByteArray(head + "2.000000,sent,1,AB\n1.999999,sent,1,AB\n")
                                    << Status::BadLine << 6;
    // Kind names are case-sensitive.
    QTest::newRow("unknown kind") << QByteArray(head + "0.000000,Sent,1,AB\n") << Status::BadLine << 5;
    QTest::newRow("odd hex") << QByteArray(head + "0.000000,sent,2,ABC\n") << Status::BadLine << 5;
    QTest::newRow("not hex") << QByteArray(head + "0.000000,sent,1,G0\n") << Status::BadLine << 5;
    // The hex bytes may not outnumber size.
    QTest::newRow("more bytes than size") << QByteArray(head + "0.000000,sent,1,ABCD\n") << Status::BadLine << 5;
    // Fewer bytes than size are refused here: 2 kept for a size of 3 is not a cut frame.
    QTest::newRow("fewer bytes, not at the cut") << QByteArray(head + "0.000000,received,3,ABCD\n")
                                                 << Status::BadLine << 5;
    // MaxFrameBytes + 1 bytes exceed what the cut ever keeps, so they are refused even though size
    // is larger.
    QTest::newRow("bytes past the cut")
        << QByteArray(head + "0.000000,received,5000," + QByteArray(2 * TrafficRecord::MaxFrameBytes + 2, 'A') + "\n")
        << Status::BadLine << 5;
    // 4294967296 is 2^32, one past the largest 32-bit size.
    QTest::newRow("size over 32 bits") << QByteArray(head + "0.000000,received,4294967296,AB\n")
                                       << Status::BadLine << 5;
    // Size must be plain decimal.
    QTest::newRow("size not a number") << QByteArray(head + "0.000000,received,0x10,AB\n") << Status::BadLine << 5;
    QTest::newRow("text longer than size") << QByteArray(head + "0.000000,status,2,OK!\n") << Status::BadLine << 5;
    // Text over MaxTextBytes is refused even when the stated size allows it.
    QTest::newRow("text past its bound")
        << QByteArray(head + "0.000000,status,999," + QByteArray(TrafficRecord::MaxTextBytes + 1, 'x') + "\n")
        << Status::BadLine << 5;
    // A quote may appear only inside a quoted field, and only doubled there; a field that opens a
    // quote must close it.
    QTest::newRow("unquoted quote") << QByteArray(head + "0.000000,status,9,say \"hi\"\n") << Status::BadLine << 5;
    QTest::newRow("quote not doubled") << QByteArray(head + "0.000000,status,9,\"say \"hi\"\n") << Status::BadLine << 5;
    QTest::newRow("quote not closed") << QByteArray(head + "0.000000,status,9,\"say hi\n") << Status::BadLine << 5;
    QTest::newRow("lone quote") << QByteArray(head + "0.000000,status,9,\"\n") << Status::BadLine << 5;
    // Raw control characters and invalid UTF-8 are refused, matching what the recorder itself
    // never stores.
    QTest::newRow("control character") << QByteArray(head + "0.000000,status,9,a\tb\n") << Status::BadLine << 5;
    QTest::newRow("not UTF-8") << QByteArray(head + "0.000000,status,9,\xC3\x28\n") << Status::BadLine << 5;
    QByteArray many = head;
    for (int i = 0; i <= TrafficRecord::MaxEntries; ++i)
        many += "0.000000,timeout,0,\n";
    QTest::newRow("one entry too many") << many << Status::TooManyEntries << 4 + TrafficRecord::MaxEntries + 1;
    QTest::newRow("too large") << QByteArray(head + QByteArray(TrafficRecordText::MaxReadBytes, '#'))
                               << Status::TooLarge << 0;
}

void TestTrafficRecord::read_refusesMalformedText()
{
    QFETCH(QByteArray, text);
    QFETCH(Status, status);
    QFETCH(int, line);

    const TrafficRecordText::ReadResult result = TrafficRecordText::read(text);
    QCOMPARE(result.status, status);
    QCOMPARE(result.line, line);
    if (result.ok()) {
        QCOMPARE(result.log.entries.size(), size_t(2));
        QCOMPARE(result.log.entries[1].data, QByteArray("\xAB\xCD"));
    } else {
        // A failure always carries a reason and returns no partial entries.
        QVERIFY(!result.reason.isEmpty());
        QVERIFY(result.log.entries.empty());
    }
}

// Runs the tests with a non-GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTrafficRecord)
#include "tst_trafficrecord.moc"
