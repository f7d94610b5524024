/*
 * Drives a link through connect and then waits for three things in order: its parameters, the
 * module's telemetry poll when a responder is given, and the first telemetry reply. Each wait is
 * bounded by patienceMs on its own, so the whole call can take up to three times patienceMs.
 */
#include "connectandsettle.h"

#include "frame.h"
#include "moduleresponder.h"
#include "vuzivevovadu.h"

#include <QSignalSpy>
#include <QTest>

bool connectAndSettle(VUZIVEVovadu &link, const QString &portName, int patienceMs, const ModuleResponder *module,
                      QString *error)
{
    // Prefixes every reason with the port name, and leaves `error` alone when it is null; the
    // lambda's false becomes the function's result.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(portName, why);
        return false;
    };
    // The spies exist before connectCom() so that signals emitted while connecting are counted.
    QSignalSpy parameters(&link, &VUZIVEVovadu::parametersChanged);
    if (!parameters.isValid())
        return fail(QStringLiteral("cannot watch the link's parameters"));
    // The first telemetry reply of a connection is announced, the same again is not.
    QSignalSpy telemetry(&link, &VUZIVEVovadu::telemetryChanged);
    if (!telemetry.isValid())
        return fail(QStringLiteral("cannot watch the link's telemetry"));
    link.portNameChanged(portName);
    link.connectCom();
    if (!QTest::qWaitFor([&] { return parameters.count() >= 1; }, patienceMs))
        return fail(QStringLiteral("no parameters within %1 ms").arg(patienceMs));
    if (module && !QTest::qWaitFor([&] { return module->lastCommand() == Frame::CmdPollTelemetry; }, patienceMs))
        return fail(QStringLiteral("the module saw no telemetry poll within %1 ms").arg(patienceMs));
    if (!QTest::qWaitFor([&] { return telemetry.count() >= 1; }, patienceMs))
        return fail(QStringLiteral("no telemetry within %1 ms").arg(patienceMs));
    // Even with all replies in, the link's own connected flag must agree, so a link that received
    // data but does not count itself connected still fails.
    if (!link.isConnected())
        return fail(QStringLiteral("the link does not count itself connected"));
    return true;
}
