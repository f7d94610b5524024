#ifndef CSVTEXT_H
#define CSVTEXT_H

#include <QByteArray>
#include <QStringView>

// CSV as spreadsheets read it (RFC 4180): fields separated by commas, quoted
// when they hold a comma, a quote, a line break or surrounding spaces, with a
// quote inside written twice. Text goes out in UTF-8.
namespace CsvText {

QByteArray field(QStringView text);
QByteArray field(QByteArrayView utf8);

} // namespace CsvText

#endif
