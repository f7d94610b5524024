// idlebench [--seconds N] [--rounds N] [--overlaydesk PATH] [--poller PATH]
// The whole overlaydesk process, connected to the simulated module and left
// idle, against barepoller doing the same exchange (a 64-byte poll every 30 ms
// and its reply). Both talk, one after the other, to the same simulated module
// in this process over a real pseudo-terminal; what each process spends on the
// CPU in the window (default 20 s, after it has settled) is read from /proc.
// The rounds alternate which one goes first; the medians are compared against
// the goal: the program at most 1.5 times the bare poller.
#include "moduleresponder.h"
#include "osdsimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ModulePort = 1;
constexpr int ConnectPatienceMs = 20000;
constexpr int SettleMs = 3000;  ///< after the first telemetry poll: start-up work is over
constexpr double Goal = 1.5;

// CPU seconds of every thread of a process: to the nanosecond from schedstat
// where the kernel keeps it, else in clock ticks.
double processCpuSeconds(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    double seconds = 0;
    bool fromSchedstat = true;
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        bool ok = false;
        if (schedstat.open(QIODevice::ReadOnly))
            seconds += schedstat.readAll().split(' ').value(0).toDouble(&ok) / 1e9;
        if (!ok)
            fromSchedstat = false;
    }
    if (fromSchedstat)
        return seconds;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the name: utime is field 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double tick = double(sysconf(_SC_CLK_TCK));
    return fields.size() > 12 ? (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick : 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Contender
{
    const char *name;
    QString program;
    QStringList arguments;
};

struct Measurement
{
    bool ok = false;
    double cpuPercent = 0;  ///< of one core
    int frames = 0;         ///< polls the module received in the window
    QString failure;
};

class IdleBench
{
public:
    IdleBench(int seconds, const QString &folder) : seconds(seconds), folder(folder) {}

    bool startModule(QString *error)
    {
        module = std::make_shared<ModuleResponder>();
        simulator.addResponder(module);
        OsdSimulator::Options options;
        options.portNumber = ModulePort;
        options.portFolder = folder + QStringLiteral("/ports");
        QDir().mkpath(options.portFolder);
        return simulator.start(options, error);
    }

    QString portPath() const { return simulator.publishedPath(); }

    Measurement measure(const Contender &contender)
    {
        Measurement result;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QOR_COM_DIR"), folder + QStringLiteral("/ports"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Its own lock file and runtime files: another copy of the program elsewhere is not this one.
        environment.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
        QDir().mkpath(folder + QStringLiteral("/tmp"));
        QDir().mkpath(folder + QStringLiteral("/run"));
        QFile::setPermissions(folder + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(contender.program, contender.arguments);
        if (!process.waitForStarted(5000)) {
            result.failure = QStringLiteral("%1 does not start: %2").arg(contender.program, process.errorString());
            return result;
        }

        // Connected and idle: the module sees telemetry polls, the parameters are in.
        const int before = module->framesReceived();
        QElapsedTimer waited;
        waited.start();
        while (!(module->lastCommand() == 33 && module->framesReceived() > before + 3)) {
            if (waited.elapsed() > ConnectPatienceMs || process.state() != QProcess::Running) {
                result.failure = QStringLiteral("%1 never polled the module").arg(contender.name);
                stop(process);
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));

        const int framesStart = module->framesReceived();
        const double cpuStart = processCpuSeconds(process.processId());
        QElapsedTimer wall;
        wall.start();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const double cpu = processCpuSeconds(process.processId()) - cpuStart;
        const double wallSeconds = wall.nsecsElapsed() / 1e9;
        result.frames = module->framesReceived() - framesStart;
        const bool stillIdle = module->lastCommand() == 33 && process.state() == QProcess::Running;
        stop(process);

        if (!stillIdle) {
            result.failure = QStringLiteral("%1 stopped polling telemetry during the window").arg(contender.name);
            return result;
        }
        result.cpuPercent = 100.0 * cpu / wallSeconds;
        result.ok = true;
        return result;
    }

private:
    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        // The next contender opens the same port: let the line go quiet first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    int seconds;
    QString folder;
    std::shared_ptr<ModuleResponder> module;
    OsdSimulator simulator;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The program idle against a bare poller, same run."));
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Window per measurement (default 20)."), QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Alternated rounds (default 3)."), QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption deskOption(QStringLiteral("overlaydesk"), QStringLiteral("The program to measure (default: beside this one)."), QStringLiteral("path"));
    const QCommandLineOption pollerOption(QStringLiteral("poller"), QStringLiteral("The bare poller (default: beside this one)."), QStringLiteral("path"));
    parser.addOptions({secondsOption, roundsOption, deskOption, pollerOption});
    parser.process(app);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString desk = parser.isSet(deskOption) ? parser.value(deskOption) : binDir + QStringLiteral("/overlaydesk");
    const QString poller = parser.isSet(pollerOption) ? parser.value(pollerOption) : binDir + QStringLiteral("/barepoller");

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "idlebench: no temporary folder\n");
        return 1;
    }
    IdleBench bench(seconds, folder.path());
    QString error;
    if (!bench.startModule(&error)) {
        std::fprintf(stderr, "idlebench: %s\n", qPrintable(error));
        return 1;
    }
    const Contender contenders[2] = {
        {"barepoller", poller, {bench.portPath()}},
        {"overlaydesk", desk, {QStringLiteral("--connect"), QStringLiteral("COM%1").arg(ModulePort)}},
    };
    std::printf("%d rounds of %d s idle each; overlaydesk: %s\n", rounds, seconds, qPrintable(desk));

    std::vector<double> cpu[2];
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (round + turn) % 2;  // rounds 1, 3...: the poller first; 2, 4...: the program
            const Measurement m = bench.measure(contenders[which]);
            if (!m.ok) {
                std::fprintf(stderr, "idlebench: %s\n", qPrintable(m.failure));
                return 1;
            }
            cpu[which].push_back(m.cpuPercent);
            std::printf("round %d  %-12s %6.3f %% of one core, %d polls (%.1f ms apart)\n", round + 1,
                        contenders[which].name, m.cpuPercent, m.frames,
                        m.frames > 0 ? 1000.0 * seconds / m.frames : 0.0);
            std::fflush(stdout);
        }
    }
    const double bare = median(cpu[0]);
    const double program = median(cpu[1]);
    const double ratio = bare > 0 ? program / bare : 0;
    std::printf("median       barepoller %.3f %%, overlaydesk %.3f %%\n", bare, program);
    std::printf("overlaydesk against the bare poller: %.2f x (goal at most %.2f x): %s\n", ratio, Goal,
                ratio <= Goal ? "met" : "missed");
    return 0;
}
