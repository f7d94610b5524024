/*
 * Opens a serial port with fixed line settings. On Linux it also turns on the driver's low-latency
 * flag when that flag was off, and turns it off again on close. judge() sorts a port error by what
 * it means for the handle. open() clears lowLatencySet before each open, askForLowLatency() sets
 * it only once the driver has taken the flag, and giveBackLatency() acts only while it is set. So
 * a flag that was already on before the open is never cleared. close() must go through the object
 * that opened the port, because that flag lives in the object.
 */
#include "serialportsetup.h"

#ifdef Q_OS_LINUX
#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

// With QtWarningMsg as the threshold, the info messages below stay silent unless logging rules
// enable them.
Q_LOGGING_CATEGORY(serialLog, "qor.serial", QtWarningMsg)

bool SerialPortSetup::open(QSerialPort &port, const QString &device)
{
    reason.clear();
    // An empty device name fails here with a reason of its own, before QSerialPort is touched.
    if (device.isEmpty()) {
        reason = tr("no such port");
        return false;
    }
    port.setPortName(device);
    port.setBaudRate(QSerialPort::Baud115200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    // Cleared before the open, so a flag left from a port this object opened earlier cannot make
    // close() clear a setting this open never changed.
    lowLatencySet = false;
    if (port.open(QIODevice::ReadWrite)) {
        askForLowLatency(port);
        return true;
    }

    reason = port.errorString();
    return false;
}

void SerialPortSetup::close(QSerialPort &port)
{
    if (!port.isOpen())
        return;
    giveBackLatency(port);
    port.close();
}

void SerialPortSetup::askForLowLatency(QSerialPort &port)
{
#ifdef Q_OS_LINUX
    // On Unix the handle is the file descriptor. A failed TIOCGSERIAL read means the driver has no
    // serial_struct to offer, and the port is left exactly as it is.
    const int fd = int(port.handle());
    serial_struct settings{};
    if (::ioctl(fd, TIOCGSERIAL, &settings) != 0) {
        const int error = errno;
        qCInfo(serialLog, "%s: no low latency, the driver does not offer it (%s)", qPrintable(port.portName()),
               qPrintable(qt_error_string(error)));
        return;
    }
    // The flag was already on, so lowLatencySet stays false and close() leaves the flag on, as it
    // found it.
    if (settings.flags & ASYNC_LOW_LATENCY) {
        qCInfo(serialLog, "%s: low latency was already on", qPrintable(port.portName()));
        return;
    }
    // Only this bit changes; the rest of the structure just read is written back unchanged.
    settings.flags |= ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &settings) != 0) {
        const int error = errno;
        qCInfo(serialLog, "%s: no low latency, the driver refused it (%s)", qPrintable(port.portName()),
               qPrintable(qt_error_string(error)));
        return;
    }
    lowLatencySet = true;
    qCInfo(serialLog, "%s: low latency on", qPrintable(port.portName()));
#else
    Q_UNUSED(port);
#endif
}

void SerialPortSetup::giveBackLatency(QSerialPort &port)
{
#ifdef Q_OS_LINUX
    if (!lowLatencySet)
        return;
    // Cleared before the calls below, so neither a second close nor a failure here ever tries to
    // give the setting back again.
    lowLatencySet = false;
    const int fd = int(port.handle());
    serial_struct settings{};
    // A device that went away takes its setting with it: nothing to give back.
    if (::ioctl(fd, TIOCGSERIAL, &settings) != 0) {
        const int error = errno;
        qCInfo(serialLog, "%s: latency not given back (%s)", qPrintable(port.portName()),
               qPrintable(qt_error_string(error)));
        return;
    }
    settings.flags &= ~ASYNC_LOW_LATENCY;
    if (::ioctl(fd, TIOCSSERIAL, &settings) != 0) {
        const int error = errno;
        qCInfo(serialLog, "%s: latency not given back (%s)", qPrintable(port.portName()),
               qPrintable(qt_error_string(error)));
        return;
    }
    qCInfo(serialLog, "%s: low latency off again, as it was", qPrintable(port.portName()));
#else
    Q_UNUSED(port);
#endif
}

SerialPortSetup::Failure SerialPortSetup::judge(QSerialPort &port, int systemError, QString *reason)
{
    switch (port.error()) {
    // A timeout only means nothing arrived in time; the handle still works.
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        return Failure::None;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        // An unplugged adapter (or the far end of a pty closing) leaves the
        // handle open but dead: every further call would fail at once. A read
        // that met the end of the line sets no error number, and the port's
        // text would then be one left over from an earlier call.
        if (reason)
            *reason = systemError == 0 ? lineGoneReason(0) : port.errorString();
        // Cleared so the next call on the port does not start with this error still set.
        port.clearError();
        return Failure::LineGone;
    default:
        // Any other error is cleared and the port stays in use.
        port.clearError();
        return Failure::Harmless;
    }
}

QString SerialPortSetup::lineGoneReason(int systemError)
{
    // 0 stands for a read that met end of file, which leaves no errno to describe.
    return systemError == 0 ? tr("the device went away (end of file)") : qt_error_string(systemError);
}
