// soak [--seconds N | --minutes N] [--cycle S] [--font-every S] [--report-every S] [--delay MS]
// The link against the simulated module (in-process, over a pseudo-terminal)
// with line noise and bad CRCs: a disconnect/connect cycle every few seconds
// with a parameter write and a flash request in each, a full font upload every
// few minutes; resident memory, open files and threads at the start and every
// minute. Exit status 0 when nothing got stuck, every upload ended with its
// notice and nothing grew after the warm-up. A minute is a quick check; the
// record runs 30 (nice -n 19 build/bin/soak --minutes 30).
#include "soakrun.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Soak run of the link against the simulated module."));
    parser.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Run time (default 60)."), QStringLiteral("n"));
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("Run time in minutes."), QStringLiteral("n"));
    const QCommandLineOption cycle(QStringLiteral("cycle"), QStringLiteral("Seconds per connect cycle (default 5)."), QStringLiteral("s"));
    const QCommandLineOption font(QStringLiteral("font-every"), QStringLiteral("Seconds between font uploads (default 180)."), QStringLiteral("s"));
    const QCommandLineOption report(QStringLiteral("report-every"), QStringLiteral("Seconds between reports (default 60)."), QStringLiteral("s"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Every reply this many ms late (default 0)."), QStringLiteral("ms"));
    parser.addOptions({seconds, minutes, cycle, font, report, delay});
    parser.process(app);

    SoakRun::Settings settings;
    if (parser.isSet(minutes))
        settings.seconds = 60 * parser.value(minutes).toInt();
    else if (parser.isSet(seconds))
        settings.seconds = parser.value(seconds).toInt();
    if (parser.isSet(cycle))
        settings.cycleSeconds = parser.value(cycle).toInt();
    if (parser.isSet(font))
        settings.fontSeconds = parser.value(font).toInt();
    if (parser.isSet(report))
        settings.reportSeconds = parser.value(report).toInt();
    if (parser.isSet(delay))
        settings.replyDelayMs = parser.value(delay).toInt();
    if (settings.replyDelayMs < 0 || settings.seconds < 1 || settings.cycleSeconds < 1 || settings.fontSeconds < 1 || settings.reportSeconds < 1)
        parser.showHelp(2);

    SoakRun soak(settings);
    return soak.run() ? 0 : 1;
}
