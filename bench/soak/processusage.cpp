/*
 * Reads resident memory and the thread count from /proc/self/status and counts the entries of
 * /proc/self/fd; if the status file cannot be read, its two fields stay at zero.
 */
#include "processusage.h"

#include <QDir>
#include <QFile>

ProcessUsage ProcessUsage::now()
{
    ProcessUsage usage;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                usage.residentKiB = line.mid(6).trimmed().split(' ').value(0).toLongLong();
            else if (line.startsWith("Threads:"))
                usage.threads = line.mid(8).trimmed().toInt();
        }
    }
    // The listing's own descriptor is among them, every time alike.
    usage.openFiles = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    return usage;
}
