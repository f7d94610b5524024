#include "simulatorprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {
constexpr int EndPatienceMs = 5000;
}

SimulatorProcess::SimulatorProcess(const QString &program)
    : program(program)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SimulatorProcess::~SimulatorProcess()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();  // osdsim removes its port on SIGTERM
    if (!process.waitForFinished(EndPatienceMs)) {
        process.kill();
        process.waitForFinished(EndPatienceMs);
    }
}

bool SimulatorProcess::start(int portNumber, const QString &portFolder, const QStringList &options, int patienceMs)
{
    name = QStringLiteral("COM%1").arg(portNumber);
    process.start(program, QStringList{QStringLiteral("--port"), QString::number(portNumber),
                                       QStringLiteral("--dir"), portFolder} + options);
    if (!process.waitForStarted(patienceMs)) {
        error = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return false;
    }
    const QString published = QDir(portFolder).filePath(name);
    QElapsedTimer waiting;
    waiting.start();
    while (!QFileInfo::exists(published)) {
        // Waiting for the end doubles as the pause between looks, and notices an early exit.
        if (process.waitForFinished(10) || waiting.elapsed() > patienceMs) {
            error = QStringLiteral("%1 did not publish %2").arg(program, published);
            return false;
        }
    }
    return true;
}
