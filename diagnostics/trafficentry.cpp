/*
 * Maps entry kinds to and from their names in the text record by position in one table. The
 * table's order must match the Kind enumerators.
 */
#include "trafficentry.h"

namespace {

constexpr const char *kindNames[] = {"sent", "received", "connect", "disconnect",
                                     "timeout", "port-lost", "status", "note"};

} // namespace

QLatin1String TrafficEntry::kindName(Kind kind)
{
    return QLatin1String(kindNames[int(kind)]);
}

std::optional<TrafficEntry::Kind> TrafficEntry::kindFromName(QByteArrayView name)
{
    for (int i = 0; i < int(std::size(kindNames)); ++i) {
        if (name == QByteArrayView(kindNames[i]))
            return Kind(i);
    }
    return std::nullopt;
}
