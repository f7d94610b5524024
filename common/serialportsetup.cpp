#include "serialportsetup.h"

#include <QFileInfo>

bool SerialPortSetup::open(QSerialPort &port, const QString &device)
{
    reason.clear();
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
    if (port.open(QIODevice::ReadWrite))
        return true;

    reason = port.errorString();
#ifdef Q_OS_LINUX
    if (port.error() == QSerialPort::PermissionError) {
        const QString group = QFileInfo(device).group();
        if (!group.isEmpty())
            reason += tr(" (the device belongs to group \"%1\": add your user to it and log in again)").arg(group);
    }
#endif
    return false;
}

void SerialPortSetup::close(QSerialPort &port)
{
    if (port.isOpen())
        port.close();
}

SerialPortSetup::Failure SerialPortSetup::judge(QSerialPort &port, int systemError, QString *reason)
{
    switch (port.error()) {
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
        port.clearError();
        return Failure::LineGone;
    default:
        port.clearError();
        return Failure::Harmless;
    }
}

QString SerialPortSetup::lineGoneReason(int systemError)
{
    return systemError == 0 ? tr("the device went away (end of file)") : qt_error_string(systemError);
}
