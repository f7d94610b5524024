// The traffic record's text read back, as the replay reads a file a user
// sent: any bytes at all.
// Checks, for text the reader takes:
// - every entry within the record's bounds, times never going back;
// - written again it reads back the same, and written within a budget it
//   keeps the newest entries and fits;
// - replayed frame by frame in recorded order, the replies are exactly the
//   bytes received between one sent frame and the next, and none are left;
// - fed to a record as they came, the record stays within its bounds.
#include "fuzzcheck.h"
#include "recordedreplies.h"
#include "trafficrecord.h"
#include "trafficrecordtext.h"

#include <QByteArrayView>

namespace {

qint64 recordClock = 0;
qint64 fuzzClock()
{
    return recordClock;
}

void checkBounds(const TrafficLog &log)
{
    FUZZ_CHECK(log.entries.size() <= size_t(TrafficRecord::MaxEntries));
    qint64 previous = 0;
    for (const TrafficEntry &entry : log.entries) {
        FUZZ_CHECK(entry.microseconds >= previous);
        previous = entry.microseconds;
        FUZZ_CHECK(entry.data.size() <= entry.size);
        if (entry.carriesBytes()) {
            FUZZ_CHECK(entry.data.size() <= TrafficRecord::MaxFrameBytes);
        } else {
            FUZZ_CHECK(entry.data.size() <= TrafficRecord::MaxTextBytes);
            FUZZ_CHECK(QByteArrayView(entry.data).isValidUtf8());
        }
    }
}

void checkReplay(const TrafficLog &log)
{
    RecordedReplies replies(log);
    QByteArray expected;
    bool gathering = false;
    QByteArray pendingFrame;
    const auto ask = [&] {
        const QByteArray answer = replies.replyTo(reinterpret_cast<const quint8 *>(pendingFrame.constData()),
                                                  pendingFrame.size());
        FUZZ_CHECK(answer == expected);
    };
    for (const TrafficEntry &entry : log.entries) {
        if (entry.kind == TrafficEntry::Kind::Sent) {
            if (gathering)
                ask();
            gathering = true;
            pendingFrame = entry.data;
            expected.clear();
        } else if (entry.kind == TrafficEntry::Kind::Received && gathering) {
            expected += entry.data;
        }
    }
    if (gathering)
        ask();
    FUZZ_CHECK(replies.remaining() == 0);
}

void checkRecord(const TrafficLog &log)
{
    TrafficRecord record(fuzzClock);
    recordClock = 0;
    for (const TrafficEntry &entry : log.entries) {
        recordClock = entry.microseconds;
        if (entry.kind == TrafficEntry::Kind::Sent)
            record.recordSent(reinterpret_cast<const quint8 *>(entry.data.constData()), entry.data.size());
        else if (entry.kind == TrafficEntry::Kind::Received)
            record.recordReceived(reinterpret_cast<const quint8 *>(entry.data.constData()), entry.data.size());
        else
            record.recordEvent(entry.kind, QString::fromUtf8(entry.data));
    }
    const TrafficLog kept = record.snapshot();
    checkBounds(kept);
    qsizetype bytes = 0;
    for (const TrafficEntry &entry : kept.entries) {
        bytes += entry.data.size();
        FUZZ_CHECK(entry.microseconds >= recordClock - TrafficRecord::MaxAgeMicroseconds);
    }
    FUZZ_CHECK(bytes <= TrafficRecord::MaxStoredBytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TrafficRecordText::ReadResult result =
        TrafficRecordText::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!result.ok()) {
        FUZZ_CHECK(!result.reason.isEmpty() && result.log.entries.empty());
        return 0;
    }
    const TrafficLog &log = result.log;
    checkBounds(log);

    const QByteArray written = TrafficRecordText::write(log);
    const TrafficRecordText::ReadResult again = TrafficRecordText::read(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.log.entries == log.entries);
    FUZZ_CHECK(again.log.dropped == log.dropped);
    FUZZ_CHECK(again.log.started.toMSecsSinceEpoch() == log.started.toMSecsSinceEpoch());

    const qsizetype budget = written.size() / 2;
    const QByteArray fitted = TrafficRecordText::write(log, budget);
    const TrafficRecordText::ReadResult shorter = TrafficRecordText::read(fitted);
    FUZZ_CHECK(shorter.ok());
    const size_t left = log.entries.size() - shorter.log.entries.size();
    FUZZ_CHECK(shorter.log.dropped == log.dropped + qint64(left));
    FUZZ_CHECK(std::equal(shorter.log.entries.begin(), shorter.log.entries.end(), log.entries.begin() + left));
    FUZZ_CHECK(fitted.size() <= budget || shorter.log.entries.empty());

    checkReplay(log);
    checkRecord(log);
    return 0;
}
