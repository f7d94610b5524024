// The library object and the run's surroundings: the port from the factory,
// the firmware file with its checks, and the reports as posted events. The
// protocol itself is FlashLoaderRun's.
#include "bootflashlib.h"

#include "firmwarefile.h"
#include "flashloaderrun.h"
#include "loaderprotocol.h"
#include "recordingloaderport.h"
#include "serialloaderport.h"
#include "trafficrecord.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>


namespace P = LoaderProtocol;
using namespace UpgradeCode;

namespace {

std::mutex portFactoryLock;
BootflashLib::PortFactory portFactory; ///< guarded by portFactoryLock; empty for the serial port

// One record for the process: only one upgrade runs at a time, and the last
// one is what a supporter asks about, whichever page or dialog started it.
// Made by the first run (its storage is taken at once), never freed before exit.
std::atomic<TrafficRecord *> madeUpgradeRecord{nullptr};

TrafficRecord &upgradeRecord()
{
    static TrafficRecord record;
    madeUpgradeRecord = &record;
    return record;
}

QString portNameOf(int number)
{
    return QStringLiteral("COM%1").arg(number);
}

// "report 15 FileInfo, body 256, head 0x5a5a0001", then ": " and the reason
// when there is one. The record carries every field from report to report;
// the line names those the code is about.
QString reportText(const UpgradeReport &record, const QString &reason)
{
    QString text = QStringLiteral("report %1 %2").arg(record.code).arg(QLatin1String(UpgradeCode::name(record.code)));
    switch (record.code) {
    case PortOpenOk:
    case PortOpenError:
    case PortError:
        text += QStringLiteral(", port %1").arg(record.portNumber);
        break;
    case FileInfo:
        text += QStringLiteral(", body %1, head 0x%2").arg(record.bodySize)
                    .arg(quint32(record.headWord), 8, 16, QLatin1Char('0'));
        break;
    case VersionOk:
    case VersionError:
        text += QStringLiteral(", expected version %1, device version %2")
                    .arg(record.expectedVersion).arg(record.deviceVersion);
        break;
    case Progress:
        text += QStringLiteral(", percent %1").arg(record.percent);
        break;
    default:
        break;
    }
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

} // namespace

BootflashLib::BootflashLib() = default;

BootflashLib::~BootflashLib()
{
    stopRequested = true;
    std::unique_lock<std::mutex> lock(runLock);
    runFinished.wait(lock, [this] { return !runActive; });
    lock.unlock();
    releasePort();
}

BootflashLib *BootflashLib::createClass()
{
    return new BootflashLib;
}

void BootflashLib::destroyClass(BootflashLib *lib)
{
    delete lib;
}

// Report 1 reaches the receiver a moment before the worker lets go of this
// object, so a caller that starts again at once waits for that moment.
bool BootflashLib::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(runLock);
    return runFinished.wait_for(lock, IdleWait, [this] { return !runActive; });
}

void BootflashLib::init(QObject *newReceiver)
{
    if (!waitUntilIdle()) {
        qWarning("BootflashLib: init() ignored while an upgrade is running");
        return;
    }
    receiver = newReceiver;
    portNumber = 0;
    fileName.clear();
    stopRequested = false;
    releasePort();
    file = nullptr;
}

void BootflashLib::start(int number, QString path)
{
    if (!waitUntilIdle()) {
        qWarning("BootflashLib: start() ignored while an upgrade is running");
        return;
    }
    portNumber = number;
    fileName = path;
    stopRequested = false;
    beginRecord();
    {
        std::lock_guard<std::mutex> lock(runLock);
        runActive = true;
    }
    // The task's result is not needed: the receiver learns the outcome from the reports.
    static_cast<void>(QtConcurrent::run([this] {
        threadFlashLoaderProc(this);
        // Notified under the lock: once it is released the worker no longer touches this object.
        std::lock_guard<std::mutex> lock(runLock);
        runActive = false;
        runFinished.notify_all();
    }));
}

void BootflashLib::stop()
{
    if (!stopRequested.exchange(true) && isRunning())
        upgradeRecord().recordEvent(TrafficEntry::Kind::Note, QStringLiteral("stop requested"));
}

bool BootflashLib::isRunning()
{
    std::lock_guard<std::mutex> lock(runLock);
    return runActive;
}

TrafficLog BootflashLib::lastUpgradeRecord()
{
    if (TrafficRecord *record = madeUpgradeRecord.load())
        return record->snapshot();
    return TrafficLog();
}

void BootflashLib::setCheckTimeout(unsigned long long ms) { checkTimeout = ms; }
void BootflashLib::setEraseFlashTimeout(unsigned long long ms) { eraseFlashTimeout = ms; }
void BootflashLib::setLoadDataTimeout(unsigned long long ms) { loadDataTimeout = ms; }
void BootflashLib::setAppHeadTimeout(unsigned long long ms) { appHeadTimeout = ms; }
void BootflashLib::setGoToAppTimeout(unsigned long long ms) { goToAppTimeout = ms; }
void BootflashLib::setConnectPhaseTimeout(unsigned long long ms) { connectPhaseTimeout = ms; }

void BootflashLib::setBudgets(const LoaderProtocol::Budgets &budgets)
{
    std::lock_guard<std::mutex> lock(budgetLock);
    commandBudgets = budgets;
}

LoaderProtocol::Budgets BootflashLib::budgets()
{
    std::lock_guard<std::mutex> lock(budgetLock);
    return commandBudgets;
}

void BootflashLib::setPortFactoryForTest(PortFactory factory)
{
    std::lock_guard<std::mutex> lock(portFactoryLock);
    portFactory = std::move(factory);
}

std::unique_ptr<LoaderPort> BootflashLib::makePort(int number)
{
    {
        std::lock_guard<std::mutex> lock(portFactoryLock);
        if (portFactory)
            return portFactory(number);
    }
    return std::make_unique<SerialLoaderPort>(number);
}

unsigned short BootflashLib::calculateCrc16(unsigned char *data, unsigned int length)
{
    return P::calculateCrc16(data, length);
}

bool BootflashLib::recvDataProc(int count, unsigned char *source, unsigned char *destination)
{
    return count >= 1 && P::parseReplies(source, count, destination);
}

bool BootflashLib::threadFlashLoaderSendData(unsigned char *payload, unsigned char length)
{
    if (port)
        FlashLoaderRun::sendFrame(*port, payload, length, stopRequested);
    return true;
}

unsigned char BootflashLib::threadFlashLoaderGetStatus(unsigned long long timeoutMs, unsigned int *value)
{
    return port ? FlashLoaderRun::readStatus(*port, timeoutMs, value, stopRequested) : quint8(P::ShortReply);
}

bool BootflashLib::threadFlashLoaderProc(BootflashLib *lib)
{
    if (!lib)
        return false;
    BootflashLib &self = *lib;

    self.releasePort();
    // start() began the record already, so that a stop asked for at once is in it.
    if (!self.isRunning())
        self.beginRecord();
    if (std::unique_ptr<LoaderPort> made = makePort(self.portNumber))
        self.port = new RecordingLoaderPort(std::move(made), upgradeRecord(), portNameOf(self.portNumber));
    self.report.portNumber = self.portNumber;
    if (!self.port) {
        self.post(PortOpenError);
        return self.threadFlashLoaderExit(false);
    }
    if (!self.port->open()) {
        self.post(PortOpenError, self.port->errorString());
        return self.threadFlashLoaderExit(false);
    }
    self.post(PortOpenOk);
    self.port->pulseReset();

    self.file = new QFile;
    const FirmwareFile::Inspection opened = FirmwareFile::open(*self.file, self.fileName);
    if (opened.refused()) {
        self.post(FirmwareFile::reportCode(opened.verdict), FirmwareFile::refusal(opened));
        return self.threadFlashLoaderExit(false);
    }

    FlashLoaderRun::Limits limits;
    limits.checkTimeout = self.checkTimeout;
    limits.eraseFlashTimeout = self.eraseFlashTimeout;
    limits.loadDataTimeout = self.loadDataTimeout;
    limits.appHeadTimeout = self.appHeadTimeout;
    limits.goToAppTimeout = self.goToAppTimeout;
    limits.connectPhaseTimeout = self.connectPhaseTimeout;
    limits.budgets = self.budgets();
    FlashLoaderRun run(*self.port, *self.file, self.report, limits, self.stopRequested,
                       [&self](const UpgradeReport &record, const QString &reason) {
                           self.postReport(record, reason);
                       });
    return self.threadFlashLoaderExit(run.run() == FlashLoaderRun::Outcome::Stopped);
}

bool BootflashLib::threadFlashLoaderExit(bool stopped)
{
    releasePort();
    if (file) {
        file->close();
        delete file;
        file = nullptr;
    }
    UpgradeReport exit;
    exit.code = UpgradeCode::Exit;
    postReport(exit);
    return stopped;
}

void BootflashLib::beginRecord()
{
    TrafficRecord &record = upgradeRecord();
    record.clear();
    // The file's name only: the folders above it may name the user.
    record.recordEvent(TrafficEntry::Kind::Note, QStringLiteral("upgrade on %1 with %2")
                                                     .arg(portNameOf(portNumber), QFileInfo(fileName).fileName()));
}

void BootflashLib::post(qint32 code, const QString &reason)
{
    report.code = code;
    postReport(report, reason);
}

void BootflashLib::postReport(const UpgradeReport &record, const QString &reason)
{
    upgradeRecord().recordEvent(record.code == UpgradeCode::TimeoutError ? TrafficEntry::Kind::Timeout
                                                                           : TrafficEntry::Kind::Note,
                                reportText(record, reason));
    if (receiver)
        QCoreApplication::postEvent(receiver, new UpgradeEvent(record, reason));
}

// The port belongs to the run's thread: it is created, used, closed and freed
// there (or here, once the run has finished).
void BootflashLib::releasePort()
{
    if (port) {
        port->close();
        delete port;
        port = nullptr;
    }
}
