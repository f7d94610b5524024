// osdsim: the simulated OSD module on a pseudo-terminal, published as COM<n>
// in QOR_COM_DIR (or --dir). Runs until SIGINT or SIGTERM (or, with
// --exit-with-parent, until the program that started it ends). With
// --make-firmware it only writes a firmware file for itself and exits; with
// --replay it answers from a saved link record instead of as a module.
#include "bootloaderresponder.h"
#include "flashstate.h"
#include "modulemode.h"
#include "moduleresponder.h"
#include "osdsimulator.h"
#include "replayresponder.h"
#include "simulatedfirmware.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <optional>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Upper bound for the options read by msOption().
constexpr int MaxMsOption = 600000;  ///< 10 minutes: beyond any flash or adapter

// What the simulated module itself is and does: with --replay the record says that.
constexpr const char *ModuleOptions[] = {
    "firmware", "screen", "voltage", "sats", "distance", "height-max", "height-min", "silent", "bad-crc-every",
    "noise", "false-header", "reject-char", "never-ack-chars", "wrong-ack-index", "fail-flash", "boot-version",
    "boot-fault", "boot-pace", "boot-image", "erase-ms-per-kib", "write-ms-per-block", "modes", "in-bootloader",
    "state",
};

// Falls back both when the option is absent and when its value is not an integer, so "--sats x"
// gives 6 without a message; only the millisecond options are checked.
int intOption(const QCommandLineParser &parser, const QString &name, int fallback)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return parser.isSet(name) && ok ? value : fallback;
}

// A time in ms from 0 to MaxMsOption; none (after a message) when the value is not one.
std::optional<int> msOption(const QCommandLineParser &parser, const QString &name)
{
    // An absent option counts as 0; only a present value that is invalid gives nullopt.
    if (!parser.isSet(name))
        return 0;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (ok && value >= 0 && value <= MaxMsOption)
        return value;
    std::fprintf(stderr, "osdsim: --%s wants a number of milliseconds from 0 to %d\n", qPrintable(name), MaxMsOption);
    return std::nullopt;
}

// The stop signals are blocked and taken by sigwait(); the parent's death
// sends one of them. A parent that is already gone (we were adopted) ends us at once.
bool exitWithParent(pid_t parent)
{
    // PR_SET_PDEATHSIG fires only for a parent that dies after the call, so getppid() is compared
    // with the pid taken at the start of main(): if they differ, the parent is already gone and
    // false is returned.
    return ::prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && ::getppid() == parent;
}

// Exits 2 on a version outside 0 to 255 or not exactly one output path, and 1 when the file cannot
// be written, in which case QSaveFile leaves any earlier file in place.
int makeFirmware(const QString &versionText, const QStringList &arguments)
{
    bool ok = false;
    const uint version = versionText.toUInt(&ok);
    if (!ok || version > 255 || arguments.size() != 1) {
        std::fprintf(stderr, "osdsim: --make-firmware takes a version (0 to 255, tenths) and one output file\n");
        return 2;
    }
    QSaveFile out(arguments.first());
    const QByteArray bytes = SimulatedFirmware::file(quint8(version));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        std::fprintf(stderr, "osdsim: %s: %s\n", qPrintable(arguments.first()), qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Taken before anything else, so exitWithParent() compares against the parent that started
    // this process.
    const pid_t parent = ::getppid();
    // Block the stop signals before any thread starts, so only sigwait() sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started later inherit this mask, so the signals stay pending until sigwait() near
    // the end of main() takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("osdsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QOR_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated OSD module on a pseudo-terminal."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QList<QCommandLineOption> options = {
        {"port", "Publish as COM<n> (default 1).", "n"},
        {"dir", "Port folder (default: $QOR_COM_DIR).", "dir"},
        {"firmware", "Firmware version times 10 (default 12).", "v"},
        {"screen", "Initial screen type, 1 or 2 (default 1).", "t"},
        {"voltage", "Initial voltage alarm in volts (default 10.5).", "v"},
        {"sats", "Initial satellite-count alarm (default 6).", "n"},
        {"distance", "Initial distance alarm in metres (default 2000).", "m"},
        {"height-max", "Initial maximum-altitude alarm in metres (default 500).", "m"},
        {"height-min", "Initial minimum-altitude alarm in metres (default 10).", "m"},
        {"silent", "Answer nothing after N frames (0: from the start).", "n"},
        {"bad-crc-every", "Damage the CRC of every k-th reply.", "k"},
        {"chunk", "Write replies in chunks of N bytes.", "n"},
        {"noise", "Send N noise bytes before every reply.", "n"},
        {"false-header", "Send a false header (AB CD) and N more bytes before every reply.", "n"},
        {"delay", "Wait N ms before every reply.", "ms"},
        {"reject-char", "Reject character i (status 0).", "i"},
        {"never-ack-chars", "Never acknowledge characters."},
        {"wrong-ack-index", "Acknowledge characters with a wrong index."},
        {"fail-flash", "Answer flash requests with 0x81."},
        {"vanish-after", "Close the pty after N replies.", "n"},
        {"boot-version", "Bootloader version (default 11).", "v"},
        {"boot-fault", "Bootloader fault <command>=<status|noreply|damaged|sameoffset|stray|vanish>[*times|*all];"
                       " repeatable.", "fault"},
        {"boot-pace", "Pace bootloader replies to a wire of this many baud (e.g. 115200).", "baud"},
        {"boot-image", "On exit, write the flashed image to this file.", "file"},
        {"erase-ms-per-kib", "An EraseFlash takes N ms per KiB of the body; the module hears nothing meanwhile"
                             " (bytes that arrive are lost). Default 0.", "ms"},
        {"write-ms-per-block", "A LoadData takes N ms before its reply; the module hears nothing meanwhile."
                               " Default 0.", "ms"},
        {"latency", "Every reply leaves N ms late, as behind a USB adapter's latency timer (16 is common)."
                    " Default 0.", "ms"},
        {"modes", "Run the application or the bootloader, never both: the application answers link frames"
                  " only, the bootloader loader frames only. A loader Connect brings the module into its"
                  " bootloader; GoToApp after a whole image starts the application, after an erase or an"
                  " incomplete load it stays in the bootloader (status 27)."},
        {"in-bootloader", "Start in the bootloader (implies --modes); without --state the flash holds no"
                          " whole application."},
        {"state", "Keep the flash in this file between runs (implies --modes): a module left in its"
                  " bootloader by an interrupted upgrade is still there after a restart.", "file"},
        {"exit-with-parent", "End (and remove the published port) when the program that started osdsim ends,"
                             " even when it was killed outright."},
        {"make-firmware", "Write a firmware file of version v (tenths) for this simulator to <file> and exit;"
                          " once flashed, the module reports that version.", "v"},
        {"replay", "Answer from a saved link record (the CSV of a diagnostics archive's link record): each link"
                   " frame the host sends gets the bytes the module answered the same command at the same turn"
                   " then, noise, damaged frames and silences included; once the record has no more answers for"
                   " a command the module keeps silent. The module's own options do not apply; --port, --dir,"
                   " --delay, --chunk, --latency, --vanish-after and --exit-with-parent do.", "file"},
    };
    parser.addOptions(options);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Output of --make-firmware."), "[file]");
    // process() itself ends the program for --help, --version and unknown options.
    parser.process(app);
    // Handled before everything else, so no port is published and the other options have no
    // effect.
    if (parser.isSet("make-firmware"))
        return makeFirmware(parser.value("make-firmware"), parser.positionalArguments());
    // Options that describe the module are refused with --replay rather than silently ignored.
    if (parser.isSet("replay")) {
        for (const char *own : ModuleOptions) {
            if (parser.isSet(QString::fromLatin1(own))) {
                std::fprintf(stderr, "osdsim: --%s does not apply to --replay, which answers from the record\n", own);
                return 2;
            }
        }
    }

    // The indents are fixed here; no option sets them.
    OsdParameters initial;
    initial.screenType = quint8(intOption(parser, "screen", 1));
    // A value that QString::toFloat() cannot parse gives 0.
    initial.voltageAlarm = parser.isSet("voltage") ? parser.value("voltage").toFloat() : 10.5f;
    initial.satCountAlarm = quint8(intOption(parser, "sats", 6));
    initial.distanceAlarm = qint16(intOption(parser, "distance", 2000));
    initial.heightMaxAlarm = qint16(intOption(parser, "height-max", 500));
    initial.heightMinAlarm = qint16(intOption(parser, "height-min", 10));
    initial.rightIndent = 0;
    initial.leftIndent = 1;

    // The firmware version is in tenths, as --firmware's help gives it.
    auto module = std::make_shared<ModuleResponder>(initial, quint8(intOption(parser, "firmware", 12)));
    ModuleFaults faults;
    // -1 is the default where 0 has a meaning of its own, as --silent 0 silences from the start.
    faults.silentAfterFrames = intOption(parser, "silent", -1);
    faults.damageCrcEvery = intOption(parser, "bad-crc-every", 0);
    faults.noiseBytes = intOption(parser, "noise", 0);
    faults.falseHeaderBytes = intOption(parser, "false-header", -1);
    faults.rejectCharIndex = intOption(parser, "reject-char", -1);
    faults.neverAckChars = parser.isSet("never-ack-chars");
    faults.wrongAckIndex = parser.isSet("wrong-ack-index");
    faults.failFlash = parser.isSet("fail-flash");
    module->setFaults(faults);

    OsdSimulator::Options delivery;
    delivery.portNumber = intOption(parser, "port", 1);
    delivery.portFolder = parser.value("dir");
    delivery.replyDelay = intOption(parser, "delay", 0);
    delivery.replyChunkSize = intOption(parser, "chunk", 0);
    delivery.vanishAfterReplies = intOption(parser, "vanish-after", -1);

    // All three are parsed before the check, so each bad one prints its own message before the
    // exit with 2.
    const std::optional<int> eraseMsPerKiB = msOption(parser, "erase-ms-per-kib");
    const std::optional<int> writeMsPerBlock = msOption(parser, "write-ms-per-block");
    const std::optional<int> latency = msOption(parser, "latency");
    if (!eraseMsPerKiB || !writeMsPerBlock || !latency)
        return 2;
    delivery.latency = *latency;

    // Set up even with --replay, where it is never added to the simulator; the --boot-* options
    // that would configure it were refused above.
    auto bootloader = std::make_shared<BootloaderResponder>();
    bootloader->setVersion(quint32(intOption(parser, "boot-version", BootloaderResponder::DefaultVersion)));
    bootloader->setPaceBaud(intOption(parser, "boot-pace", 0));
    bootloader->setEraseMsPerKiB(*eraseMsPerKiB);
    bootloader->setWriteMsPerBlock(*writeMsPerBlock);
    // Each --boot-fault adds one rule in order; the first one that does not parse ends the run
    // with 2.
    for (const QString &fault : parser.values("boot-fault")) {
        if (!bootloader->addFaultFromText(fault)) {
            std::fprintf(stderr, "osdsim: bad --boot-fault %s\n", qPrintable(fault));
            return 2;
        }
    }

    std::shared_ptr<ReplayResponder> replay;
    if (parser.isSet("replay")) {
        QString why;
        // An unreadable record, or one with no frame sent to the module, ends the run with 2
        // before any port is published.
        const std::optional<TrafficLog> log = ReplayResponder::readRecordFile(parser.value("replay"), &why);
        if (!log) {
            std::fprintf(stderr, "osdsim: %s\n", qPrintable(why));
            return 2;
        }
        replay = std::make_shared<ReplayResponder>(*log);
        if (replay->recordedFrames() == 0) {
            std::fprintf(stderr, "osdsim: %s: the record holds no frame sent to the module; nothing to replay\n",
                         qPrintable(parser.value("replay")));
            return 2;
        }
    }

    SimulatedFirmware::runFlashedImages(*bootloader, module);

    const QString statePath = parser.value("state");
    // Any of --modes, --in-bootloader or --state makes the application and the bootloader share
    // one ModuleMode.
    if (parser.isSet("modes") || parser.isSet("in-bootloader") || !statePath.isEmpty()) {
        FlashState::Contents flash;
        // Set before loading: a state file that loads replaces both the image and this flag, yet
        // --in-bootloader still starts in the bootloader below.
        if (parser.isSet("in-bootloader"))
            flash.runnable = false;
        QString error;
        // A Missing file keeps the defaults: no image, runnable unless --in-bootloader was given.
        if (!statePath.isEmpty()
            && FlashState::load(statePath, BootloaderResponder::MaxImageSize, &flash, &error)
                   == FlashState::Loaded::Refused) {
            std::fprintf(stderr, "osdsim: %s\n", qPrintable(error));
            return 2;
        }
        // Only a runnable image sets the reported firmware version, and only when versionOf()
        // recognises it; otherwise --firmware's value stays.
        if (flash.runnable) {
            if (const std::optional<quint8> version = SimulatedFirmware::versionOf(flash.image))
                module->setFirmwareVersion(*version);
        }
        // A state file saved with runnable=0 after an interrupted load starts the module in its
        // bootloader even without --in-bootloader.
        const bool startInBootloader = parser.isSet("in-bootloader") || !flash.runnable;
        auto mode = std::make_shared<ModuleMode>(startInBootloader ? ModuleMode::Running::Bootloader
                                                                   : ModuleMode::Running::Application);
        module->setMode(mode);
        bootloader->setMode(mode);
        bootloader->restoreFlash(flash.image, flash.runnable);
        if (!statePath.isEmpty()) {
            // Saves on every erase and every successful GoToApp, on the simulator's thread, so the
            // file follows the flash during the run; a failed save only prints a message.
            bootloader->addFlashListener([statePath](const QByteArray &image, bool runnable) {
                QString why;
                if (!FlashState::save(statePath, {image, runnable}, &why))
                    std::fprintf(stderr, "osdsim: %s\n", qPrintable(why));
            });
        }
    }

    OsdSimulator simulator;
    // With --replay the record alone answers; the module and the bootloader are not added.
    if (replay) {
        simulator.addResponder(replay);
    } else {
        simulator.addResponder(module);
        simulator.addResponder(bootloader);
    }
    QString error;
    if (!simulator.start(delivery, &error)) {
        std::fprintf(stderr, "osdsim: %s\n", qPrintable(error));
        return 1;
    }
    // Checked after start() so that a failure can still stop() and remove the published port; the
    // exit code is then 1.
    if (parser.isSet("exit-with-parent") && !exitWithParent(parent)) {
        simulator.stop();
        return 1;
    }
    // A reader of the banner that has gone away must not end us before the port is removed.
    std::signal(SIGPIPE, SIG_IGN);
    // Printed only once the port is up.
    QTextStream(stdout) << simulator.portName() << " -> " << simulator.devicePath()
                        << (simulator.publishedPath().isEmpty() ? QString() : " (" + simulator.publishedPath() + ")")
                        << Qt::endl;
    if (replay)
        std::fprintf(stderr, "osdsim: replaying the answers to %lld frames from %s\n",
                     static_cast<long long>(replay->recordedFrames()), qPrintable(parser.value("replay")));

    int received = 0;
    // Blocks until SIGINT or SIGTERM; with --exit-with-parent, the parent's death delivers SIGTERM
    // here.
    sigwait(&stopSignals, &received);
    simulator.stop();
    if (replay)
        std::fprintf(stderr, "osdsim: %lld of the %lld recorded answers given\n",
                     static_cast<long long>(replay->recordedFrames() - replay->remainingAnswers()),
                     static_cast<long long>(replay->recordedFrames()));
    // The flag comes from imageRunnable(), so after an erase in this run the image saves as
    // runnable only when it is whole and begins with the checked block.
    if (!statePath.isEmpty()) {
        // What a load left half done is kept too: the next run finds it as it was.
        QString why;
        if (!FlashState::save(statePath, {bootloader->image(), bootloader->imageRunnable()}, &why))
            std::fprintf(stderr, "osdsim: %s\n", qPrintable(why));
    }
    // Written after stop(), so the image is final; a failed open or short write makes the exit
    // code 1.
    if (parser.isSet("boot-image")) {
        QFile image(parser.value("boot-image"));
        if (!image.open(QIODevice::WriteOnly) || image.write(bootloader->image()) != bootloader->image().size())
            return 1;
    }
    return 0;
}
