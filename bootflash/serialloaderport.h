#ifndef SERIALLOADERPORT_H
#define SERIALLOADERPORT_H

#include "loaderport.h"
#include "serialportsetup.h"

#include <QSerialPort>

// The loader's line to a real serial port (or a pseudo-terminal standing in
// for one): 115200 8N1, no flow control, used in blocking mode from one thread.
class SerialLoaderPort final : public LoaderPort
{
public:
    explicit SerialLoaderPort(int portNumber);
    ~SerialLoaderPort() override;

    bool open() override;
    bool isOpen() const override;
    void close() override;
    void pulseReset() override;
    void discardInput() override;
    void write(const quint8 *data, int length, const std::atomic<bool> &cancel) override;
    int read(quint8 *data, int count, qint64 timeoutMs, const std::atomic<bool> &cancel) override;
    bool hasFailed() const override { return failed; }
    QString errorString() const override { return reason; }

private:
    // Longest stretch a read blocks before it looks at the cancel flag again.
    static constexpr int CancelSliceMs = 10;
    static constexpr int WriteTimeoutMs = 1000;

    void setLine(bool (QSerialPort::*setter)(bool), bool level);
    // After a failed call, with the errno it left: true when the line is gone
    // for good (then failed and reason are set); any other error is cleared.
    bool checkLine(int systemError);

    int number;
    QSerialPort serial;
    SerialPortSetup setup;
    bool failed = false;
    QString reason;
};

#endif
