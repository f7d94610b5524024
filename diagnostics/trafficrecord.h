#ifndef TRAFFICRECORD_H
#define TRAFFICRECORD_H

#include "trafficentry.h"
#include "trafficlog.h"

#include <QStringView>
#include <memory>
#include <mutex>

// A bounded record of a connection's recent traffic, kept in memory only: the
// bytes written to the module and read from it, and what happened to the
// connection, each with its time.
//
// It holds the last MaxAge of traffic or the last MaxEntries entries,
// whichever is fewer, and never more than MaxStoredBytes of bytes and texts
// whatever the peer sends: a longer write or read keeps its first
// MaxFrameBytes (and its full size, so it reads as cut), a text its first
// MaxTextBytes. The oldest entries give way to new ones.
//
// Appending is meant for the link thread at every poll: the storage is taken
// once, when the record is made, so an append copies the bytes under
// recordLock and allocates nothing. Any thread may append, take a snapshot or
// clear.
class TrafficRecord
{
public:
    static constexpr qint64 MaxAgeMicroseconds = 10 * 60 * 1000000LL;  ///< the last 10 minutes
    static constexpr int MaxEntries = 20000;
    static constexpr qsizetype MaxFrameBytes = 1024;           ///< kept of one write or read
    static constexpr qsizetype MaxTextBytes = 256;             ///< kept of one event's text, UTF-8
    // Room for MaxEntries link frames (64 bytes) with their events.
    static constexpr qsizetype MaxStoredBytes = 1536 * 1024;   ///< kept bytes and texts of all entries

    // A steady clock in microseconds; tests pass their own.
    using Clock = qint64 (*)();

    explicit TrafficRecord(Clock clock = nullptr);
    ~TrafficRecord();
    TrafficRecord(const TrafficRecord &) = delete;
    TrafficRecord &operator=(const TrafficRecord &) = delete;

    void recordSent(const quint8 *bytes, qsizetype length);
    void recordReceived(const quint8 *bytes, qsizetype length);
    // Control characters in the text become spaces, so each entry stays one line.
    void recordEvent(TrafficEntry::Kind kind, QStringView text = {});

    // Forgets every entry and starts again from now.
    void clear();

    // The entries of the last MaxAge, oldest first.
    TrafficLog snapshot() const;

    int entryCount() const;

    // What the record keeps in memory, whatever it is fed.
    static constexpr qsizetype StorageBytes = MaxStoredBytes + MaxEntries * qsizetype(24);

private:
    struct Slot
    {
        qint64 microseconds;
        quint32 offset;  ///< of the kept bytes in `pool`
        quint32 size;    ///< of the frame or text, up to 4 GiB
        quint16 kept;
        quint8 kind;
    };
    static_assert(sizeof(Slot) <= 24, "StorageBytes counts 24 bytes a slot");

    void append(TrafficEntry::Kind kind, const char *bytes, qsizetype kept, qsizetype size);
    void dropOldest();
    void dropOlderThan(qint64 microseconds);
    qint64 now() const;

    const Clock clock;
    const std::unique_ptr<Slot[]> ring;   ///< a ring of MaxEntries
    const std::unique_ptr<char[]> pool;    ///< a ring of MaxStoredBytes

    mutable std::mutex recordLock;  ///< guards everything below
    QDateTime started;
    qint64 origin = 0;              ///< clock() at `started`
    qint64 latest = 0;              ///< time of the newest entry: times never go back
    int first = 0;                  ///< slot of the oldest entry
    int count = 0;
    qsizetype poolStart = 0;        ///< where the oldest entry's bytes begin
    qsizetype poolUsed = 0;
    qint64 dropped = 0;
};

#endif
