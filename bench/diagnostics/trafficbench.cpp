// trafficbench: what keeping a traffic record costs the link, and what a full
// record comes to on the way to a diagnostics archive. Prints
//   - the time of one append in steady state (the ring full, so every append
//     also drops the oldest entry): 64-byte frames, as the link appends two at
//     every 30 ms poll, median and worst of several rounds;
//   - the resident memory a record takes when flooded, against StorageBytes;
//   - for a full record of polls and for a flood of oversized reads: entries
//     kept, bytes kept, the time to take a snapshot and write its text, the
//     text's size, and the .tar.gz and .zip archives of it (time and size).
#include "diagnosticsarchive.h"
#include "diagnosticsbundle.h"
#include "trafficrecord.h"
#include "trafficrecordtext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double nanosecondsSince(Clock::time_point start, qint64 operations)
{
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / double(operations);
}

qint64 residentBytes()
{
    FILE *statm = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    long resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

QByteArray pollFrame(quint8 command, quint32 sequence)
{
    QByteArray frame(64, '\0');
    frame[0] = char(0xAB);
    frame[1] = char(0xCD);
    frame[2] = 6;
    frame[3] = 12;
    frame[5] = char(command);
    qToBigEndian(sequence, frame.data() + 6);
    return frame;
}

void reportRecord(const char *name, const TrafficRecord &record, const QString &folder)
{
    auto start = Clock::now();
    const TrafficLog log = record.snapshot();
    const double snapshotMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    qsizetype kept = 0;
    for (const TrafficEntry &entry : log.entries)
        kept += entry.data.size();

    start = Clock::now();
    const QByteArray text = TrafficRecordText::write(log);
    const double writeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%s: %zu entries, %lld bytes kept (%lld dropped); snapshot %.1f ms, text %.1f ms, %lld bytes\n", name,
                log.entries.size(), static_cast<long long>(kept), static_cast<long long>(log.dropped), snapshotMs,
                writeMs, static_cast<long long>(text.size()));

    DiagnosticsBundle bundle;
    bundle.add(QStringLiteral("Link record"), QStringLiteral("link-record.csv"),
               [&log](qint64 maxBytes) { return TrafficRecordText::write(log, maxBytes); });
    start = Clock::now();
    const std::vector<DiagnosticsPart> parts = bundle.collect();
    const double collectMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("  in a bundle: %lld bytes%s (collected in %.1f ms)\n", static_cast<long long>(parts[0].content.size()),
                parts[0].cut ? ", cut" : "", collectMs);
    for (const char *suffix : {".tar.gz", ".zip"}) {
        const QString path = folder + QLatin1String("/record") + QLatin1String(suffix);
        start = Clock::now();
        const DiagnosticsArchive::Result result = DiagnosticsArchive::write(path, parts);
        const double archiveMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("  %-7s %s: %lld bytes in %.0f ms\n", suffix, result.ok() ? "written" : "FAILED",
                    static_cast<long long>(result.bytes), archiveMs);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;

    // Steady state: fill the ring once, then time rounds of appends.
    {
        TrafficRecord record;
        const QByteArray sent = pollFrame(33, 0);
        const QByteArray received = pollFrame(33, 1);
        const auto feed = [&](int polls) {
            for (int i = 0; i < polls; ++i) {
                record.recordSent(reinterpret_cast<const quint8 *>(sent.constData()), sent.size());
                record.recordReceived(reinterpret_cast<const quint8 *>(received.constData()), received.size());
            }
        };
        feed(TrafficRecord::MaxEntries);
        std::vector<double> rounds;
        constexpr int polls = 500000;
        for (int round = 0; round < 9; ++round) {
            const auto start = Clock::now();
            feed(polls);
            rounds.push_back(nanosecondsSince(start, 2 * qint64(polls)));
        }
        std::sort(rounds.begin(), rounds.end());
        std::printf("append of a 64-byte frame, ring full: median %.1f ns, worst round %.1f ns "
                    "(%.2f us a 30 ms poll, %.4f%% of it)\n",
                    rounds[rounds.size() / 2], rounds.back(), 2 * rounds[rounds.size() / 2] / 1000.0,
                    2 * rounds[rounds.size() / 2] / 30e6 * 100);
    }

    // Memory: a record fed far more than it keeps.
    {
        const QByteArray huge(1 << 20, '\x55');
        const QString text(1000, QLatin1Char('s'));
        const qint64 before = residentBytes();
        auto record = std::make_unique<TrafficRecord>();
        const qint64 made = residentBytes();
        for (int i = 0; i < 4000; ++i)
            record->recordReceived(reinterpret_cast<const quint8 *>(huge.constData()), huge.size());
        for (int i = 0; i < 100000; ++i)
            record->recordEvent(TrafficEntry::Kind::Status, text);
        const qint64 flooded = residentBytes();
        std::printf("memory: %lld KiB resident when made, %lld KiB after 4 GiB of reads and 100000 long texts "
                    "(StorageBytes %lld KiB)\n",
                    static_cast<long long>((made - before) / 1024), static_cast<long long>((flooded - before) / 1024),
                    static_cast<long long>(TrafficRecord::StorageBytes / 1024));
    }

    // A full record of an idle link, then a flood.
    {
        TrafficRecord record;
        for (quint32 i = 0; i < quint32(TrafficRecord::MaxEntries); ++i) {
            const QByteArray sent = pollFrame(33, i);
            const QByteArray received = pollFrame(33, i ^ 0x5A5A);
            record.recordSent(reinterpret_cast<const quint8 *>(sent.constData()), sent.size());
            record.recordReceived(reinterpret_cast<const quint8 *>(received.constData()), received.size());
        }
        reportRecord("idle link, full", record, folder.path());
    }
    {
        TrafficRecord record;
        std::vector<quint8> noise(5000);
        quint32 state = 1;
        for (int i = 0; i < 20000; ++i) {
            for (quint8 &byte : noise) {
                state = state * 1103515245u + 12345u;
                byte = quint8(state >> 24);
            }
            record.recordReceived(noise.data(), qsizetype(noise.size()));
        }
        reportRecord("flood of 5000-byte noise reads", record, folder.path());
    }
    return 0;
}
