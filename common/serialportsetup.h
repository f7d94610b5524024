#ifndef SERIALPORTSETUP_H
#define SERIALPORTSETUP_H

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSerialPort>
#include <QString>

// What the serial set-up did about low latency, at info level; off by default
// (QT_LOGGING_RULES="qor.serial.info=true" turns it on).
Q_DECLARE_LOGGING_CATEGORY(serialLog)

// How the program opens the module's serial port, and what a failure on it
// means. The link and the flash loader both open their port through one of
// these: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control, for
// reading and writing. One object per open port: close() goes through it too.
//
// On Linux, open() also asks the driver for low latency (ASYNC_LOW_LATENCY):
// a USB adapter then hands over each reply at once instead of holding it for
// its latency timer (16 ms on many), which every exchange would pay. Drivers
// that do not offer it (a pseudo-terminal, many adapters) are left as they
// are; close() gives back the previous setting, as the port is the system's.
class SerialPortSetup
{
    Q_DECLARE_TR_FUNCTIONS(SerialPortSetup)

public:
    // What a failed call on an open port means for it.
    enum class Failure {
        None,      ///< no error, or a wait that ended with nothing to read
        Harmless,  ///< a call the device does not support (modem lines on a pseudo-terminal): it still works
        LineGone,  ///< the device went away, or a read or a write failed: the handle is dead
    };

    // Opens `port` on `device` (empty: not a port of this system). False with
    // the system's reason in errorString(), and port.error() says which kind.
    bool open(QSerialPort &port, const QString &device);
    // Closes the port if it is open, giving back the driver's latency setting first.
    void close(QSerialPort &port);
    // True while the open port runs in the low latency this object turned on.
    bool hasTurnedOnLowLatency() const { return lowLatencySet; }
    QString errorString() const { return reason; }

    // Reads port.error() after a call that failed. A harmless error is cleared
    // from the port; for a line that is gone, *reason gets why. systemError is
    // the errno the call left: 0 when it set none (a read that met the end of
    // the line).
    static Failure judge(QSerialPort &port, int systemError, QString *reason);
    // Why a line is gone, from the errno a call on its handle left.
    static QString lineGoneReason(int systemError);

private:
    void askForLowLatency(QSerialPort &port);
    void giveBackLatency(QSerialPort &port);

    QString reason;
    bool lowLatencySet = false;  ///< the driver's flag was off and open() turned it on
};

#endif
