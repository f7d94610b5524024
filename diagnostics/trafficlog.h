#ifndef TRAFFICLOG_H
#define TRAFFICLOG_H

#include "trafficentry.h"

#include <QDateTime>
#include <vector>

// What a traffic record held at one moment (or what was read back from its
// text): the entries oldest first, their times counted from `started`.
struct TrafficLog
{
    QDateTime started;               ///< UTC wall-clock time of the record's start
    std::vector<TrafficEntry> entries;
    qint64 dropped = 0;              ///< older entries no longer held (bounds), or left out to fit
};

#endif
