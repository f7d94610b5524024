// qorflash [options] <port> <firmware.osdf>
// Prints every report of the upgrade as a line "<code> <Name> [fields] [reason=...]".
// Exit status: see exitStatusHelp below.
#include "bootflashlib.h"
#include "firmwarefile.h"
#include "flashreporter.h"
#include "loaderprotocol.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

namespace {

// This text is appended to --help after the budget text. Its numbers are the values of
// FlashReporter::Outcome and the return 2 paths in main.
const char exitStatusHelp[] =
    "A file that is not firmware (a 4-byte head and a body of whole 16-byte units) is refused with\n"
    "its reason before the port is opened.\n"
    "Exit status: 0 upgraded; 1 failed (file refused, or the module refused a step);\n"
    "2 bad arguments; 3 stopped by Ctrl-C or SIGTERM (a second one ends at once);\n"
    "4 time-out: a command's budget was spent without its answer, or the module did not answer\n"
    "  Connect within --connect-timeout;\n"
    "5 port error: the port did not open, or failed during the run (gone, read or write error).";

// The budgets, from the library's own figures.
QString budgetHelp()
{
    namespace P = LoaderProtocol;
    // Budgets are held in milliseconds: 2500 prints as 2.5.
    const auto seconds = [](quint64 ms) { return QString::number(double(ms) / 1000.0); };
    // Each two-argument arg fills two markers at once. EraseBudgetPerKiBMs goes in unconverted as
    // %3 because the text gives it in ms.
    return QStringLiteral(
               "Connect is repeated until the module answers (power it up meanwhile), or for --connect-timeout.\n"
               "After it, each command has a time budget, counted from its first frame: without an answer\n"
               "within the reply time-out the frame goes again, except EraseFlash, which the module may still\n"
               "be carrying out and which goes again only after a damaged reply or status 22. Budgets: Check\n"
               "%1 s, EraseFlash %2 s + %3 ms per KiB of the firmware body, LoadData %4 s a block, AppHead %5 s,\n"
               "GoToApp %6 s. A reply that answers the previous command (late) is skipped.\n")
        .arg(seconds(P::CheckBudgetMs), seconds(P::EraseBudgetBaseMs))
        .arg(P::EraseBudgetPerKiBMs)
        .arg(seconds(P::LoadDataBudgetMs), seconds(P::AppHeadBudgetMs), seconds(P::GoToAppBudgetMs));
}

// This is a self-pipe. The signal handler only writes to it, and a QSocketNotifier on the read end
// brings the signal into the event loop. Both ends stay -1 until pipe() succeeds.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // write() is allowed inside a signal handler. Its result is dropped because the handler could
    // do nothing with a failure.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// "3" or "COM3"; 0 when neither.
int parsePort(QString text)
{
    // The prefix test ignores case, so "com7" and "COM7" both give 7.
    if (text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        text = text.mid(3);
    bool ok = false;
    const int number = text.toInt(&ok);
    // Zero doubles as the refusal. "0", "-3", "COMx" and any non-number all give 0, which main
    // treats as bad arguments.
    return ok && number > 0 ? number : 0;
}

// Pairs each time-out option with the BootflashLib setter for its value, so registering and
// applying both walk one table.
struct TimeoutOption
{
    QCommandLineOption option;
    void (BootflashLib::*setter)(unsigned long long);
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qorflash"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Flashes an .osdf firmware file through the module's bootloader.\n")
                                     + budgetHelp() + QLatin1String(exitStatusHelp));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("port"), QStringLiteral("Port number or name (3 or COM3)."));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Firmware file (.osdf)."));
    const QCommandLineOption quietOption(QStringLiteral("no-progress"), QStringLiteral("Leave out the progress lines."));
    parser.addOption(quietOption);
    const TimeoutOption timeouts[] = {
        {{QStringLiteral("check-timeout"), QStringLiteral("Check reply time-out (default 50)."), QStringLiteral("ms")},
         &BootflashLib::setCheckTimeout},
        {{QStringLiteral("erase-timeout"),
          QStringLiteral("EraseFlash: how long each wait for its reply lasts (default 50); silence does not"
                         " send it again."),
          QStringLiteral("ms")},
         &BootflashLib::setEraseFlashTimeout},
        {{QStringLiteral("load-timeout"), QStringLiteral("LoadData reply time-out (default 100)."), QStringLiteral("ms")},
         &BootflashLib::setLoadDataTimeout},
        {{QStringLiteral("apphead-timeout"), QStringLiteral("AppHead reply time-out (default 50)."), QStringLiteral("ms")},
         &BootflashLib::setAppHeadTimeout},
        {{QStringLiteral("gotoapp-timeout"), QStringLiteral("GoToApp reply time-out (default 50)."), QStringLiteral("ms")},
         &BootflashLib::setGoToAppTimeout},
    };
    // The same array is walked again after parsing to apply the values that were given.
    for (const TimeoutOption &timeout : timeouts)
        parser.addOption(timeout.option);
    const QCommandLineOption connectOption(
        QStringLiteral("connect-timeout"),
        QStringLiteral("Give up (exit status 4) when the module has not answered Connect within this time."
                       " Without it Connect is repeated until Ctrl-C, while the module is powered up."),
        QStringLiteral("seconds"));
    parser.addOption(connectOption);
    // process() would end with 1 on an unknown option; bad arguments are 2 here.
    if (!parser.parse(QCoreApplication::arguments())) {
        qCritical("qorflash: %s   (see --help)", qPrintable(parser.errorText()));
        return 2;
    }
    // showVersion and showHelp end the process themselves, so nothing after them runs.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);

    const QStringList arguments = parser.positionalArguments();
    // Exactly two operands are needed. Any other count, or a port that does not parse, gives 0 and
    // the usage message.
    const int port = arguments.size() == 2 ? parsePort(arguments.at(0)) : 0;
    if (port == 0) {
        qCritical("usage: qorflash [options] <port> <file>   (see --help)");
        return 2;
    }

    // The library object exists from here on, so every early return below destroys it first.
    BootflashLib *flasher = BootflashLib::createClass();
    for (const TimeoutOption &timeout : timeouts) {
        if (!parser.isSet(timeout.option))
            continue;
        bool ok = false;
        // The value goes to the setter unchanged as milliseconds. A negative or non-numeric value
        // fails toULongLong.
        const qulonglong ms = parser.value(timeout.option).toULongLong(&ok);
        if (!ok) {
            qCritical("qorflash: --%s wants a number of milliseconds", qPrintable(timeout.option.names().first()));
            BootflashLib::destroyClass(flasher);
            return 2;
        }
        (flasher->*timeout.setter)(ms);
    }
    if (parser.isSet(connectOption)) {
        bool ok = false;
        const double seconds = parser.value(connectOption).toDouble(&ok);
        // Up to a year; "0" would mean no limit to the library, which the option is not for.
        if (!ok || !(seconds > 0) || seconds > 365.0 * 24 * 3600) {
            qCritical("qorflash: --connect-timeout wants a number of seconds above 0");
            BootflashLib::destroyClass(flasher);
            return 2;
        }
        // Seconds become whole milliseconds by truncation: 2.5 gives 2500. A value such as 0.0004
        // truncates to 0, and qMax raises it to 1, so the library never receives 0 from here.
        flasher->setConnectPhaseTimeout(qMax<unsigned long long>(1, static_cast<unsigned long long>(seconds * 1000)));
    }

    // Ctrl-C and SIGTERM stop the run cleanly: the port is closed and report 1 still comes.
    FlashReporter reporter(!parser.isSet(quietOption));
    // Handlers are installed only when the pipe exists. Otherwise Ctrl-C and SIGTERM keep their
    // default action.
    if (::pipe(signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    // Runs in the event loop once per signal. It drains one byte, marks the reporter as stopping
    // and asks the library to stop. The later Exit report then yields Stopped, unless the upgrade
    // had already succeeded.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &reporter, [&] {
        char byte;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        // The run ends within milliseconds of a stop; should anything hold it
        // up, a second signal does not wait for it.
        if (reporter.isStopping())
            ::_exit(FlashReporter::Stopped);
        reporter.markStopping();
        flasher->stop();
    });

    flasher->init(&reporter);
    // A file that is no firmware is told as the run would tell it, without
    // opening the port: the module is not reset for nothing.
    const FirmwareFile::Inspection firmware = FirmwareFile::inspect(arguments.at(1));
    if (firmware.refused()) {
        UpgradeReport refused;
        refused.code = FirmwareFile::reportCode(firmware.verdict);
        // Both events are posted, not sent, so they are handled only once exec() runs. The refusal
        // line comes first, then Exit, whose report makes the reporter quit the loop.
        QCoreApplication::postEvent(&reporter, new UpgradeEvent(refused, FirmwareFile::refusal(firmware)));
        UpgradeReport exit;
        exit.code = UpgradeCode::Exit;
        QCoreApplication::postEvent(&reporter, new UpgradeEvent(exit));
    } else {
        flasher->start(port, arguments.at(1));
    }
    // exec() returns the outcome that FlashReporter passed to QCoreApplication::exit.
    const int status = app.exec();
    BootflashLib::destroyClass(flasher);
    return status;
}
