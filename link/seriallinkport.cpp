#include "seriallinkport.h"

#include "frame.h"
#include "hostfacts.h"
#include "portcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 MaxWriteBacklog = 8 * Frame::Size;  ///< bytes

} // namespace

SerialLinkPort::SerialLinkPort(const QString &device)
    : device(device)
{
}

SerialLinkPort::~SerialLinkPort()
{
    close();
}

bool SerialLinkPort::open()
{
    failed = false;
    queued = false;
    reason.clear();
    if (!setup.open(serial, device)) {
        reason = setup.errorString();
#ifdef Q_OS_UNIX
        // The system's words for these ("No such file or directory",
        // "Inappropriate ioctl for device") do not say what is wrong.
        const QString plain = plainOpenFailure();
        if (!plain.isEmpty()) {
            reason = plain;
            return false;
        }
#endif
#ifdef Q_OS_LINUX
        if (serial.error() == QSerialPort::PermissionError) {
            // Only a group that may read and write the device is worth joining
            // (not root's, not one without write): the port check says what helps.
            const QString group = QFileInfo(device).group();
            if (!group.isEmpty() && PortCheck::groupGrantsAccess(HostFacts().status(device)))
                reason += tr(" (the device belongs to group \"%1\": add your user to it and log in again)").arg(group);
        }
#endif
        return false;
    }
    opened = true;
#ifdef Q_OS_UNIX
    handle = int(serial.handle());
#endif
    return true;
}

#ifdef Q_OS_UNIX
QString SerialLinkPort::plainOpenFailure() const
{
    const QString shown = QDir::toNativeSeparators(device);
    struct stat facts{};
    if (::stat(QFile::encodeName(device).constData(), &facts) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return tr("no such port: plug in the module's USB adapter, or choose its port");
        return QString();
    }
    if (!S_ISCHR(facts.st_mode))
        return tr("%1 is not a serial port: choose the module's port").arg(shown);
    if (serial.error() == QSerialPort::PermissionError)
        return QString();
    // A device that is no terminal (/dev/null, a sound card): opening it to
    // ask changes nothing on it.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal ? QString() : tr("%1 is not a serial port: choose the module's port").arg(shown);
}
#endif

void SerialLinkPort::close()
{
    opened = false;
    handle = -1;
    queued = false;
    setup.close(serial);
}

void SerialLinkPort::checkLine(int systemError)
{
    if (!failed && SerialPortSetup::judge(serial, systemError, &reason) == SerialPortSetup::Failure::LineGone)
        failed = true;
}

void SerialLinkPort::write(const quint8 *data, qsizetype length)
{
    if (failed || !opened)
        return;
    const char *bytes = reinterpret_cast<const char *>(data);
    qint64 taken = 0;
#ifdef Q_OS_UNIX
    // Straight to the driver when nothing waits before it: the port's own
    // write() would buffer the frame and arm a notifier for it.
    if (!queued) {
        const ssize_t written = ::write(handle, bytes, size_t(length));
        taken = written > 0 ? written : 0;
    }
#endif
    if (taken == length)
        return;
    errno = 0;
    if (taken > 0 || serial.bytesToWrite() < MaxWriteBacklog)
        serial.write(bytes + taken, length - taken);
    serial.flush();
#ifdef Q_OS_UNIX
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // The driver's buffer is full: nothing reads at the far end (or flow
        // control holds the line). The port is still there and may drain
        // later; a module that takes no bytes is one that does not answer.
        serial.clearError();
        queued = serial.bytesToWrite() > 0;
        return;
    }
#endif
    checkLine(errno);
    queued = !failed && serial.bytesToWrite() > 0;
}

qsizetype SerialLinkPort::read(quint8 *data, qsizetype capacity)
{
    if (failed || !opened)
        return 0;
#ifdef Q_OS_UNIX
    // Straight from the driver, without a poll first: at a poll there is
    // usually a reply waiting, and when not, the read says so as cheaply.
    const ssize_t got = ::read(handle, data, size_t(capacity));
    if (got > 0)
        return got;
    // Raw mode without a minimum count: nothing there reads as 0 bytes. A
    // line that hung up is found by the next write.
    if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    failed = true;
    reason = SerialPortSetup::lineGoneReason(errno);
    return 0;
#else
    errno = 0;
    if (serial.bytesAvailable() == 0 && !serial.waitForReadyRead(0)) {
        checkLine(errno);
        return 0;
    }
    return qMax<qint64>(0, serial.read(reinterpret_cast<char *>(data), capacity));
#endif
}

LinkPort::Readiness SerialLinkPort::waitForBytes(int timeoutMs)
{
    if (failed || !opened)
        return Readiness::HungUp;
#ifdef Q_OS_UNIX
    pollfd watched{handle, POLLIN, 0};
    if (::poll(&watched, 1, timeoutMs) <= 0)
        return Readiness::Quiet;
    // Hung up with nothing to read: the next write finds out why.
    return (watched.revents & POLLIN) ? Readiness::Readable : Readiness::HungUp;
#else
    if (serial.bytesAvailable() > 0)
        return Readiness::Readable;
    errno = 0;
    if (serial.waitForReadyRead(timeoutMs))
        return Readiness::Readable;
    checkLine(errno);
    return failed ? Readiness::HungUp : Readiness::Quiet;
#endif
}
