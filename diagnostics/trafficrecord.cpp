/*
 * Implements the bounded traffic record as two rings allocated once. One ring holds Slots with
 * each entry's time, kind, size and place in the pool. The byte pool holds the kept bytes back to
 * back in entry order. Every change takes recordLock. append() first drops entries past the age
 * limit, then drops the oldest until both rings have room, and then writes the new bytes, which
 * may wrap across the pool's end. snapshot() copies both rings under the lock and builds entries
 * after releasing it.
 */
#include "trafficrecord.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

qint64 steadyMicroseconds()
{
    using namespace std::chrono;
    // A steady clock does not jump when the wall clock is set, so the differences taken from
    // origin stay meaningful.
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Encodes text as UTF-8 into out (MaxTextBytes), whole characters only and
// control characters as spaces, without allocating. Returns the bytes kept;
// *size gets the bytes of the whole text.
qsizetype encodeBounded(QStringView text, char *out, qsizetype *size)
{
    qsizetype kept = 0;
    qsizetype total = 0;
    bool full = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair becomes one code point. A lone surrogate becomes U+FFFD, so the output
        // is always valid UTF-8.
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        if (c < 0x20 || c == 0x7F)
            c = ' ';
        char bytes[4];
        int n;
        // Standard UTF-8 by range; for example U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
        if (c < 0x80) {
            bytes[0] = char(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = char(0xC0 | (c >> 6));
            bytes[1] = char(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = char(0xE0 | (c >> 12));
            bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = char(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = char(0xF0 | (c >> 18));
            bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = char(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = char(0x80 | (c & 0x3F));
            n = 4;
        }
        // total counts every character, kept or not, so *size reports the whole text's length.
        total += n;
        // Once one character does not fit, full stays set. With 255 bytes kept, a 3-byte character
        // that is refused stops even a later 1-byte one, so the kept bytes are always a prefix.
        if (!full && kept + n <= TrafficRecord::MaxTextBytes) {
            std::memcpy(out + kept, bytes, n);
            kept += n;
        } else {
            full = true;
        }
    }
    *size = total;
    return kept;
}

} // namespace

TrafficRecord::TrafficRecord(Clock clock)
    : clock(clock ? clock : steadyMicroseconds)
    , ring(new Slot[MaxEntries])
    , pool(new char[MaxStoredBytes])
{
    // clear() also sets started and origin, which the first append depends on.
    clear();
}

TrafficRecord::~TrafficRecord() = default;

qint64 TrafficRecord::now() const
{
    return clock() - origin;
}

void TrafficRecord::clear()
{
    std::lock_guard<std::mutex> locker(recordLock);
    started = QDateTime::currentDateTimeUtc();
    origin = clock();
    latest = 0;
    first = 0;
    count = 0;
    poolStart = 0;
    poolUsed = 0;
    dropped = 0;
}

void TrafficRecord::recordSent(const quint8 *bytes, qsizetype length)
{
    // For example, a 1500-byte write keeps 1024 bytes and records size 1500, so it reads as cut.
    append(TrafficEntry::Kind::Sent, reinterpret_cast<const char *>(bytes), std::min(length, MaxFrameBytes), length);
}

void TrafficRecord::recordReceived(const quint8 *bytes, qsizetype length)
{
    append(TrafficEntry::Kind::Received, reinterpret_cast<const char *>(bytes), std::min(length, MaxFrameBytes),
           length);
}

void TrafficRecord::recordEvent(TrafficEntry::Kind kind, QStringView text)
{
    // Bytes go through recordSent() and recordReceived(); a text is never read as a frame.
    Q_ASSERT(kind != TrafficEntry::Kind::Sent && kind != TrafficEntry::Kind::Received);
    // Q_ASSERT is compiled out in release builds, where a misused kind is stored as a Note
    // instead.
    if (kind == TrafficEntry::Kind::Sent || kind == TrafficEntry::Kind::Received)
        kind = TrafficEntry::Kind::Note;
    // A stack buffer of MaxTextBytes keeps the append free of allocation.
    char utf8[MaxTextBytes];
    qsizetype size = 0;
    const qsizetype kept = encodeBounded(text, utf8, &size);
    append(kind, utf8, kept, size);
}

void TrafficRecord::append(TrafficEntry::Kind kind, const char *bytes, qsizetype kept, qsizetype size)
{
    if (kept < 0 || size < 0)
        return;
    std::lock_guard<std::mutex> locker(recordLock);
    // Taking the max keeps entry times non-decreasing even if the clock steps back. dropOlderThan
    // depends on that order.
    latest = std::max(latest, now());
    dropOlderThan(latest - MaxAgeMicroseconds);
    // kept is at most 1024, far below MaxStoredBytes, so this loop always ends, at the latest when
    // the record is empty.
    while (count == MaxEntries || poolUsed + kept > MaxStoredBytes)
        dropOldest();

    Slot &slot = ring[(first + count) % MaxEntries];
    slot.microseconds = latest;
    // The new bytes begin right after the used region, wrapping modulo the pool size.
    slot.offset = quint32((poolStart + poolUsed) % MaxStoredBytes);
    // Sizes above 4 GiB are clamped to what the 32-bit field holds.
    slot.size = quint32(std::min<qsizetype>(size, 0xFFFFFFFF));
    slot.kept = quint16(kept);
    slot.kind = quint8(kind);
    // If the bytes cross the pool's end, the first part goes at the end and the rest at the pool's
    // start. With offset MaxStoredBytes-10 and 64 bytes, 10 bytes go at the end and 54 at the
    // start.
    const qsizetype head = std::min<qsizetype>(kept, MaxStoredBytes - slot.offset);
    std::memcpy(pool.get() + slot.offset, bytes, head);
    std::memcpy(pool.get(), bytes + head, kept - head);
    poolUsed += kept;
    ++count;
}

void TrafficRecord::dropOldest()
{
    const Slot &oldest = ring[first];
    // The bytes lie in entry order, so advancing poolStart by the oldest entry's kept count frees
    // exactly its bytes.
    poolStart = (poolStart + oldest.kept) % MaxStoredBytes;
    poolUsed -= oldest.kept;
    first = (first + 1) % MaxEntries;
    --count;
    ++dropped;
}

void TrafficRecord::dropOlderThan(qint64 microseconds)
{
    // Times are non-decreasing around the ring, so the first entry new enough ends the loop.
    while (count > 0 && ring[first].microseconds < microseconds)
        dropOldest();
}

int TrafficRecord::entryCount() const
{
    std::lock_guard<std::mutex> locker(recordLock);
    return count;
}

TrafficLog TrafficRecord::snapshot() const
{
    // Copied raw under the lock (two memcpy-sized steps), turned into entries
    // after it, so the link thread waits as little as possible.
    std::vector<Slot> taken;
    QByteArray bytes;
    TrafficLog log;
    qsizetype base = 0;
    qint64 cutoff = 0;
    {
        std::lock_guard<std::mutex> locker(recordLock);
        log.started = started;
        log.dropped = dropped;
        // Using now() as well excludes entries that aged out since the last append. Those are
        // counted as dropped but left in the rings.
        cutoff = std::max(latest, now()) - MaxAgeMicroseconds;
        taken.reserve(count);
        for (int i = 0; i < count; ++i)
            taken.push_back(ring[(first + i) % MaxEntries]);
        bytes.resize(poolUsed);
        // Unwraps the used part of the pool into one contiguous copy starting at poolStart.
        const qsizetype head = std::min(poolUsed, MaxStoredBytes - poolStart);
        std::memcpy(bytes.data(), pool.get() + poolStart, head);
        std::memcpy(bytes.data() + head, pool.get(), poolUsed - head);
        base = poolStart;
    }
    log.entries.reserve(taken.size());
    for (const Slot &slot : taken) {
        if (slot.microseconds < cutoff) {
            ++log.dropped;
            continue;
        }
        TrafficEntry entry;
        entry.microseconds = slot.microseconds;
        entry.kind = TrafficEntry::Kind(slot.kind);
        entry.size = slot.size;
        // Turns the slot's pool offset into an offset in the copy. With base MaxStoredBytes-10 and
        // slot offset 5, that gives 15.
        const qsizetype at = (qsizetype(slot.offset) - base + MaxStoredBytes) % MaxStoredBytes;
        entry.data = bytes.mid(at, slot.kept);
        log.entries.push_back(std::move(entry));
    }
    return log;
}
