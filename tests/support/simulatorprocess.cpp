/*
 * Launches osdsim with its port number and folder ahead of any further options. It counts as ready
 * only when the COM<n> entry appears in that folder.
 */
#include "simulatorprocess.h"

#include <QDir>

SimulatorProcess::SimulatorProcess(const QString &program)
    : program(program)
{
}

// osdsim removes its port on SIGTERM, which HelperProcess sends first.
SimulatorProcess::~SimulatorProcess() = default;

bool SimulatorProcess::start(int portNumber, const QString &portFolder, const QStringList &options, int patienceMs)
{
    name = QStringLiteral("COM%1").arg(portNumber);
    // A new start() replaces the earlier HelperProcess, whose destruction ends that earlier
    // osdsim.
    process = std::make_unique<HelperProcess>(
        program, QStringList{QStringLiteral("--port"), QString::number(portNumber), QStringLiteral("--dir"), portFolder}
                     + options);
    // Readiness is the published port file, so start() returns only after osdsim has created it or
    // the patience has run out.
    process->awaitFile(QDir(portFolder).filePath(name));
    if (!process->start(patienceMs)) {
        error = process->errorString();
        return false;
    }
    return true;
}
