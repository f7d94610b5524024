#include "serialloaderport.h"

#include "comportmap.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>

SerialLoaderPort::SerialLoaderPort(int portNumber)
    : number(portNumber)
{
}

bool SerialLoaderPort::open()
{
    const QString device = ComPortMap::deviceForPortNumber(number);
    failed = false;
    reason.clear();
    if (device.isEmpty()) {
        reason = QStringLiteral("COM%1 is not a port of this system").arg(number);
        return false;
    }
    serial.setPortName(device);
    serial.setBaudRate(QSerialPort::Baud115200);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    if (serial.open(QIODevice::ReadWrite))
        return true;
    reason = serial.errorString();
    return false;
}

bool SerialLoaderPort::isOpen() const
{
    return serial.isOpen();
}

void SerialLoaderPort::close()
{
    if (serial.isOpen())
        serial.close();
}

// Pseudo-terminals and some adapters have no modem lines; the port still
// works, so a refused line change is cleared and ignored.
void SerialLoaderPort::setLine(bool (QSerialPort::*setter)(bool), bool level)
{
    if (serial.isOpen() && !(serial.*setter)(level))
        serial.clearError();
}

bool SerialLoaderPort::checkLine(int systemError)
{
    switch (serial.error()) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        // An unplugged adapter (or the far end of a pty closing) leaves the
        // handle open but dead: every further wait would fail at once.
        // A read that found the end of the line sets no error number, and the
        // port's text would then be left over from an earlier call.
        failed = true;
        reason = systemError == 0 ? QStringLiteral("the device went away (end of file)") : serial.errorString();
        serial.clearError();
        return true;
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
        break;
    default:
        serial.clearError();
        break;
    }
    return false;
}

void SerialLoaderPort::pulseReset()
{
    setLine(&QSerialPort::setRequestToSend, false);
    setLine(&QSerialPort::setDataTerminalReady, false);
    QThread::msleep(20);
    setLine(&QSerialPort::setDataTerminalReady, true);
    QThread::msleep(20);
}

void SerialLoaderPort::discardInput()
{
    if (!serial.isOpen())
        return;
    serial.clear(QSerialPort::Input);
    if (serial.error() != QSerialPort::NoError)
        serial.clearError();
}

void SerialLoaderPort::write(const quint8 *data, int length, const std::atomic<bool> &cancel)
{
    if (!serial.isOpen() || failed)
        return;
    errno = 0;
    if (serial.write(reinterpret_cast<const char *>(data), length) < 0 && checkLine(errno))
        return;
    const QDeadlineTimer deadline(WriteTimeoutMs);
    while (serial.bytesToWrite() > 0 && !cancel.load() && !deadline.hasExpired()) {
        errno = 0;
        if (serial.waitForBytesWritten(CancelSliceMs))
            continue;
        const int systemError = errno;
        const QSerialPort::SerialPortError error = serial.error();
        if (checkLine(systemError))
            return;
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
            break;
    }
    if (serial.error() != QSerialPort::NoError)
        serial.clearError();
}

int SerialLoaderPort::read(quint8 *data, int count, qint64 timeoutMs,
                           const std::atomic<bool> &cancel)
{
    if (!serial.isOpen() || failed)
        return 0;
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (serial.bytesAvailable() < count && !cancel.load()) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            break;
        const int slice = int(left < 0 ? CancelSliceMs : qMin<qint64>(left, CancelSliceMs));
        errno = 0;
        if (serial.waitForReadyRead(slice))
            continue;
        const int systemError = errno;
        const QSerialPort::SerialPortError error = serial.error();
        if (checkLine(systemError))
            return 0;
        // Another error can make every wait return at once: keep the time-out's pace instead of spinning.
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)
            QThread::msleep(ulong(slice));
    }
    const qint64 got = serial.read(reinterpret_cast<char *>(data), count);
    return got < 0 ? 0 : int(got);
}
