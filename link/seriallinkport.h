#ifndef SERIALLINKPORT_H
#define SERIALLINKPORT_H

#include "linkport.h"
#include "serialportsetup.h"

#include <QCoreApplication>
#include <QSerialPort>

// The link's line to a real serial port, or a pseudo-terminal standing in for
// one. Created, used and deleted on the link thread. On Unix the frames go
// straight to and from the driver: the link keeps its own timing and needs
// none of QSerialPort's notifiers and buffers, and an idle poll touches no
// more than the handle.
class SerialLinkPort final : public LinkPort
{
    Q_DECLARE_TR_FUNCTIONS(SerialLinkPort)

public:
    // device: what a QSerialPort opens; empty for a name that is no port here.
    explicit SerialLinkPort(const QString &device);
    ~SerialLinkPort() override;

    bool open() override;
    void close() override;
    void write(const quint8 *data, qsizetype length) override;
    qsizetype read(quint8 *data, qsizetype capacity) override;
    Readiness waitForBytes(int timeoutMs) override;
    bool hasFailed() const override { return failed; }
    QString errorString() const override { return reason; }

private:
    // After a call on the port that may have failed, with the errno it left.
    void checkLine(int systemError);
#ifdef Q_OS_UNIX
    // After a failed open: why, in words that say what is wrong, when the
    // device is missing or is no serial port; empty otherwise.
    QString plainOpenFailure() const;
#endif

    QString device;
    QSerialPort serial;
    SerialPortSetup setup;
    bool opened = false;
    int handle = -1;       ///< the open port's descriptor (Unix)
    bool queued = false;   ///< the QSerialPort holds bytes the driver did not take yet
    bool failed = false;
    QString reason;
};

#endif
