#include "vuzivevovadu.h"

#include "comportmap.h"
#include "devicestate.h"
#include "frame.h"
#include "linkstatus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>
#include <QtDebug>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int DefaultPollPeriod = 30;                 ///< ms
constexpr qint64 MaxWriteBacklog = 8 * Frame::Size;  ///< bytes

} // namespace

VUZIVEVovadu::VUZIVEVovadu(QObject *parent)
    : QThread(parent)
    , pollTimer(new QTimer)
{
    qRegisterMetaType<StringList>("StringList");
    telemetrySignal = QMetaMethod::fromSignal(&VUZIVEVovadu::telemetryChanged);
    deviceState().modify([](DeviceState &s) {
        s.params = OsdParameters();
        s.charIndex = 0;
    });

    // A late poll is not made up with a burst: the timer waits a whole period
    // from now, as a sleep to a fixed grid would.
    pollTimer->setTimerType(Qt::PreciseTimer);
    pollTimer->setInterval(DefaultPollPeriod);
    connect(pollTimer, &QTimer::timeout, pollTimer, [this] { poll(); });
    pollTimer->moveToThread(this);
}

VUZIVEVovadu::~VUZIVEVovadu()
{
    stop();
    if (!wait(QDeadlineTimer(2000))) {
        // The loop still uses the timer: leave it be.
        qDebug() << "Cannot terminate!";
        return;
    }
    delete pollTimer;
}

void VUZIVEVovadu::onLinkThread(std::function<void()> work, Wait wait)
{
    if (!running)
        return;  // the loop has ended, and the port with it
    if (QThread::currentThread() == this) {
        work();
        return;
    }
    // Before start() the request waits in the queue for the loop; nothing
    // waits for it here, since nothing would run it yet.
    const bool blocking = wait == Wait::ForIt && isRunning();
    QMetaObject::invokeMethod(pollTimer, std::move(work),
                              blocking ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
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
    running = false;
    quit();
}

void VUZIVEVovadu::setPollPeriod(int milliseconds)
{
    const int period = qBound(1, milliseconds, 1000);
    onLinkThread([this, period] { pollTimer->setInterval(period); }, Wait::No);
}

void VUZIVEVovadu::setTimeoutPolls(int polls)
{
    onLinkThread([this, polls] { session.setTimeoutPolls(polls); }, Wait::No);
}

void VUZIVEVovadu::run()
{
    if (running)
        exec();
    // The port belongs to this thread: it is closed, and deleted, here.
    releasePort();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void VUZIVEVovadu::poll()
{
    if (!port)
        return;
    const LinkSession::Poll next = session.nextPoll(deviceState().snapshot());
    linkConnected = session.isConnected();
    writeFrame(next.frame.data());
    if (next.uploading || next.timedOut) {
        report([this, next] {
            if (next.uploading)
                emit statusChangedText(quint16(LinkStatus::ParamsUploading));
            if (next.timedOut)
                emit statusChangedText(quint16(LinkStatus::Disconnected));
        });
    }
}

void VUZIVEVovadu::writeFrame(const quint8 *frame)
{
    const char *bytes = reinterpret_cast<const char *>(frame);
    QSerialPort *out = port;  // a write error releases `port` (deferred deletion)
    qint64 taken = 0;
#ifdef Q_OS_UNIX
    // The port's own write() arms a write notifier and drops it again: two
    // more passes of the event loop for every frame. A frame the driver takes
    // whole at once needs neither; anything else goes the port's way.
    if (out->bytesToWrite() == 0) {
        const ssize_t written = ::write(out->handle(), bytes, Frame::Size);
        taken = written > 0 ? written : 0;
    }
#endif
    if (taken == Frame::Size)
        return;
    // A device that stopped taking bytes gets no backlog of stale polls: when
    // it drains, the next frame carries the current state anyway.
    if (taken == 0 && out->bytesToWrite() >= MaxWriteBacklog)
        return;
    out->write(bytes + taken, Frame::Size - taken);
    // Out now rather than on the next pass of the event loop.
    out->flush();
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
        if (!port)
            report([this] { emit portLost(); });
        return;
    }

    releasePort();
    const QString device = ComPortMap::deviceForPortName(name);
    if (device.isEmpty()) {
        const QString message = tr("Cannot open %1: no such port").arg(name);
        report([this, message] {
            emit portError(message);
            emit portLost();
        });
        return;
    }

    auto *opened = new QSerialPort;
    opened->setPortName(device);
    opened->setBaudRate(QSerialPort::Baud115200);
    opened->setDataBits(QSerialPort::Data8);
    opened->setParity(QSerialPort::NoParity);
    opened->setStopBits(QSerialPort::OneStop);
    opened->setFlowControl(QSerialPort::NoFlowControl);
    if (!opened->open(QIODevice::ReadWrite)) {
        const QString message = openFailureText(*opened, name, device);
        delete opened;
        report([this, message] {
            emit portError(message);
            emit portLost();
        });
        return;
    }
    port = opened;
    openedPortName = name;
    connect(port, &QSerialPort::readyRead, port, [this] { readMyCom(); });
    connect(port, &QSerialPort::errorOccurred, port, [this](QSerialPort::SerialPortError error) { onPortError(error); });
    pollTimer->start();
}

QString VUZIVEVovadu::openFailureText(const QSerialPort &failed, const QString &name, const QString &device) const
{
    QString text = tr("Cannot open %1: %2").arg(name, failed.errorString());
#ifdef Q_OS_LINUX
    if (failed.error() == QSerialPort::PermissionError) {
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
        const QString message = tr("%1 went away: %2").arg(openedPortName, reason);
        closeConnection();
        report([this, message] {
            emit statusChangedText(quint16(LinkStatus::Disconnected));
            emit portError(message);
            emit portLost();
        });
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
    pollTimer->stop();
    if (!port)
        return;
    port->disconnect();
    if (port->isOpen())
        port->close();
    // Deferred: this may run inside one of the port's own signals.
    port->deleteLater();
    port = nullptr;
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
        closeConnection();
        report([this] { emit statusChangedText(quint16(LinkStatus::Disconnected)); });
    }, Wait::ForIt);
    deliverReports();
}

void VUZIVEVovadu::closePort()
{
    onLinkThread([this] { closeConnection(); }, Wait::ForIt);
    deliverReports();
}

void VUZIVEVovadu::readMyCom()
{
    if (QThread::currentThread() != this) {
        onLinkThread([this] { readMyCom(); }, Wait::No);
        return;
    }
    if (!port)
        return;
    const QByteArray bytes = port->readAll();
    const std::vector<LinkSession::Reply> replies = session.receive(bytes, deviceState().charIndex());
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

    // Most replies are telemetry with nothing else to tell: the user-interface
    // thread is woken for them only when someone listens.
    const bool news = reply.linkUp || reply.flashAnswer.has_value();
    if (!news && reply.kind == LinkSession::Reply::Other)
        return;
    if (!news && reply.kind == LinkSession::Reply::Telemetry && !isSignalConnected(telemetrySignal))
        return;
    report([this, reply] { announceReply(reply); });
}

void VUZIVEVovadu::report(std::function<void()> announcement)
{
    bool first;
    {
        std::lock_guard<std::mutex> locker(reportLock);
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
        std::lock_guard<std::mutex> locker(reportLock);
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
