// The whole 256-character font upload against the simulated module (no reply
// delay), as the user starts it with "Font Update". The module runs as its own
// process (osdsim), so the CPU time measured here is the program's alone.
// Goals: wall time at most 1.05 x 256 x 30 ms; CPU time at most 10% of it.
// Usage: fontuploadbench [runs] [--large-bold]   (run offscreen; osdsim must sit beside it)
// --large-bold uploads the second bundled font, a chosen font sent from memory,
// instead of the default read from its file.
#include "basicsettingpage.h"
#include "connectandsettle.h"
#include "namedchild.h"
#include "portfolder.h"
#include "simulatorprocess.h"
#include "vuzivevovadu.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

qint64 cpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000
        + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const bool chosenFont = app.arguments().contains(QLatin1String("--large-bold"));

    PortFolder ports;
    SimulatorProcess module(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("osdsim")));
    if (!ports.isValid()) {
        std::fprintf(stderr, "fontuploadbench: no temporary port folder\n");
        return 2;
    }
    if (!module.start(5, ports.path())) {
        std::fprintf(stderr, "fontuploadbench: %s\n", qPrintable(module.errorString()));
        return 2;
    }

    int failures = 0;
    {
        VUZIVEVovadu link;
        link.start();
        BasicSettingPage page(nullptr, &link, 0);
        if (chosenFont)
            page.chooseFont(1);
        QString error;
        if (!connectAndSettle(link, module.portName(), 5000, nullptr, &error)) {
            std::fprintf(stderr, "fontuploadbench: %s\n", qPrintable(error));
            failures = 1;
        }
        QString lastNotice;
        QObject::connect(&page, &BasicSettingPage::noticeStatusChanged,
                         [&](const QString &notice) { lastNotice = notice; });
        auto *button = namedChild<QPushButton>(&page, "pushButtonWriteFont");

        const double wallLimit = 1.05 * 256 * 30;  // ms
        QList<double> walls;
        QList<double> cpuShares;
        for (int run = 0; run < runs && !failures; ++run) {
            QElapsedTimer wall;
            const qint64 cpuBefore = cpuMicroseconds();
            wall.start();
            button->click();  // returns when the upload has ended
            const double wallMs = wall.nsecsElapsed() / 1e6;
            const double cpuMs = (cpuMicroseconds() - cpuBefore) / 1e3;
            const bool ok = lastNotice == QLatin1String("All characters uploaded OK!");
            std::printf("run %d: %s wall %.0f ms (limit %.0f), cpu %.0f ms = %.1f%% of wall (limit 10%%)\n",
                        run + 1, ok ? "ok" : qPrintable(lastNotice), wallMs, wallLimit, cpuMs,
                        100.0 * cpuMs / wallMs);
            walls.append(wallMs);
            cpuShares.append(100.0 * cpuMs / wallMs);
            if (!ok || wallMs > wallLimit || cpuMs > 0.10 * wallMs)
                failures++;
        }
        if (!walls.isEmpty()) {
            std::sort(walls.begin(), walls.end());
            std::sort(cpuShares.begin(), cpuShares.end());
            std::printf("median: wall %.0f ms, cpu %.1f%% of wall\n", walls.at(walls.size() / 2),
                        cpuShares.at(cpuShares.size() / 2));
        }
        link.closePort();
        link.stop();
        link.wait();
    }
    return failures ? 1 : 0;
}
