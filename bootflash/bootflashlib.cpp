// The library object and the run's surroundings: the port from the factory,
// the firmware file with its checks, and the reports as posted events. The
// protocol itself is FlashLoaderRun's.
#include "bootflashlib.h"

#include "flashloaderrun.h"
#include "loaderprotocol.h"
#include "regularfile.h"
#include "serialloaderport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>


namespace P = LoaderProtocol;
using namespace UpgradeCode;

namespace {

std::mutex portFactoryLock;
BootflashLib::PortFactory portFactory; ///< guarded by portFactoryLock; empty for the serial port

// Opens the firmware file for reading; 0, or the report that refuses it. Only
// a regular file is taken, and it is checked before anything can block: open()
// on a FIFO waits for a writer that may never come, and a device has no end.
qint32 openFirmware(QFile &file, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileOpenError;
    if (!info.isFile())
        return FileError;
    switch (RegularFile::openForReading(file, path)) {
    case RegularFile::Opened::Ok:
        break;
    case RegularFile::Opened::NotRegular:
        return FileError;
    case RegularFile::Opened::Missing:
    case RegularFile::Opened::Unreadable:
        return FileOpenError;
    }
    return 0;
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
    stopRequested = true;
}

bool BootflashLib::isRunning()
{
    std::lock_guard<std::mutex> lock(runLock);
    return runActive;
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
    self.port = makePort(self.portNumber).release();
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
    if (const qint32 refused = openFirmware(*self.file, self.fileName)) {
        self.post(refused);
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

void BootflashLib::post(qint32 code, const QString &reason)
{
    report.code = code;
    postReport(report, reason);
}

void BootflashLib::postReport(const UpgradeReport &record, const QString &reason)
{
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
