/*
 * Builds the plain-text system report from a fixed table of label and value pairs, written in
 * table order as "label: value" lines in UTF-8. Some values are fixed at build time (QOR_VERSION,
 * QT_VERSION_STR). Others are asked of Qt and QSysInfo on each call, and the libarchive details
 * are fetched once and kept.
 */
#include "systemreport.h"

#include <QDateTime>
#include <QLocale>
#include <QSysInfo>

#include <archive.h>

#ifndef QOR_VERSION
#error "the build names the suite's version in QOR_VERSION"
#endif

namespace SystemReport {

QString suiteVersion()
{
    return QStringLiteral(QOR_VERSION);
}

// libarchive builds this text anew on every call and drops the previous one:
// ask once and keep it.
static QString libarchiveDetails()
{
    // A function-local static is initialised only once, and thread-safely, so later calls return
    // the same kept copy.
    static const QString details = QString::fromLatin1(archive_version_details());
    return details;
}

QByteArray text(const QString &programName)
{
    // Only the "collected" time changes between two calls in one run.
    const QString lines[][2] = {
        {QStringLiteral("program"), programName + QLatin1Char(' ') + suiteVersion()},
        {QStringLiteral("Qt running"), QString::fromLatin1(qVersion())},
        {QStringLiteral("Qt built with"), QStringLiteral(QT_VERSION_STR)},
        {QStringLiteral("libarchive"), libarchiveDetails()},
        {QStringLiteral("system"), QSysInfo::prettyProductName()},
        {QStringLiteral("kernel"), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()},
        {QStringLiteral("processor"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("built for"), QSysInfo::buildAbi()},
        {QStringLiteral("locale"), QLocale::system().name()},
        {QStringLiteral("collected"), QDateTime::currentDateTime().toString(Qt::ISODate)},
    };
    QByteArray out;
    for (const auto &line : lines)
        out += (line[0] + QLatin1String(": ") + line[1]).toUtf8() + '\n';
    return out;
}

} // namespace SystemReport
