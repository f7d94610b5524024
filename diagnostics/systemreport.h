#ifndef SYSTEMREPORT_H
#define SYSTEMREPORT_H

#include <QByteArray>
#include <QString>

// What a supporter asks first, as "name: value" lines: the suite's version,
// the Qt it was built with and runs on, the operating system, kernel and
// processor, the locale and the time of collection. No user or host names.
namespace SystemReport {

QByteArray text(const QString &programName);

// The suite's version, as the build set it.
QString suiteVersion();

} // namespace SystemReport

#endif
