#include "vuzivevovadu.h"

#include "comportmap.h"
#include "devicestate.h"
#include "frame.h"
#include "linkstatus.h"
#include "seriallinkport.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QtDebug>
#include <algorithm>

VUZIVEVovadu::VUZIVEVovadu(QObject *parent)
    : QThread(parent)
    , portFactory(serialPortFor)
{
    qRegisterMetaType<StringList>("StringList");
    telemetrySignal = QMetaMethod::fromSignal(&VUZIVEVovadu::telemetryChanged);
    deviceState().modify([](DeviceState &s) {
        s.params = OsdParameters();
        s.charIndex = 0;
    });
}

VUZIVEVovadu::~VUZIVEVovadu()
{
    stop();
    if (!wait(QDeadlineTimer(2000))) {
        qDebug() << "Cannot terminate!";
        return;
    }
    // Pairs with the end of run(): the loop's last steps come before the
    // members go, also for a race detector that cannot see into wait().
    std::lock_guard<std::mutex> locker(handoffLock);
}

void VUZIVEVovadu::onLinkThread(std::function<void()> work, Wait wait)
{
    if (QThread::currentThread() == this) {
        work();
        return;
    }
    std::unique_lock<std::mutex> locker(handoffLock);
    if (!running)
        return;  // the loop has ended, and the port with it
    // Before start() nothing would take it yet: it waits for the loop, unwaited.
    if (wait == Wait::No || !isRunning()) {
        requests.push_back(std::move(work));
        requestPosted.ring();
        return;
    }
    bool done = false;
    requests.push_back([this, &work, &done] {
        work();
        std::lock_guard<std::mutex> relocker(handoffLock);
        done = true;
        requestDone.notify_all();
    });
    requestPosted.ring();
    requestDone.wait(locker, [&done] { return done; });
}

void VUZIVEVovadu::sendCommand(quint8 code)
{
    onLinkThread([this, code] { session.sendCommand(code); }, Wait::No);
}

void VUZIVEVovadu::setFlashRequest(quint8 value)
{
    onLinkThread([this, value] { session.setFlashRequest(value); }, Wait::No);
}

bool VUZIVEVovadu::isConnected() const
{
    return linkConnected;
}

quint8 VUZIVEVovadu::deviceType() const
{
    return lastDeviceType;
}

bool VUZIVEVovadu::isCharAcked() const
{
    return charAcked;
}

void VUZIVEVovadu::setCharAcked(bool acked)
{
    charAcked = acked;
}

bool VUZIVEVovadu::charRejected() const
{
    return charRejectedFlag;
}

void VUZIVEVovadu::setCharRejected(bool rejected)
{
    charRejectedFlag = rejected;
}

QString VUZIVEVovadu::portName() const
{
    return currentPortName;
}

void VUZIVEVovadu::stop()
{
    std::lock_guard<std::mutex> locker(handoffLock);
    running = false;
    requestPosted.ring();
}

void VUZIVEVovadu::setPollPeriod(int milliseconds)
{
    // Capped well below the destructor's 2 s wait: one wait must never outlast it.
    const auto period = std::chrono::milliseconds(qBound(1, milliseconds, 1000));
    onLinkThread([this, period] { pollPeriod = period; }, Wait::No);
}

void VUZIVEVovadu::setTimeoutPolls(int polls)
{
    onLinkThread([this, polls] { session.setTimeoutPolls(polls); }, Wait::No);
}

void VUZIVEVovadu::setPortFactory(PortFactory factory)
{
    onLinkThread([this, factory = std::move(factory)] { portFactory = factory ? factory : serialPortFor; }, Wait::No);
}

std::unique_ptr<LinkPort> VUZIVEVovadu::serialPortFor(const QString &portName)
{
    return std::make_unique<SerialLinkPort>(ComPortMap::deviceForPortName(portName));
}

void VUZIVEVovadu::run()
{
    for (;;) {
        std::vector<std::function<void()>> taken;
        bool stopping;
        {
            std::lock_guard<std::mutex> locker(handoffLock);
            taken.swap(requests);
            stopping = !running;
        }
        for (const std::function<void()> &request : taken)
            request();
        if (stopping)
            break;

        if (!port) {
            waitForRequest(Clock::time_point::max());
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (now >= nextPoll) {
            pollNow();
            // A fixed schedule keeps the period whatever a poll costs; after a
            // stall it restarts from now instead of sending a burst.
            nextPoll += pollPeriod;
            const Clock::time_point after = Clock::now();
            if (nextPoll < after)
                nextPoll = after;
        } else if (session.awaitsReply()) {
            waitForReply(nextPoll);
        } else {
            waitForRequest(nextPoll);
        }
    }
    // The port belongs to this thread: it is closed and deleted here.
    releasePort();
    std::lock_guard<std::mutex> locker(handoffLock);
}

void VUZIVEVovadu::waitForRequest(Clock::time_point deadline)
{
    {
        std::lock_guard<std::mutex> locker(handoffLock);
        if (!requests.empty() || !running)
            return;
    }
    // A request queued after that look rings a bell that stays rung.
    requestPosted.waitUntil(deadline);
}

void VUZIVEVovadu::waitForReply(Clock::time_point deadline)
{
    // Whole milliseconds, rounded up: the wait never ends before the poll is due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    const int timeout = int(std::clamp<qint64>(left.count(), 0, 1000));
    switch (port->waitForBytes(timeout)) {
    case LinkPort::Readiness::Readable:
        takeReplies(readAvailable());
        break;
    case LinkPort::Readiness::Quiet:
        checkPort();
        break;
    case LinkPort::Readiness::HungUp:
        // The next poll's write finds out why. Until then the port is not
        // watched, or this would spin.
        checkPort();
        if (port)
            waitForRequest(deadline);
        break;
    }
}

void VUZIVEVovadu::pollNow()
{
    // First what came since the last poll (its reply, usually): this frame
    // must already reflect it.
    takeReplies(readAvailable());
    if (!port)
        return;
    const LinkSession::Poll next = session.nextPoll(deviceState().snapshot());
    linkConnected = session.isConnected();
    if (next.uploading)
        reportStatus(LinkStatus::ParamsUploading);
    writeFrame(next.frame.data());
    // A port that went away with this write has said "Disconnected" already.
    if (next.timedOut && port)
        reportStatus(LinkStatus::Disconnected);
    if (next.unanswered && port) {
        record.recordEvent(TrafficEntry::Kind::Timeout,
                           QStringLiteral("no valid reply on %1 within the time-out").arg(openedPortName));
        report([this, name = openedPortName] { emit noAnswer(name); });
    }
}

void VUZIVEVovadu::writeFrame(const quint8 *frame)
{
    record.recordSent(frame, Frame::Size);
    port->write(frame, Frame::Size);
    checkPort();
}

void VUZIVEVovadu::connectCom()
{
    const QString name = currentPortName;
    onLinkThread([this, name] { openPort(name); }, Wait::ForIt);
    deliverReports();
}

void VUZIVEVovadu::openPort(const QString &name)
{
    session.startConnection();
    linkConnected = false;
    if (!name.startsWith(QLatin1String("COM"))) {
        // Nothing to open (an empty port list): a port already open stays open.
        if (!port) {
            record.recordEvent(TrafficEntry::Kind::Note, QStringLiteral("no port to open"));
            report([this] { emit portLost(); });
        }
        return;
    }

    releasePort();
    std::unique_ptr<LinkPort> opened = portFactory(name);
    if (!opened->open()) {
        const QString message = tr("Cannot open %1: %2").arg(name, opened->errorString());
        // English in the record, whatever the user's language.
        record.recordEvent(TrafficEntry::Kind::Note,
                           QStringLiteral("cannot open %1: %2").arg(name, opened->errorString()));
        report([this, message] {
            emit portError(message);
            emit portLost();
        });
        return;
    }
    port = std::move(opened);
    openedPortName = name;
    record.recordEvent(TrafficEntry::Kind::Connect, name);
    nextPoll = Clock::now();
}

void VUZIVEVovadu::checkPort()
{
    if (port && port->hasFailed())
        portFailed(port->errorString());
}

void VUZIVEVovadu::portFailed(const QString &reason)
{
    // The device went away (adapter unplugged, other end of a pty closed).
    // The handle stays "open" but is dead: drop it and say so once.
    const QString message = tr("%1 went away: %2").arg(openedPortName, reason);
    record.recordEvent(TrafficEntry::Kind::PortLost, QStringLiteral("%1 went away: %2").arg(openedPortName, reason));
    closeConnection();
    recordStatus(LinkStatus::Disconnected);
    report([this, message] {
        emit statusChangedText(quint16(LinkStatus::Disconnected));
        emit portError(message);
        emit portLost();
    });
}

void VUZIVEVovadu::releasePort()
{
    if (port)
        port->close();
    port.reset();
}

void VUZIVEVovadu::closeConnection()
{
    releasePort();
    session.endConnection();
    linkConnected = false;
}

void VUZIVEVovadu::disconnectCom()
{
    onLinkThread([this] {
        if (port)
            record.recordEvent(TrafficEntry::Kind::Disconnect, openedPortName);
        closeConnection();
        reportStatus(LinkStatus::Disconnected);
    }, Wait::ForIt);
    deliverReports();
}

void VUZIVEVovadu::closePort()
{
    onLinkThread([this] {
        if (port)
            record.recordEvent(TrafficEntry::Kind::Disconnect, openedPortName + QStringLiteral(", freed for the loader"));
        closeConnection();
    }, Wait::ForIt);
    deliverReports();
}

void VUZIVEVovadu::readMyCom()
{
    if (QThread::currentThread() != this) {
        onLinkThread([this] { readMyCom(); }, Wait::No);
        return;
    }
    if (port)
        takeReplies(readAvailable());
}

qsizetype VUZIVEVovadu::readAvailable()
{
    const qsizetype got = port->read(readBuffer.data(), qsizetype(readBuffer.size()));
    if (got > 0)
        record.recordReceived(readBuffer.data(), got);
    checkPort();
    return got;
}

void VUZIVEVovadu::takeReplies(qsizetype length)
{
    if (length <= 0)
        return;
    const std::vector<LinkSession::Reply> &replies
        = session.receive(readBuffer.data(), length, deviceState().charIndex());
    if (replies.empty())
        return;
    linkConnected = session.isConnected();
    for (const LinkSession::Reply &reply : replies)
        takeReply(reply);
}

void VUZIVEVovadu::takeReply(const LinkSession::Reply &reply)
{
    lastDeviceType = reply.deviceType;
    deviceState().modify([&reply](DeviceState &s) {
        s.firmwareVersion = reply.firmwareVersion;
        if (reply.kind == LinkSession::Reply::Parameters)
            s.params = reply.parameters;
    });

    // Most replies are telemetry as it was, with nothing else to tell: the
    // user-interface thread is woken only for news, and for telemetry that
    // changed when someone listens.
    const bool news = reply.linkUp || reply.flashAnswer.has_value();
    if (!news) {
        switch (reply.kind) {
        case LinkSession::Reply::Other:
        case LinkSession::Reply::LateParameters:
            return;
        case LinkSession::Reply::Telemetry:
            if (!reply.telemetryChanged || !isSignalConnected(telemetrySignal))
                return;
            break;
        default:
            break;
        }
    }
    // The codes announceReply() will send, recorded when they happen.
    if (reply.linkUp)
        recordStatus(LinkStatus::Connected);
    if (reply.flashAnswer)
        recordStatus(*reply.flashAnswer);
    if (reply.kind == LinkSession::Reply::ParametersWritten)
        recordStatus(LinkStatus::ParamsUploaded);
    report([this, reply] { announceReply(reply); });
}

void VUZIVEVovadu::recordStatus(LinkStatus status)
{
    record.recordEvent(TrafficEntry::Kind::Status, linkStatusText(quint16(status)));
}

void VUZIVEVovadu::reportStatus(LinkStatus status)
{
    recordStatus(status);
    report([this, status] { emit statusChangedText(quint16(status)); });
}

void VUZIVEVovadu::report(std::function<void()> announcement)
{
    bool first;
    {
        std::lock_guard<std::mutex> locker(handoffLock);
        first = reports.empty();
        reports.push_back(std::move(announcement));
    }
    // One wake-up of the user-interface thread takes everything queued until it runs.
    if (first)
        QMetaObject::invokeMethod(this, &VUZIVEVovadu::deliverReports, Qt::QueuedConnection);
}

void VUZIVEVovadu::deliverReports()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> locker(handoffLock);
        batch.swap(reports);
    }
    for (const std::function<void()> &announce : batch)
        announce();
}

void VUZIVEVovadu::announceReply(const LinkSession::Reply &reply)
{
    if (reply.linkUp)
        emit statusChangedText(quint16(LinkStatus::Connected));
    if (reply.flashAnswer)
        emit statusChangedText(quint16(*reply.flashAnswer));

    switch (reply.kind) {
    case LinkSession::Reply::ParametersWritten:
        emit statusChangedText(quint16(LinkStatus::ParamsUploaded));
        emit parametersUploadedOk();
        break;
    case LinkSession::Reply::Parameters:
        emit parametersChanged();
        break;
    case LinkSession::Reply::Telemetry:
        if (reply.telemetryChanged)
            emit telemetryChanged();
        break;
    case LinkSession::Reply::CharacterAccepted:
    case LinkSession::Reply::CharacterRejected:
        // The font upload may have moved on since the link thread took this
        // answer (a second answer to a character already acknowledged): it
        // counts only for the character still being sent.
        if (reply.charIndex != deviceState().charIndex())
            break;
        if (reply.kind == LinkSession::Reply::CharacterRejected)
            charRejectedFlag = true;
        charAcked = true;
        break;
    case LinkSession::Reply::LateParameters:
    case LinkSession::Reply::Other:
        break;
    }
}

void VUZIVEVovadu::portNameChanged(QString name)
{
    currentPortName = name;
}

QStringList VUZIVEVovadu::sortedPortNames()
{
    QStringList names = ComPortMap::availablePortNames();
    names.sort(Qt::CaseSensitive);  // code-unit order: COM10 before COM2
    return names;
}

void VUZIVEVovadu::refreshDevices()
{
    const QStringList names = sortedPortNames();
    // Only a change in the number of ports is announced.
    if (names.size() == portList.size())
        return;
    portList = names;
    emit updatePortNames(portList);
}

QStringList VUZIVEVovadu::portNames()
{
    portList = sortedPortNames();
    return portList;
}
