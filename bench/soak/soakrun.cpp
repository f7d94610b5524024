/*
 * Runs the soak test. setUp builds a faulty responder, the simulator, the link and the settings
 * page; run then arms the cycle, font and report timers and enters the event loop. Each cycle
 * disconnects and reconnects the link. The link's parameters signal triggers a random write, the
 * ParamsUploaded status checks it and asks for a flash write, and the flash status ends the cycle.
 * Font uploads start only after a finished cycle, and no new cycle starts while one runs. All
 * these callbacks share the stage, uploading and finishing fields; each mismatch counts as a
 * failure, and growth after the warm-up counts one more.
 */
#include "soakrun.h"

#include "basicsettingpage.h"
#include "devicestate.h"
#include "frame.h"
#include "moduleresponder.h"
#include "osdsimulator.h"
#include "vuzivevovadu.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int PortNumber = 9;
constexpr int ReconnectDelayMs = 300;
// Resident memory may exceed the baseline by this much (1 MiB) and still count as steady.
constexpr qint64 GrowthLimitKiB = 1024;

// Codes from statusChangedText that move a cycle on.
enum Status : quint16 {
    FlashSaved = 1,
    FlashFailed = 129,
    ParamsUploaded = 252,
};

} // namespace

SoakRun::SoakRun(const Settings &settings)
    : settings(settings)
{
}

// The page goes before the link it was built on, and the link is closed, stopped and waited for
// before it is freed; the simulator stops last.
SoakRun::~SoakRun()
{
    page.reset();
    if (link) {
        link->closePort();
        link->stop();
        link->wait();
    }
    link.reset();
    if (simulator)
        simulator->stop();
}

const char *SoakRun::stageName(Stage stage)
{
    switch (stage) {
    case Stage::Idle: return "idle";
    case Stage::Connecting: return "connecting";
    case Stage::Writing: return "writing parameters";
    case Stage::Flashing: return "flash request";
    case Stage::Done: return "done";
    }
    return "?";
}

bool SoakRun::setUp()
{
    portFolder = std::make_unique<QTemporaryDir>();
    if (!portFolder->isValid())
        return false;
    qputenv("QOR_COM_DIR", portFolder->path().toLocal8Bit());

    module = std::make_shared<ModuleResponder>();
    ModuleFaults faults;
    faults.noiseBytes = settings.noiseBytes;
    faults.damageCrcEvery = settings.damageCrcEvery;
    module->setFaults(faults);
    simulator = std::make_unique<OsdSimulator>();
    simulator->addResponder(module);
    OsdSimulator::Options options;
    options.portNumber = PortNumber;
    options.portFolder = portFolder->path();
    options.replyDelay = settings.replyDelayMs;
    QString error;
    if (!simulator->start(options, &error)) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(error));
        return false;
    }

    link = std::make_unique<VUZIVEVovadu>();
    link->portNameChanged(simulator->portName());
    page = std::make_unique<BasicSettingPage>(nullptr, link.get(), 0);
    // Every handler is bound to context, so none outlives the run's object.
    QObject::connect(link.get(), &VUZIVEVovadu::statusChangedText, &context, [this](quint16 code) { onStatus(code); });
    QObject::connect(link.get(), &VUZIVEVovadu::parametersChanged, &context, [this] { writeParameters(); });
    QObject::connect(link.get(), &VUZIVEVovadu::portError, &context,
                     [this](const QString &message) { fail(QStringLiteral("port error: ") + message); });
    QObject::connect(page.get(), &BasicSettingPage::noticeStatusChanged, &context,
                     [this](const QString &notice) { lastNotice = notice; });
    link->start();
    return true;
}

bool SoakRun::run()
{
    clock.start();
    if (!setUp())
        return false;
    report("start");

    cycleTimer = new QTimer(&context);
    cycleTimer->setInterval(settings.cycleSeconds * 1000);
    QObject::connect(cycleTimer, &QTimer::timeout, &context, [this] { cycle(); });
    fontTimer = new QTimer(&context);
    fontTimer->setSingleShot(true);
    QObject::connect(fontTimer, &QTimer::timeout, &context, [this] { uploadFont(); });
    reportTimer = new QTimer(&context);
    reportTimer->setInterval(settings.reportSeconds * 1000);
    QObject::connect(reportTimer, &QTimer::timeout, &context, [this] { report("report"); });
    QTimer::singleShot(settings.seconds * 1000, &context, [this] {
        // An upload in progress runs to its end first.
        finishing = true;
        // Otherwise uploadFont quits once its upload ends.
        if (!uploading)
            QCoreApplication::quit();
    });

    cycle();
    cycleTimer->start();
    // The first upload comes after firstFontSeconds (20 by default); uploadFont rearms the timer
    // for the later ones.
    fontTimer->start(settings.firstFontSeconds * 1000);
    reportTimer->start();
    QCoreApplication::exec();

    report("end");
    const ProcessUsage end = ProcessUsage::now();
    std::printf("cycles %d (done %d), parameter writes checked %d, uploads %d (completed %d, failed with notice %d), "
                "failures %d\n",
                cycles, cyclesDone, writesChecked, uploads, uploadsCompleted, uploadsFailedWithNotice, failures);
    // At the baseline, reports restarts at 1, so judging growth needs one more report after it.
    // With the defaults (a 60 s run, the first upload at 20 s), the baseline comes at 60 s at the
    // earliest, so a one-minute run is too short to judge.
    if (warmedUp && reports >= 2) {
        const qint64 grown = end.residentKiB - baseline.residentKiB;
        const int files = end.openFiles - baseline.openFiles;
        const int threads = end.threads - baseline.threads;
        const bool steady = grown <= GrowthLimitKiB && files <= 0 && threads <= 0;
        std::printf("after warm-up: resident %+lld KiB, open files %+d, threads %+d: %s\n",
                    static_cast<long long>(grown), files, threads, steady ? "steady" : "GROWTH");
        if (!steady)
            ++failures;
    } else {
        std::printf("after warm-up: too short to judge growth (needs two reports after the first upload)\n");
    }
    return failures == 0;
}

void SoakRun::cycle()
{
    if (uploading || finishing)
        return;
    // Any stage but Done or Idle means the last cycle did not finish within one period; that
    // counts as a failure, yet the new cycle still starts.
    if (stage != Stage::Done && stage != Stage::Idle)
        fail(QStringLiteral("cycle still at \"%1\" after %2 s").arg(QLatin1String(stageName(stage))).arg(settings.cycleSeconds));
    ++cycles;
    link->disconnectCom();
    stage = Stage::Connecting;
    // Reconnects 300 ms after the disconnect unless an upload is running.
    QTimer::singleShot(ReconnectDelayMs, &context, [this] {
        if (!uploading)
            link->connectCom();
    });
}

// The write goes out the moment the parameters arrive, while answers to a
// repeated read request may still be on their way: those must neither end the
// write nor put the module's old values back.
void SoakRun::writeParameters()
{
    // Only the first parameters signal of a cycle writes; once the stage moves on, later ones are
    // ignored.
    if (stage != Stage::Connecting || uploading)
        return;
    // The seeded generator draws the same values in every run; for example, bounded(1000) / 10.0
    // gives 0.0 to 99.9, and bounded(-100, 100) gives -100 to 99.
    written.screenType = quint8(1 + random.bounded(2));
    written.voltageAlarm = float(random.bounded(1000) / 10.0);
    written.satCountAlarm = quint8(random.bounded(30));
    written.distanceAlarm = qint16(random.bounded(10000));
    written.heightMaxAlarm = qint16(random.bounded(5000));
    written.heightMinAlarm = qint16(random.bounded(-100, 100));
    written.rightIndent = random.bounded(2) ? 0xFF : 0;
    written.leftIndent = quint8(random.bounded(2));
    // The page's state takes the values before the send, so onStatus can tell whether a late read
    // answer replaced them.
    deviceState().modify([this](DeviceState &s) { s.params = written; });
    stage = Stage::Writing;
    link->sendCommand(Frame::CmdWriteParams);
}

void SoakRun::onStatus(quint16 code)
{
    if (code == ParamsUploaded && stage == Stage::Writing) {
        if (!(module->parameters() == written))
            fail(QStringLiteral("the module holds other parameters than were written"));
        if (!(deviceState().params() == written))
            fail(QStringLiteral("the page's values were replaced while the write was on its way"));
        ++writesChecked;
        stage = Stage::Flashing;
        link->setFlashRequest(1);
    } else if ((code == FlashSaved || code == FlashFailed) && stage == Stage::Flashing) {
        if (code == FlashFailed)
            fail(QStringLiteral("flash write answered as failed"));
        stage = Stage::Done;
        ++cyclesDone;
    }
}

void SoakRun::uploadFont()
{
    // Past the end time, no upload starts and the timer is not rearmed.
    if (finishing)
        return;
    if (stage != Stage::Done || !link->isConnected()) {
        fontTimer->start(500);  // between cycles, on a connected link
        return;
    }
    // Keeps cycle, the reconnect and the end timer from acting during the click.
    uploading = true;
    ++uploads;
    // Cleared so that only a notice from this upload counts.
    lastNotice.clear();
    QElapsedTimer took;
    took.start();
    page->findChild<QPushButton *>(QStringLiteral("pushButtonWriteFont"))->click();  // returns when it ends
    // Any other non-empty notice counts as failed with notice, not as a run failure.
    const bool completed = lastNotice == QLatin1String("All characters uploaded OK!");
    std::printf("%7.1f s  font upload %d: %s in %.1f s, %d characters held\n", elapsedSeconds(), uploads,
                lastNotice.isEmpty() ? "ENDED WITHOUT A NOTICE" : qPrintable(lastNotice), took.elapsed() / 1000.0,
                module->charactersStored());
    std::fflush(stdout);
    if (completed)
        ++uploadsCompleted;
    else if (lastNotice.isEmpty())
        fail(QStringLiteral("font upload ended without its notice"));
    else
        ++uploadsFailedWithNotice;
    uploading = false;
    // The end time passed during the upload, so the quit that was skipped then happens here.
    if (finishing) {
        QCoreApplication::quit();
        return;
    }
    fontTimer->start(settings.fontSeconds * 1000);
}

void SoakRun::report(const char *when)
{
    const ProcessUsage usage = ProcessUsage::now();
    std::printf("%7.1f s  %-6s resident %7.1f MB  open files %3d  threads %2d  cycles %d  uploads %d  failures %d\n",
                elapsedSeconds(), when, usage.residentKiB / 1024.0, usage.openFiles, usage.threads, cycles, uploads,
                failures);
    std::fflush(stdout);
    if (qstrcmp(when, "report") == 0) {
        ++reports;
        // The first periodic report after the first upload, taken while no upload runs, becomes
        // the baseline.
        if (!warmedUp && uploads > 0 && !uploading) {
            baseline = usage;
            warmedUp = true;
            reports = 1;
        }
    }
}

void SoakRun::fail(const QString &what)
{
    // The failure is only counted and printed; the run goes on.
    ++failures;
    std::printf("%7.1f s  FAILURE: %s\n", elapsedSeconds(), qPrintable(what));
    std::fflush(stdout);
}
