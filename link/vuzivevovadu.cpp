#include "vuzivevovadu.h"

#include "comportmap.h"
#include "devicestate.h"
#include "frame.h"
#include "linkstatus.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QtDebug>
#include <chrono>
#include <thread>

namespace {

constexpr qint64 MaxWriteBacklog = 8 * Frame::Size;  ///< bytes

} // namespace

VUZIVEVovadu::VUZIVEVovadu(QObject *parent)
    : QThread(parent)
{
    qRegisterMetaType<StringList>("StringList");
    writePendingPollsMethod = metaObject()->method(metaObject()->indexOfSlot("writePendingPolls()"));
    deviceState().modify([](DeviceState &s) {
        s.params = OsdParameters();
        s.charIndex = 0;
    });
}

VUZIVEVovadu::~VUZIVEVovadu()
{
    running = false;
    if (!wait(QDeadlineTimer(2000)))
        qDebug() << "Cannot terminate!";
    if (port) {
        port->close();
        delete port;
        port = nullptr;
    }
}

void VUZIVEVovadu::sendCommand(quint8 code)
{
    std::lock_guard<std::mutex> locker(commandLock);
    session.sendCommand(code);
}

void VUZIVEVovadu::setFlashRequest(quint8 value)
{
    std::lock_guard<std::mutex> locker(commandLock);
    session.setFlashRequest(value);
}

bool VUZIVEVovadu::isConnected() const
{
    std::lock_guard<std::mutex> locker(commandLock);
    return session.isConnected();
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
    running = false;
}

void VUZIVEVovadu::setPollPeriod(int milliseconds)
{
    // Capped well below the destructor's 2 s wait: one sleep must never outlast it.
    pollPeriod = qBound(1, milliseconds, 1000);
}

void VUZIVEVovadu::setTimeoutPolls(int polls)
{
    std::lock_guard<std::mutex> locker(commandLock);
    session.setTimeoutPolls(polls);
}

void VUZIVEVovadu::run()
{
    using Clock = std::chrono::steady_clock;
    auto nextPoll = Clock::now();

    while (running) {
        Poll poll;
        bool open;
        {
            std::lock_guard<std::mutex> locker(commandLock);
            open = portOpen;
            if (open) {
                poll.portGeneration = portGeneration;
                const LinkSession::Poll next = session.nextPoll(deviceState().snapshot());
                poll.frame = QByteArray(reinterpret_cast<const char *>(next.frame.data()), Frame::Size);
                poll.announceWriteParams = next.uploading;
                poll.announceTimeout = next.timedOut;
            }
        }
        if (open) {
            // The port belongs to this object's thread: write it there.
            bool wasEmpty;
            {
                std::lock_guard<std::mutex> locker(handoffLock);
                wasEmpty = outgoing.empty();
                // While the port's thread is held up, a newer frame replaces an
                // unwritten one with the same announcements: no burst of stale
                // frames afterwards, and no announcement lost.
                if (!wasEmpty && !poll.announceTimeout && !outgoing.back().announceTimeout
                    && outgoing.back().portGeneration == poll.portGeneration
                    && outgoing.back().announceWriteParams == poll.announceWriteParams)
                    outgoing.back().frame = poll.frame;
                else
                    outgoing.push_back(std::move(poll));
            }
            // One wake-up drains every poll queued since the last one.
            if (wasEmpty)
                writePendingPollsMethod.invoke(this, Qt::QueuedConnection);
        }

        // A fixed schedule keeps the period at pollPeriod whatever a poll costs;
        // after a stall it restarts from now instead of sending a burst.
        nextPoll += std::chrono::milliseconds(pollPeriod.load());
        const auto now = Clock::now();
        if (nextPoll < now)
            nextPoll = now;
        std::this_thread::sleep_until(nextPoll);
    }
}

void VUZIVEVovadu::writePendingPolls()
{
    std::deque<Poll> polls;
    {
        std::lock_guard<std::mutex> locker(handoffLock);
        polls.swap(outgoing);
    }
    for (const Poll &poll : polls) {
        bool current;
        bool linkUp;
        {
            std::lock_guard<std::mutex> locker(commandLock);
            current = portOpen && poll.portGeneration == portGeneration;
            linkUp = session.isConnected();
        }
        // Built for a port that has been closed (or reopened) since: not sent,
        // so neither written to its successor nor announced as uploading.
        if (current) {
            if (poll.announceWriteParams)
                emit statusChangedText(quint16(LinkStatus::ParamsUploading));
            // A device that stopped taking bytes gets no backlog of stale polls:
            // when it drains, the next frame carries the current state anyway.
            if (port && port->isOpen() && port->bytesToWrite() < MaxWriteBacklog) {
                port->write(poll.frame);
                // Out now rather than on the next pass of the event loop.
                port->flush();
            }
        }
        // A valid frame dispatched since the time-out has brought the link back.
        if (poll.announceTimeout && !linkUp)
            emit statusChangedText(quint16(LinkStatus::Disconnected));
    }
}

void VUZIVEVovadu::connectCom()
{
    {
        std::lock_guard<std::mutex> locker(commandLock);
        session.startConnection();
    }
    if (!currentPortName.startsWith(QLatin1String("COM"))) {
        // Nothing to open (an empty port list): a port already open stays open.
        if (!port)
            emit portLost();
        return;
    }

    releasePort();
    const QString device = ComPortMap::deviceForPortName(currentPortName);
    if (device.isEmpty()) {
        emit portError(tr("Cannot open %1: no such port").arg(currentPortName));
        emit portLost();
        return;
    }

    port = new QSerialPort(this);
    port->setPortName(device);
    port->setBaudRate(QSerialPort::Baud115200);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) {
        const QString message = openFailureText(device);
        delete port;
        port = nullptr;
        emit portError(message);
        emit portLost();
        return;
    }
    connect(port, &QSerialPort::readyRead, this, &VUZIVEVovadu::readMyCom);
    connect(port, &QSerialPort::errorOccurred, this, &VUZIVEVovadu::onPortError);
    std::lock_guard<std::mutex> locker(commandLock);
    portOpen = true;
}

QString VUZIVEVovadu::openFailureText(const QString &device) const
{
    QString text = tr("Cannot open %1: %2").arg(currentPortName, port->errorString());
#ifdef Q_OS_LINUX
    if (port->error() == QSerialPort::PermissionError) {
        const QString group = QFileInfo(device).group();
        if (!group.isEmpty())
            text += tr(" (the device belongs to group \"%1\": add your user to it and log in again)").arg(group);
    }
#else
    Q_UNUSED(device);
#endif
    return text;
}

void VUZIVEVovadu::onPortError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError: {
        // The device went away (adapter unplugged, other end of a pty closed).
        // The handle stays "open" but is dead: drop it and say so once.
        const QString reason = port ? port->errorString() : QString();
        releasePort();
        resetForClose();
        emit statusChangedText(quint16(LinkStatus::Disconnected));
        emit portError(tr("%1 went away: %2").arg(currentPortName, reason));
        emit portLost();
        break;
    }
    case QSerialPort::NoError:
        break;
    default:
        // Line-control calls a pseudo-terminal does not support, and the like:
        // the port still works.
        if (port)
            port->clearError();
        break;
    }
}

void VUZIVEVovadu::releasePort()
{
    {
        std::lock_guard<std::mutex> locker(commandLock);
        portOpen = false;
        ++portGeneration;
    }
    if (!port)
        return;
    port->disconnect(this);
    if (port->isOpen())
        port->close();
    // Deferred: this may run inside one of the port's own signals.
    port->deleteLater();
    port = nullptr;
}

void VUZIVEVovadu::resetForClose()
{
    std::lock_guard<std::mutex> locker(commandLock);
    session.endConnection();
}

void VUZIVEVovadu::disconnectCom()
{
    releasePort();
    resetForClose();
    emit statusChangedText(quint16(LinkStatus::Disconnected));
}

void VUZIVEVovadu::closePort()
{
    releasePort();
    resetForClose();
}

void VUZIVEVovadu::readMyCom()
{
    if (!port)
        return;
    const QByteArray bytes = port->readAll();
    const quint8 charIndex = deviceState().charIndex();
    std::vector<LinkSession::Reply> replies;
    {
        std::lock_guard<std::mutex> locker(commandLock);
        replies = session.receive(bytes, charIndex);
    }
    for (const LinkSession::Reply &reply : replies)
        announceReply(reply);
}

void VUZIVEVovadu::announceReply(const LinkSession::Reply &reply)
{
    if (reply.linkUp)
        emit statusChangedText(quint16(LinkStatus::Connected));
    lastDeviceType = reply.deviceType;
    deviceState().modify([&reply](DeviceState &s) { s.firmwareVersion = reply.firmwareVersion; });
    if (reply.flashAnswer)
        emit statusChangedText(quint16(*reply.flashAnswer));

    switch (reply.kind) {
    case LinkSession::Reply::ParametersWritten:
        emit statusChangedText(quint16(LinkStatus::ParamsUploaded));
        emit parametersUploadedOk();
        break;
    case LinkSession::Reply::Parameters:
        deviceState().modify([&reply](DeviceState &s) { s.params = reply.parameters; });
        emit parametersChanged();
        break;
    case LinkSession::Reply::Telemetry:
        emit telemetryChanged();
        break;
    case LinkSession::Reply::CharacterRejected:
        charRejectedFlag = true;
        charAcked = true;
        break;
    case LinkSession::Reply::CharacterAccepted:
        charAcked = true;
        break;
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
