// linkbench [seconds]: connects the link to the simulated module (in-process,
// on its own thread, over a real pseudo-terminal), lets it poll idle for the
// given time (default 20 s) and prints
//   - the host's CPU load: process CPU time minus the simulator thread's, as
//     a percentage of one core;
//   - the poll period as the module sees it: intervals between frame arrivals,
//     median, p99 and maximum;
//   - first, for scale, what a bare thread that only sleeps to a 30 ms grid
//     costs on this machine and how late it wakes: no poller can do better;
//   - last, the two against each other. Goals: the link's CPU at most twice
//     the bare loop's, its p99 period at most 30 ms + the bare loop's p99
//     lateness + 10 ms.
#include "linkrig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Timestamps every frame the module receives. Fed the same bytes right after
// the module, it counts the frames the module has just taken; it answers nothing.
class TimingResponder : public SimResponder
{
public:
    explicit TimingResponder(const ModuleResponder &module) : module(module) {}

    QByteArray feed(const QByteArray &) override
    {
        const int received = module.framesReceived();
        const int frames = received - framesCounted;
        framesCounted = received;
        const auto now = Clock::now();
        std::lock_guard<std::mutex> locker(lock);
        for (int i = 0; i < frames; ++i)
            arrivals.push_back(now);
        return QByteArray();
    }

    std::vector<Clock::time_point> take()
    {
        std::lock_guard<std::mutex> locker(lock);
        std::vector<Clock::time_point> out;
        out.swap(arrivals);
        return out;
    }

private:
    const ModuleResponder &module;
    int framesCounted = 0;  ///< simulator thread only
    std::mutex lock;
    std::vector<Clock::time_point> arrivals;
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// CPU seconds of the threads named "osdsim", from /proc: to the nanosecond
// from schedstat where the kernel keeps it, else in clock ticks (10 ms, as
// coarse as the whole link's idle cost over a few seconds).
double simulatorCpuSeconds()
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    double seconds = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0 || line.mid(open + 1, close - open - 1) != "osdsim")
            continue;
        QFile schedstat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly)) {
            // Time on the CPU in ns, then time waiting for it, then slices.
            bool ok = false;
            const double onCpu = schedstat.readAll().split(' ').value(0).toDouble(&ok);
            if (ok) {
                seconds += onCpu / 1e9;
                continue;
            }
        }
        // Fields after the name: state is field 3, utime 14, stime 15.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 12)
            seconds += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
    }
    return seconds;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

struct Baseline
{
    double cpuPercent = 0;
    double p99LateMs = 0;
};

// A thread that sleeps to a 30 ms grid for the given time: its CPU share and
// how late it wakes.
Baseline printBareSleepBaseline(int seconds)
{
    double cpu = 0;
    double wallSeconds = 0;
    std::vector<double> lateness;
    std::thread sleeper([&] {
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        auto next = start;
        while (Clock::now() - start < std::chrono::seconds(seconds)) {
            next += std::chrono::milliseconds(30);
            std::this_thread::sleep_until(next);
            lateness.push_back(std::chrono::duration<double, std::milli>(Clock::now() - next).count());
        }
        cpu = threadCpuSeconds() - cpuStart;
        wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    });
    sleeper.join();
    const Baseline baseline{100.0 * cpu / wallSeconds, percentile(lateness, 0.99)};
    std::printf("bare sleep loop   %.2f %% of one core, wakes late by median %.2f ms, p99 %.2f ms\n",
                baseline.cpuPercent, percentile(lateness, 0.5), baseline.p99LateMs);
    return baseline;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const Baseline bare = printBareSleepBaseline(std::min(seconds, 5));

    LinkRig rig;
    auto timing = std::make_shared<TimingResponder>(rig.module());
    rig.simulated().addResponder(timing);
    if (!rig.startModule(1)) {
        std::fprintf(stderr, "linkbench: %s\n", qPrintable(rig.errorString()));
        return 1;
    }
    rig.startLink();
    if (!rig.connectLink(5000)) {
        std::fprintf(stderr, "linkbench: %s\n", qPrintable(rig.errorString()));
        return 1;
    }

    // Measure the idle window only.
    timing->take();
    const double cpuStart = processCpuSeconds();
    const double simStart = simulatorCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double wallSeconds = wall.nsecsElapsed() / 1e9;
    const double cpu = processCpuSeconds() - cpuStart;
    const double sim = simulatorCpuSeconds() - simStart;
    const auto arrivals = timing->take();

    rig.link().closePort();  // the rig then stops the link, then the module

    std::vector<double> intervals;
    for (size_t i = 1; i < arrivals.size(); ++i)
        intervals.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
    if (intervals.empty()) {
        std::fprintf(stderr, "linkbench: no frames measured\n");
        return 1;
    }
    std::printf("window            %.1f s, %zu frames\n", wallSeconds, arrivals.size());
    const double hostPercent = 100.0 * (cpu - sim) / wallSeconds;
    const double p99 = percentile(intervals, 0.99);
    std::printf("host CPU          %.2f %% of one core (process %.3f s, simulator %.3f s)\n",
                hostPercent, cpu, sim);
    std::printf("poll period       median %.2f ms, p99 %.2f ms, max %.2f ms, min %.2f ms\n",
                percentile(intervals, 0.5), p99,
                *std::max_element(intervals.begin(), intervals.end()),
                *std::min_element(intervals.begin(), intervals.end()));
    std::printf("against the bare loop: CPU %.2f x (goal at most 2), p99 %.2f ms (goal at most %.2f ms)\n",
                bare.cpuPercent > 0 ? hostPercent / bare.cpuPercent : 0.0, p99, 30.0 + bare.p99LateMs + 10.0);
    return 0;
}
