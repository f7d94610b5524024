#ifndef TRAFFICENTRY_H
#define TRAFFICENTRY_H

#include <QByteArray>
#include <QLatin1String>
#include <optional>

// One line of a traffic record: bytes that went out to the module or came in
// from it, or something that happened to the connection.
struct TrafficEntry
{
    enum class Kind : quint8 {
        Sent,        ///< bytes the host wrote
        Received,    ///< bytes the host read
        Connect,     ///< a port was opened; the text names it
        Disconnect,  ///< closed on request
        Timeout,     ///< the peer fell silent
        PortLost,    ///< the port went away; the text says why
        Status,      ///< a status text as the user saw it
        Note,        ///< anything else worth a line
    };

    qint64 microseconds = 0;  ///< since the record started
    Kind kind = Kind::Note;
    qint64 size = 0;          ///< bytes the frame or (UTF-8) text had
    QByteArray data;          ///< the bytes, or the text in UTF-8: at most `size`, fewer when cut

    bool carriesBytes() const { return kind == Kind::Sent || kind == Kind::Received; }
    bool isCut() const { return data.size() < size; }

    bool operator==(const TrafficEntry &other) const
    {
        return microseconds == other.microseconds && kind == other.kind && size == other.size
               && data == other.data;
    }

    // The kind's name in the record's text ("sent", "port-lost"...).
    static QLatin1String kindName(Kind kind);
    static std::optional<Kind> kindFromName(QByteArrayView name);
};

#endif
