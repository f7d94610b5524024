/*
 * Turns each UpgradeEvent posted to the reporter into one line on standard output. On the Exit
 * report it ends the Qt event loop with an outcome code. Each line is the numeric code and its
 * name, then fields that depend on the code, then the reason with its newlines flattened to
 * spaces. The outcome comes from flags gathered from earlier reports and from the stopping flag
 * set from outside, so Exit has to come last in a run.
 */
#include "flashreporter.h"

#include "upgradeevent.h"

#include <QCoreApplication>

FlashReporter::FlashReporter(bool showProgress)
    : out(stdout)
    , showProgress(showProgress)
{
}

bool FlashReporter::event(QEvent *event)
{
    if (event->type() != UpgradeEvent::EventType)
        return QObject::event(event);
    const auto *report = static_cast<const UpgradeEvent *>(event);
    using namespace UpgradeCode;
    // With progress turned off, Progress reports are dropped but still count as handled.
    if (report->code == Progress && !showProgress)
        return true;
    out << report->code << ' ' << name(report->code);
    switch (report->code) {
    case PortOpenOk:
    case PortOpenError:
    case PortError:
        out << " port=COM" << report->portNumber;
        break;
    case FileInfo:
        out << " bodySize=" << report->bodySize << " headWord=0x"
            << QString::number(quint32(report->headWord), 16).rightJustified(8, QLatin1Char('0'));
        break;
    case VersionOk:
    case VersionError:
        out << " expected=" << report->expectedVersion << " device=" << report->deviceVersion;
        break;
    case Progress:
        out << " percent=" << report->percent;
        break;
    default:
        break;
    }
    // The reason is the rest of the line: the system's words may hold spaces.
    if (!report->reason.isEmpty())
        out << " reason=" << QString(report->reason).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out << Qt::endl;
    if (report->code == GoToAppOk)
        upgraded = true;
    else if (report->code == TimeoutError)
        timedOut = true;
    else if (report->code == PortOpenError || report->code == PortError)
        portFailed = true;
    // The order of the tests sets the precedence. A successful GoToApp wins even after a stop. A
    // stop outranks a port failure, which outranks a time-out. Anything else is Failed.
    if (report->code == Exit) {
        QCoreApplication::exit(upgraded ? Upgraded
                               : stopping ? Stopped
                               : portFailed ? PortFailed
                               : timedOut ? TimedOut
                                          : Failed);
    }
    return true;
}
