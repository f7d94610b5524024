#ifndef SERIALPORTSETUP_H
#define SERIALPORTSETUP_H

#include <QCoreApplication>
#include <QSerialPort>
#include <QString>

// How the program opens the module's serial port, and what a failure on it
// means. The link and the flash loader both open their port through one of
// these: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow control, for
// reading and writing. One object per open port: close() goes through it too.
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
    // the reason, and on Linux what to do about a refusal, in errorString().
    bool open(QSerialPort &port, const QString &device);
    // Closes the port if it is open.
    void close(QSerialPort &port);
    QString errorString() const { return reason; }

    // Reads port.error() after a call that failed. A harmless error is cleared
    // from the port; for a line that is gone, *reason gets why. systemError is
    // the errno the call left: 0 when it set none (a read that met the end of
    // the line).
    static Failure judge(QSerialPort &port, int systemError, QString *reason);
    // Why a line is gone, from the errno a call on its handle left.
    static QString lineGoneReason(int systemError);

private:
    QString reason;
};

#endif
