#ifndef SIMULATORPROCESS_H
#define SIMULATORPROCESS_H

#include "helperprocess.h"

#include <QString>
#include <QStringList>

#include <memory>

// The osdsim program as a process of its own, for measurements whose CPU time
// must not include the simulator's. Ended when this object goes.
class SimulatorProcess
{
public:
    explicit SimulatorProcess(const QString &program);  ///< the path of osdsim
    ~SimulatorProcess();

    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // Starts osdsim as COM<portNumber> in `portFolder` with further osdsim
    // options ("--delay", "20", ...), and waits until the port is published.
    // False with errorString() when it does not start or publish in time.
    bool start(int portNumber, const QString &portFolder, const QStringList &options = {},
               int patienceMs = 5000);

    QString portName() const { return name; }  ///< "COM<n>"
    QString errorString() const { return error; }

private:
    QString program;
    std::unique_ptr<HelperProcess> process;
    QString name;
    QString error;
};

#endif
