#ifndef CONNECTANDSETTLE_H
#define CONNECTANDSETTLE_H

#include <QString>

class ModuleResponder;
class VUZIVEVovadu;

// Connects a started link to `portName` and waits until the connection has
// settled: the parameters are in, the link polls telemetry and a telemetry
// reply has come back. Replies arrive in order, so no late parameters reply
// can follow and overwrite an edit made afterwards. With the module's
// responder at hand it also waits until the module has seen the poll. False
// with the reason in `error` when that does not happen within patienceMs.
bool connectAndSettle(VUZIVEVovadu &link, const QString &portName, int patienceMs,
                      const ModuleResponder *module = nullptr, QString *error = nullptr);

#endif
