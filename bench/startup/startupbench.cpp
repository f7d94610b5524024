// startupbench [--rounds N] [--overlaydesk PATH] [--bare PATH] [--also PATH]
// Start-up of the whole overlaydesk program against a bare Qt window with one
// label (barewindow), in one run on one display: run it under Xvfb,
//     xvfb-run -a -s "-screen 0 1280x800x24" bin/startupbench --rounds 15
// Each round starts both, one after the other (which one first alternates), and
// takes the time from the start of the process to its first frame painted and
// handed to the window system, and the resident memory then: each program
// reports that moment itself (QOR_FIRST_FRAME=quit) and ends. A first round of
// each is not counted (cold file cache). The medians are compared against the
// goals: at most 1.25 times the bare window's time, at most 10 MB more memory.
// The processor time each spent until then is shown beside: on a machine busy
// with other work it varies less than the time on the clock.
// --also adds another build of the program to the same rounds (an earlier one,
// say), reported beside the first.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr double TimeGoal = 1.25;      ///< times the bare window
constexpr double MemoryGoalMb = 10.0;  ///< above the bare window
constexpr int PatienceMs = 20000;

struct Run
{
    bool ok = false;
    double ms = 0;      ///< process start to first frame
    double rssMb = 0;   ///< at the first frame
    double cpuMs = 0;   ///< of all its threads until the first frame
    QString failure;
};

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0;
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Run startOnce(const QString &program, const QString &folder)
{
    Run run;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QOR_FIRST_FRAME"), QStringLiteral("quit"));
    // Its own lock file: a copy of the program running elsewhere is not this one.
    environment.insert(QStringLiteral("TMPDIR"), folder);
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    const qint64 started = steadyNs();
    process.start(program, {});
    if (!process.waitForStarted(5000)) {
        run.failure = QStringLiteral("%1 does not start: %2").arg(program, process.errorString());
        return run;
    }
    if (!process.waitForFinished(PatienceMs)) {
        process.kill();
        process.waitForFinished(5000);
        run.failure = QStringLiteral("%1 did not end within %2 ms of its start").arg(program).arg(PatienceMs);
        return run;
    }
    const QList<QByteArray> lines = process.readAllStandardError().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("first-frame "))
            continue;
        const QList<QByteArray> fields = line.split(' ');
        run.ms = (fields.value(1).toLongLong() - started) / 1e6;
        run.rssMb = fields.value(2).toDouble() / 1024.0;
        run.cpuMs = fields.value(3).toDouble() / 1000.0;
        run.ok = run.ms > 0;
    }
    if (!run.ok)
        run.failure = QStringLiteral("%1 reported no first frame (is DISPLAY an X server?)").arg(program);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The program's start against a bare window, same run."));
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Alternated rounds (default 15)."),
                                          QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption deskOption(QStringLiteral("overlaydesk"),
                                        QStringLiteral("The program to measure (default: beside this one)."),
                                        QStringLiteral("path"));
    const QCommandLineOption bareOption(QStringLiteral("bare"),
                                        QStringLiteral("The bare window (default: beside this one)."),
                                        QStringLiteral("path"));
    const QCommandLineOption alsoOption(QStringLiteral("also"),
                                        QStringLiteral("Another build of the program, in the same rounds."),
                                        QStringLiteral("path"));
    parser.addOptions({roundsOption, deskOption, bareOption, alsoOption});
    parser.process(app);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString desk =
        parser.isSet(deskOption) ? parser.value(deskOption) : binDir + QStringLiteral("/overlaydesk");
    const QString bare = parser.isSet(bareOption) ? parser.value(bareOption) : binDir + QStringLiteral("/barewindow");
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "startupbench: no X display; run it under xvfb-run -a -s \"-screen 0 1280x800x24\"\n");
        return 2;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "startupbench: no temporary folder\n");
        return 1;
    }

    struct Contender
    {
        QString name;
        QString program;
        std::vector<double> ms;
        std::vector<double> mb;
        std::vector<double> cpuMs;
    };
    std::vector<Contender> contenders{{QStringLiteral("barewindow"), bare, {}, {}, {}},
                                      {QStringLiteral("overlaydesk"), desk, {}, {}, {}}};
    if (parser.isSet(alsoOption))
        contenders.push_back({QStringLiteral("also"), parser.value(alsoOption), {}, {}, {}});
    const size_t count = contenders.size();
    for (int round = 0; round <= rounds; ++round) {
        // Each round starts with the next one: none is always first or last.
        for (size_t turn = 0; turn < count; ++turn) {
            Contender &contender = contenders[(size_t(round) + turn) % count];
            const Run run = startOnce(contender.program, folder.path());
            if (!run.ok) {
                std::fprintf(stderr, "startupbench: %s\n", qPrintable(run.failure));
                return 1;
            }
            if (round == 0)
                continue;  // warming the file cache
            contender.ms.push_back(run.ms);
            contender.mb.push_back(run.rssMb);
            contender.cpuMs.push_back(run.cpuMs);
            std::printf("round %2d  %-11s %7.1f ms  %6.1f MB  (CPU %5.1f ms)\n", round, qPrintable(contender.name),
                        run.ms, run.rssMb, run.cpuMs);
        }
    }

    const double bareMs = median(contenders[0].ms);
    const double bareMb = median(contenders[0].mb);
    const double bareCpuMs = median(contenders[0].cpuMs);
    std::printf("\nmedian of %d rounds: barewindow %.1f ms, %.1f MB (CPU %.1f ms)\n", rounds, bareMs, bareMb,
                bareCpuMs);
    for (size_t i = 1; i < count; ++i) {
        const Contender &contender = contenders[i];
        const double ratio = median(contender.ms) / bareMs;
        const double extraMb = median(contender.mb) - bareMb;
        std::printf("%s (%s): %.1f ms, %.1f MB (CPU %.1f ms, %.2f x)\n", qPrintable(contender.name),
                    qPrintable(contender.program), median(contender.ms), median(contender.mb),
                    median(contender.cpuMs), median(contender.cpuMs) / bareCpuMs);
        std::printf("  time   %.2f x the bare window (goal at most %.2f x): %s\n", ratio, TimeGoal,
                    ratio <= TimeGoal ? "met" : "NOT met");
        std::printf("  memory %+.1f MB over the bare window (goal at most %.0f MB): %s\n", extraMb, MemoryGoalMb,
                    extraMb <= MemoryGoalMb ? "met" : "NOT met");
    }
    return 0;
}
