/*
 * Writes one CSV field, quoting it only when a comma, quote, CR or LF is inside or a space begins
 * or ends it.
 */
#include "csvtext.h"

namespace CsvText {

QByteArray field(QByteArrayView utf8)
{
    // Empty input stays empty and unquoted.
    bool quote = !utf8.isEmpty() && (utf8.front() == ' ' || utf8.back() == ' ');
    for (char c : utf8) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return utf8.toByteArray();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (char c : utf8) {
        // Each quote is doubled: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

QByteArray field(QStringView text)
{
    return field(QByteArrayView(text.toUtf8()));
}

} // namespace CsvText
