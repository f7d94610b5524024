#ifndef LINKOBSERVATION_H
#define LINKOBSERVATION_H

#include <QList>
#include <QStringList>

class QSignalSpy;
struct TrafficLog;

// What a test reads back of a link: the status codes a spy on
// statusChangedText() caught, and a traffic record's events.
namespace LinkObservation {

QList<quint16> statuses(const QSignalSpy &spy);

// The record's events (everything but bytes), as "kind: text".
QStringList recordedEvents(const TrafficLog &log);

} // namespace LinkObservation

#endif
