/*
 * Drives a QSerialPort opened through SerialPortSetup in blocking mode. Reads and writes wait in
 * slices of at most CancelSliceMs, so a set cancel flag is seen within one slice. Each failed call
 * is passed to checkLine, which marks the port failed when SerialPortSetup judges the line gone;
 * reads and writes then do nothing until the next open.
 */
#include "serialloaderport.h"

#include "comportmap.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>

SerialLoaderPort::SerialLoaderPort(int portNumber)
    : number(portNumber)
{
}

SerialLoaderPort::~SerialLoaderPort()
{
    close();
}

bool SerialLoaderPort::open()
{
    // A new open starts with no failure and no reason, so a port that failed can be opened again.
    failed = false;
    reason.clear();
    if (setup.open(serial, ComPortMap::deviceForPortNumber(number)))
        return true;
    reason = setup.errorString();
    return false;
}

bool SerialLoaderPort::isOpen() const
{
    return serial.isOpen();
}

void SerialLoaderPort::close()
{
    setup.close(serial);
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
    if (SerialPortSetup::judge(serial, systemError, &reason) != SerialPortSetup::Failure::LineGone)
        return false;
    failed = true;
    return true;
}

void SerialLoaderPort::pulseReset()
{
    // RTS and DTR go low, DTR stays low for 20 ms, then 20 ms more pass after it rises before
    // anything else is done.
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
    // errno is cleared before each call, so checkLine judges only the error this call left.
    errno = 0;
    if (serial.write(reinterpret_cast<const char *>(data), length) < 0 && checkLine(errno))
        return;
    const QDeadlineTimer deadline(WriteTimeoutMs);
    // Waits for the output to drain, 10 ms at a time, for at most WriteTimeoutMs; an error other
    // than a time-out ends the wait without marking the port failed.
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
    // Cleared so the next call does not start with this call's error.
    if (serial.error() != QSerialPort::NoError)
        serial.clearError();
}

int SerialLoaderPort::read(quint8 *data, int count, qint64 timeoutMs,
                           const std::atomic<bool> &cancel)
{
    if (!serial.isOpen() || failed)
        return 0;
    // A negative timeout waits without limit, still in CancelSliceMs slices.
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
    // Takes whatever has arrived, up to count bytes, so a time-out or cancel can return fewer than
    // asked.
    const qint64 got = serial.read(reinterpret_cast<char *>(data), count);
    return got < 0 ? 0 : int(got);
}
