#include "serialloaderport.h"

#include "comportmap.h"

#include <QDeadlineTimer>
#include <QThread>

SerialLoaderPort::SerialLoaderPort(int portNumber)
    : number(portNumber)
{
}

bool SerialLoaderPort::open()
{
    const QString device = ComPortMap::deviceForPortNumber(number);
    if (device.isEmpty())
        return false;
    serial.setPortName(device);
    serial.setBaudRate(QSerialPort::Baud115200);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    return serial.open(QIODevice::ReadWrite);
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
    if (!serial.isOpen())
        return;
    serial.write(reinterpret_cast<const char *>(data), length);
    const QDeadlineTimer deadline(WriteTimeoutMs);
    while (serial.bytesToWrite() > 0 && !cancel.load() && !deadline.hasExpired()) {
        if (!serial.waitForBytesWritten(CancelSliceMs) && serial.error() != QSerialPort::NoError
            && serial.error() != QSerialPort::TimeoutError)
            break;
    }
    if (serial.error() != QSerialPort::NoError)
        serial.clearError();
}

int SerialLoaderPort::read(quint8 *data, int count, qint64 timeoutMs,
                           const std::atomic<bool> &cancel)
{
    if (!serial.isOpen())
        return 0;
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (serial.bytesAvailable() < count && !cancel.load()) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            break;
        const int slice = int(left < 0 ? CancelSliceMs : qMin<qint64>(left, CancelSliceMs));
        if (!serial.waitForReadyRead(slice) && serial.error() != QSerialPort::NoError
            && serial.error() != QSerialPort::TimeoutError) {
            // A line error would make every wait return at once: keep the
            // time-out's pace instead of spinning.
            serial.clearError();
            QThread::msleep(ulong(slice));
        } else if (serial.error() != QSerialPort::NoError) {
            serial.clearError();
        }
    }
    const qint64 got = serial.read(reinterpret_cast<char *>(data), count);
    return got < 0 ? 0 : int(got);
}
