/*
 * Turns what a test observed into plain lists. A spy's caught signals become their first
 * arguments, read as 16-bit codes in arrival order. A traffic log's entries that carry no bytes
 * become "kind: text" strings.
 */
#include "linkobservation.h"

#include "trafficlog.h"

#include <QSignalSpy>

namespace LinkObservation {

QList<quint16> statuses(const QSignalSpy &spy)
{
    QList<quint16> codes;
    for (const auto &args : spy)
        codes.append(args.at(0).value<quint16>());
    return codes;
}

QStringList recordedEvents(const TrafficLog &log)
{
    QStringList events;
    for (const TrafficEntry &entry : log.entries) {
        if (!entry.carriesBytes())
            events << TrafficEntry::kindName(entry.kind) + QStringLiteral(": ") + QString::fromUtf8(entry.data);
    }
    return events;
}

} // namespace LinkObservation
