#ifndef VUZIVEVOVADU_H
#define VUZIVEVOVADU_H

#include "linksession.h"

#include <QMetaMethod>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class QTimer;

// The name under which the port list crosses threads in updatePortNames().
using StringList = QStringList;

// The program's one connection to the OSD module.
//
// The serial port lives on the link thread, which runs an event loop: a
// precise timer writes one frame every poll period, and the port's readyRead()
// hands what arrives to the session on the same thread, so a poll costs one
// wake-up and a reply another. The session (LinkSession) keeps the command
// state and says what each reply meant; this class owns the port and the
// timing and turns the session's answers into signals.
//
// The object itself, its signals and its slots belong to the thread that
// created it (the user-interface thread). Requests cross to the link thread as
// posted calls; connecting, disconnecting and closing wait for theirs, so
// their outcome is known when they return. What the link announces crosses
// back through one queue (reportLock) and is emitted on this object's thread,
// in the order it happened. The loop takes requests from start() until stop().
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
    // The answer to the character being sent; user-interface thread only.
    bool isCharAcked() const;
    void setCharAcked(bool acked);
    bool charRejected() const;
    void setCharRejected(bool rejected);

    QString portName() const;
    // Enumerates, remembers and returns the sorted port names; no signal.
    QStringList portNames();
    // As disconnectCom(), without a signal: frees the port for the flash loader.
    void closePort();
    // Ends the loop (and with it the port); the caller then waits for the thread.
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
    // Reads what the port has and hands it to the session (on the link thread).
    void readMyCom();
    void portNameChanged(QString name);
    void refreshDevices();

protected:
    void run() override;

private:
    enum class Wait { No, ForIt };

    // Runs work on the link thread: queued before start(), dropped after stop().
    void onLinkThread(std::function<void()> work, Wait wait);

    // Link thread.
    void openPort(const QString &name);
    void closeConnection();
    void releasePort();
    void poll();
    void writeFrame(const quint8 *frame);
    void takeReply(const LinkSession::Reply &reply);
    void onPortError(QSerialPort::SerialPortError error);
    QString openFailureText(const QSerialPort &failed, const QString &name, const QString &device) const;
    // Queues an announcement for the user-interface thread.
    void report(std::function<void()> announcement);

    // User-interface thread.
    void deliverReports();
    void announceReply(const LinkSession::Reply &reply);
    static QStringList sortedPortNames();

    // Link thread only.
    LinkSession session;
    QSerialPort *port = nullptr;
    QString openedPortName;  ///< the name the open port was chosen by, for its messages
    QTimer *pollTimer;       ///< lives on the link thread; also the target of posted requests

    // Announcements on their way to the user-interface thread.
    std::mutex reportLock;
    std::vector<std::function<void()>> reports;

    // Written by the link thread, read anywhere.
    std::atomic<bool> linkConnected{false};  ///< the session's `connected`
    std::atomic<quint8> lastDeviceType{0};

    std::atomic<bool> running{true};
    QMetaMethod telemetrySignal;

    // User-interface thread only.
    bool charAcked = false;
    bool charRejectedFlag = false;
    QString currentPortName;
    QStringList portList;
};

#endif
