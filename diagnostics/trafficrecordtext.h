#ifndef TRAFFICRECORDTEXT_H
#define TRAFFICRECORDTEXT_H

#include "trafficlog.h"

#include <QByteArray>
#include <QString>

// A traffic record as text, CSV under a few '#' lines, in UTF-8:
//
//     # traffic record, format 1
//     # started 2024-05-01T10:32:00.123Z
//     # dropped 0
//     seconds,what,size,data
//     0.000000,connect,4,COM3
//     0.030125,sent,64,ABCD0600002100...
//     0.033410,received,64,ABCD06...
//     12.500000,status,12,Disconnected
//
// `seconds` counts from `started`, to the microsecond, never going back;
// `what` is an entry kind's name; `size` the bytes the frame or text had;
// `data` the bytes in hex, or the text (quoted as CSV where needed). Data
// shorter than `size` was cut.
//
// The reader takes only what the writer writes, within the record's own
// bounds, and says what is wrong and on which line.
namespace TrafficRecordText {

constexpr qsizetype MaxReadBytes = 8 * 1024 * 1024;

// With maxBytes >= 0 the oldest entries are left out (and counted as
// dropped) until the text fits; the header lines always stay.
QByteArray write(const TrafficLog &log, qsizetype maxBytes = -1);

struct ReadResult
{
    enum class Status {
        Ok,
        TooLarge,        ///< more than MaxReadBytes
        BadHeader,       ///< the '#' lines or the column names are not as written
        BadLine,         ///< an entry line does not parse
        TooManyEntries,  ///< more than TrafficRecord::MaxEntries
    };
    Status status = Status::Ok;
    int line = 0;        ///< 1-based line of the fault
    QString reason;      ///< what is wrong there, in English
    TrafficLog log;

    bool ok() const { return status == Status::Ok; }
    QString message() const;  ///< "line 7: ..." for the user or the developer
};

ReadResult read(QByteArrayView text);

} // namespace TrafficRecordText

#endif
