#include "bootflashlib.h"

#include "loaderprotocol.h"
#include "serialloaderport.h"

#include <QCoreApplication>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

namespace P = LoaderProtocol;

namespace {

// Time-outs are stored as 64-bit counts; one too large for the port waits without limit.
qint64 portTimeout(unsigned long long ms)
{
    return ms > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(ms);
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
    static_assert(sizeof(txFrame) >= size_t(P::HeaderSize + 255 + P::CrcSize), "frame buffer too small");
    static_assert(sizeof(rxBytes) == size_t(P::ReplySize), "reply buffer size");
    static_assert(sizeof(rxPayload) >= size_t(P::ParserDestinationSize), "parser buffer too small");
    if (!port || !port->isOpen())
        return true;
    port->discardInput();
    port->write(txFrame, P::buildFrame(txFrame, payload, length), stopRequested);
    return true;
}

unsigned char BootflashLib::threadFlashLoaderGetStatus(unsigned long long timeoutMs, unsigned int *value)
{
    if (!port || !port->isOpen())
        return P::ShortReply;
    if (port->read(rxBytes, P::ReplySize, portTimeout(timeoutMs), stopRequested) != P::ReplySize)
        return P::ShortReply;
    // Only a whole reply counts: a shorter frame with a good CRC inside the 11
    // bytes would leave most of the value from an earlier reply.
    const bool wholeReply = rxBytes[0] == P::Sync0 && rxBytes[1] == P::Sync1
        && rxBytes[2] == P::ReplyPayloadSize && rxBytes[3] == P::ReplyPayloadSize;
    if (!P::parseReplies(rxBytes, P::ReplySize, rxPayload) || !wholeReply)
        return P::NoValidReply;
    const P::Reply reply = P::decodeReply(rxPayload);
    if (value)
        *value = reply.value;
    return reply.status;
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
