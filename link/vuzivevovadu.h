#ifndef VUZIVEVOVADU_H
#define VUZIVEVOVADU_H

#include "linksession.h"

#include <QMetaMethod>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <deque>
#include <mutex>

// The name under which the port list crosses threads in updatePortNames().
using StringList = QStringList;

// The program's one connection to the OSD module.
//
// The object, its serial port and every slot live on the thread that created it
// (the user-interface thread): opening, closing, reading, parsing and
// dispatching replies all happen there. run() is the poll loop on the link
// thread: every poll period it builds one frame from the command state and the
// shared DeviceState and hands the bytes to the port's thread, which writes
// them. The command state is guarded by commandLock, the frames on their way
// to the port by handoffLock; flags read alone are atomics.
class VUZIVEVovadu : public QThread
{
    Q_OBJECT

public:
    explicit VUZIVEVovadu(QObject *parent = nullptr);
    ~VUZIVEVovadu() override;

    // Queues a command (1, 2, 18, 33): sent in every frame until its reply.
    void sendCommand(quint8 code);
    // Byte 4 of every frame until the module answers 1 or 0x81, or the
    // connection ends (disconnect, port closed or lost, a new connect).
    void setFlashRequest(quint8 value);

    bool isConnected() const;
    quint8 deviceType() const;
    bool isCharAcked() const;
    void setCharAcked(bool acked);
    bool charRejected() const;
    void setCharRejected(bool rejected);

    QString portName() const;
    // Enumerates, remembers and returns the sorted port names; no signal.
    QStringList portNames();
    // As disconnectCom(), without a signal: frees the port for the flash loader.
    void closePort();
    // Ends the poll loop; the caller then waits for the thread.
    void stop();

    // Tuning for tests and benchmarks. Defaults: 30 ms, time-out after 100 polls.
    void setPollPeriod(int milliseconds);
    void setTimeoutPolls(int polls);

signals:
    void updatePortNames(StringList portNames);
    void parametersChanged();
    void telemetryChanged();
    void statusChangedText(quint16 code);
    void parametersUploadedOk();
    // Why a port could not be opened or went away, for the status bar.
    void portError(QString message);
    // The link is without a port by itself, not by request: the port went
    // away or connectCom() opened none. Never sent by disconnectCom() or closePort().
    void portLost();

public slots:
    void connectCom();
    void disconnectCom();
    void readMyCom();
    void portNameChanged(QString name);
    void refreshDevices();

protected:
    void run() override;

private slots:
    void writePendingPolls();

private:
    // Everything run() needs from one poll, carried to the port's thread.
    struct Poll
    {
        QByteArray frame;
        quint32 portGeneration = 0;  ///< the opening of the port the frame was built for
        bool announceWriteParams = false;
        bool announceTimeout = false;
    };

    void announceReply(const LinkSession::Reply &reply);
    void onPortError(QSerialPort::SerialPortError error);
    void releasePort();
    void resetForClose();
    QString openFailureText(const QString &device) const;
    static QStringList sortedPortNames();

    // Command state: written by slots, pages and the dispatcher on the
    // user-interface thread, read (and on a time-out written) by run().
    mutable std::mutex commandLock;
    LinkSession session;
    bool portOpen = false;
    quint32 portGeneration = 0;  ///< counts port releases; frames of an earlier opening are dropped

    // Polls built by run(), written by writePendingPolls() on the port's thread.
    std::mutex handoffLock;
    std::deque<Poll> outgoing;
    QMetaMethod writePendingPollsMethod;

    std::atomic<bool> running{true};
    std::atomic<bool> charAcked{false};
    std::atomic<bool> charRejectedFlag{false};
    std::atomic<quint8> lastDeviceType{0};
    std::atomic<int> pollPeriod{30};     ///< ms

    // User-interface thread only.
    QSerialPort *port = nullptr;
    QString currentPortName;
    QStringList portList;
};

#endif
