/*
 * Writes a TrafficLog as four header lines plus one CSV line per entry, and reads such text back
 * strictly. write() formats every entry first and remembers where each line starts, so it can
 * leave out the oldest lines to meet a size limit. read() walks the lines with LineReader: the
 * four header lines in fixed order, then entries checked by parseEntry(). The first fault stops
 * the read and empties the log.
 */
#include "trafficrecordtext.h"

#include "csvtext.h"
#include "trafficrecord.h"

#include <QLatin1String>
#include <algorithm>
#include <cstdio>

namespace TrafficRecordText {

namespace {

constexpr char magicLine[] = "# traffic record, format 1";
constexpr char startedPrefix[] = "# started ";
constexpr char droppedPrefix[] = "# dropped ";
constexpr char columnsLine[] = "seconds,what,size,data";
constexpr qsizetype MaxSecondsDigits = 10;  ///< over 300 years of seconds: no record is that old

QByteArray header(const QDateTime &started, qint64 dropped)
{
    // An invalid start is written as the epoch, so the header always holds a time the reader
    // accepts.
    const QDateTime when = started.isValid() ? started.toUTC() : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    QByteArray out;
    out += magicLine;
    out += '\n';
    out += startedPrefix;
    out += when.toString(Qt::ISODateWithMs).toLatin1();
    out += '\n';
    out += droppedPrefix;
    out += QByteArray::number(dropped);
    out += '\n';
    out += columnsLine;
    out += '\n';
    return out;
}

void appendEntry(QByteArray &out, const TrafficEntry &entry)
{
    char seconds[40];
    // Negative times are written as zero, because the reader accepts only digits. For example,
    // 12500000 microseconds gives "12.500000".
    const qint64 micro = std::max<qint64>(entry.microseconds, 0);
    const int length = std::snprintf(seconds, sizeof seconds, "%lld.%06lld", static_cast<long long>(micro / 1000000),
                                     static_cast<long long>(micro % 1000000));
    out.append(seconds, length);
    out += ',';
    out += TrafficEntry::kindName(entry.kind).latin1();
    out += ',';
    out += QByteArray::number(entry.size);
    out += ',';
    if (entry.carriesBytes()) {
        // Upper-case hex is written; the reader takes either case.
        out += entry.data.toHex().toUpper();
    } else {
        QByteArray text = entry.data;
        // Only ASCII control bytes are replaced. Bytes of 0x80 and above fail the test whether
        // char is signed or not, so UTF-8 sequences stay whole.
        for (char &c : text) {
            if ((c >= 0 && c < 0x20) || c == 0x7F)
                c = ' ';
        }
        out += CsvText::field(QByteArrayView(text));
    }
    out += '\n';
}

// Counts the decimal digits of a non-negative value: 0 gives 1, and 999 gives 3.
int digits(qint64 value)
{
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

// Reading.

using Status = ReadResult::Status;

bool allDigits(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers check with allDigits and bound the length first, since this has no overflow check of its
// own.
qint64 number(QByteArrayView digitsText)
{
    qint64 value = 0;
    for (char c : digitsText)
        value = value * 10 + (c - '0');
    return value;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

class LineReader
{
public:
    explicit LineReader(QByteArrayView text) : text(text) {}

    bool atEnd() const { return at >= text.size(); }
    int number() const { return lineNumber; }

    QByteArrayView next()
    {
        ++lineNumber;
        const qsizetype end = text.indexOf('\n', at);
        // A final line without a newline is still read. A trailing newline leaves the reader at
        // its end, so no empty last line appears.
        QByteArrayView line = text.sliced(at, (end < 0 ? text.size() : end) - at);
        at = end < 0 ? text.size() : end + 1;
        // A CRLF line ending reads the same as LF.
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }

private:
    QByteArrayView text;
    qsizetype at = 0;
    int lineNumber = 0;
};

// One entry line; an empty reason means it parsed.
QString parseEntry(QByteArrayView line, TrafficEntry *entry)
{
    // Only the first three commas split the line, so a quoted text in the data field may hold
    // commas.
    const qsizetype comma1 = line.indexOf(',');
    const qsizetype comma2 = comma1 < 0 ? -1 : line.indexOf(',', comma1 + 1);
    const qsizetype comma3 = comma2 < 0 ? -1 : line.indexOf(',', comma2 + 1);
    if (comma3 < 0)
        return QStringLiteral("an entry needs four fields: seconds,what,size,data");

    const QByteArrayView seconds = line.first(comma1);
    const qsizetype point = seconds.indexOf('.');
    // Needs one to ten digits before the point and exactly six after. ".5" and "12.5" both fail.
    if (point < 1 || point > MaxSecondsDigits || seconds.size() - point - 1 != 6 || !allDigits(seconds.first(point))
        || !allDigits(seconds.sliced(point + 1)))
        return QStringLiteral("seconds are not written as 12.345678");
    entry->microseconds = number(seconds.first(point)) * 1000000 + number(seconds.sliced(point + 1));

    const std::optional<TrafficEntry::Kind> kind = TrafficEntry::kindFromName(line.sliced(comma1 + 1, comma2 - comma1 - 1));
    if (!kind)
        return QStringLiteral("unknown kind of entry");
    entry->kind = *kind;

    const QByteArrayView size = line.sliced(comma2 + 1, comma3 - comma2 - 1);
    // At most ten digits keeps number() within qint64. The 0xFFFFFFFF limit matches what the
    // record's 32-bit size can hold.
    if (!allDigits(size) || size.size() > 10 || number(size) > 0xFFFFFFFF)
        return QStringLiteral("size is not a number up to 4294967295");
    entry->size = number(size);

    const QByteArrayView data = line.sliced(comma3 + 1);
    if (entry->carriesBytes()) {
        if (data.size() % 2 != 0 || data.size() > 2 * TrafficRecord::MaxFrameBytes)
            return QStringLiteral("bytes are not written as up to %1 pairs of hex digits")
                .arg(TrafficRecord::MaxFrameBytes);
        QByteArray bytes(data.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const int high = hexValue(data[2 * i]);
            const int low = hexValue(data[2 * i + 1]);
            if (high < 0 || low < 0)
                return QStringLiteral("bytes are not written as up to %1 pairs of hex digits")
                    .arg(TrafficRecord::MaxFrameBytes);
            bytes[i] = char(high << 4 | low);
        }
        // The bytes must equal the size, or be exactly 1024 when cut, as recordSent keeps them.
        // Size 1500 with 1024 bytes parses; size 1500 with 1000 bytes does not.
        if (bytes.size() > entry->size || (bytes.size() < entry->size && bytes.size() != TrafficRecord::MaxFrameBytes))
            return QStringLiteral("the bytes do not match the size");
        entry->data = bytes;
        return QString();
    }

    QByteArray text;
    if (data.startsWith('"')) {
        if (data.size() < 2 || !data.endsWith('"'))
            return QStringLiteral("a quoted text does not end with its quote");
        const QByteArrayView inner = data.sliced(1, data.size() - 2);
        // Undoes quote doubling. The loop stops once the text passes MaxTextBytes, so a very long
        // field is rejected by the check below without reading it all.
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == '"') {
                if (i + 1 >= inner.size() || inner[i + 1] != '"')
                    return QStringLiteral("a quote inside a text is not doubled");
                ++i;
            }
            text += inner[i];
            if (text.size() > TrafficRecord::MaxTextBytes)
                break;
        }
    } else {
        if (data.contains('"') || data.contains(','))
            return QStringLiteral("a text with quotes or commas is not quoted");
        text = data.toByteArray();
    }
    // A text shorter than its size was cut and is accepted; a longer one cannot have come from the
    // writer.
    if (text.size() > TrafficRecord::MaxTextBytes || text.size() > entry->size)
        return QStringLiteral("the text is longer than its size or than %1 bytes").arg(TrafficRecord::MaxTextBytes);
    if (!QByteArrayView(text).isValidUtf8())
        return QStringLiteral("the text is not UTF-8");
    for (char c : std::as_const(text)) {
        if ((c >= 0 && c < 0x20) || c == 0x7F)
            return QStringLiteral("the text holds a control character");
    }
    entry->data = text;
    return QString();
}

} // namespace

QByteArray write(const TrafficLog &log, qsizetype maxBytes)
{
    QByteArray body;
    std::vector<qsizetype> lineStarts;
    lineStarts.reserve(log.entries.size() + 1);
    for (const TrafficEntry &entry : log.entries) {
        lineStarts.push_back(body.size());
        appendEntry(body, entry);
    }
    lineStarts.push_back(body.size());

    // Leave out the oldest lines until the header (whose count grows with
    // them) and the rest fit.
    const qsizetype fixed = header(log.started, 0).size() - 1;
    qsizetype skip = 0;
    if (maxBytes >= 0) {
        const qsizetype entries = qsizetype(log.entries.size());
        // Each step leaves out one more line and raises the dropped count, which may lengthen the
        // header. The loop stops when the text fits or no entries are left.
        while (skip < entries && fixed + digits(log.dropped + skip) + body.size() - lineStarts[skip] > maxBytes)
            ++skip;
    }
    QByteArray out = header(log.started, log.dropped + skip);
    // The last line start equals the body size, so skipping every entry leaves just the header.
    out += QByteArrayView(body).sliced(lineStarts[skip]);
    return out;
}

QString ReadResult::message() const
{
    if (line > 0)
        return QStringLiteral("line %1: %2").arg(line).arg(reason);
    return reason;
}

ReadResult read(QByteArrayView text)
{
    ReadResult result;
    // Replacing the log means a failed read never returns partial entries.
    const auto fail = [&result](Status status, int line, const QString &reason) {
        result.status = status;
        result.line = line;
        result.reason = reason;
        result.log = TrafficLog();
        return result;
    };
    // The size is checked before any parsing, which bounds the work done on a large input.
    if (text.size() > MaxReadBytes)
        return fail(Status::TooLarge, 0, QStringLiteral("more than %1 bytes").arg(MaxReadBytes));

    LineReader lines(text);
    if (lines.atEnd() || lines.next() != QByteArrayView(magicLine))
        return fail(Status::BadHeader, 1, QStringLiteral("not a traffic record (format 1)"));

    const QByteArrayView started = lines.atEnd() ? QByteArrayView() : lines.next();
    if (!started.startsWith(startedPrefix) || started.size() > 64)
        return fail(Status::BadHeader, 2, QStringLiteral("no start time"));
    // sizeof counts the prefix's terminating NUL, hence the minus one.
    result.log.started = QDateTime::fromString(QString::fromLatin1(started.sliced(sizeof startedPrefix - 1)),
                                               Qt::ISODateWithMs);
    if (!result.log.started.isValid())
        return fail(Status::BadHeader, 2, QStringLiteral("the start time is not an ISO date and time"));
    result.log.started = result.log.started.toUTC();

    const QByteArrayView dropped = lines.atEnd() ? QByteArrayView() : lines.next();
    const QByteArrayView droppedCount = dropped.startsWith(droppedPrefix) ? dropped.sliced(sizeof droppedPrefix - 1)
                                                                           : QByteArrayView();
    // At most 18 digits keeps the count within qint64.
    if (!allDigits(droppedCount) || droppedCount.size() > 18)
        return fail(Status::BadHeader, 3, QStringLiteral("no count of dropped entries"));
    result.log.dropped = number(droppedCount);

    if (lines.atEnd() || lines.next() != QByteArrayView(columnsLine))
        return fail(Status::BadHeader, 4, QStringLiteral("the columns are not seconds,what,size,data"));

    qint64 previous = 0;
    while (!lines.atEnd()) {
        const QByteArrayView line = lines.next();
        // This is checked before parsing, so a line past MaxEntries fails with its own line
        // number.
        if (result.log.entries.size() == size_t(TrafficRecord::MaxEntries))
            return fail(Status::TooManyEntries, lines.number(),
                        QStringLiteral("more than %1 entries").arg(TrafficRecord::MaxEntries));
        TrafficEntry entry;
        const QString reason = parseEntry(line, &entry);
        if (!reason.isEmpty())
            return fail(Status::BadLine, lines.number(), reason);
        // Equal times are allowed; only a decrease fails, matching the record's non-decreasing
        // times.
        if (entry.microseconds < previous)
            return fail(Status::BadLine, lines.number(), QStringLiteral("time goes back"));
        previous = entry.microseconds;
        result.log.entries.push_back(std::move(entry));
    }
    return result;
}

} // namespace TrafficRecordText
