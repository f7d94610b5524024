#ifndef VUZIVEVOVADU_H
#define VUZIVEVOVADU_H

#include "doorbell.h"
#include "linkport.h"
#include "linksession.h"
#include "linkstatus.h"
#include "trafficrecord.h"

#include <QMetaMethod>
#include <QString>
#include <QStringList>
#include <QThread>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The name under which the port list crosses threads in updatePortNames().
using StringList = QStringList;

// The program's one connection to the OSD module.
//
// The port (a LinkPort: the serial port, or a scripted line in tests) lives
// on the link thread, whose run() loop keeps the poll period: at each poll it
// takes what the port has received since the last one, then writes the next
// frame, and sleeps to the next poll. Only while a
// command waits for its reply does it also wake for the reply, so the answer
// is acted on at once. The session (LinkSession) keeps the command state and
// says what each reply meant; this class owns the port and the timing and
// turns the session's answers into signals.
//
// The object itself, its signals and its slots belong to the thread that
// created it (the user-interface thread). Requests cross to the link thread
// through a queue; connecting, disconnecting and closing wait for theirs, so
// their outcome is known when they return (while a reply is awaited, a
// request is taken with that reply or at the next poll, whichever comes
// first: at most one poll period). What the link announces crosses
// back through another queue and is emitted on this object's thread, in the
// order it happened. Both queues are guarded by handoffLock. The loop takes
// requests from start() until stop().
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

    // What the link saw lately, in memory only (see TrafficRecord): every
    // frame written, the bytes of every read, and the connection's events:
    // a port opened or refused, closed, silent past the time-out, gone with
    // its reason, and each status code the link announces. Any thread may
    // take a snapshot while the link runs.
    const TrafficRecord &trafficRecord() const { return record; }

    // Tuning for tests and benchmarks. Defaults: 30 ms, time-out after 100 polls.
    void setPollPeriod(int milliseconds);
    void setTimeoutPolls(int polls);

    // Makes the line for a port name ("COM3"). Called on the link thread at
    // every connectCom(); by default a serial port found through ComPortMap.
    // Tests hand in a scripted line; null restores the default.
    using PortFactory = std::function<std::unique_ptr<LinkPort>(const QString &portName)>;
    void setPortFactory(PortFactory factory);

signals:
    void updatePortNames(StringList portNames);
    void parametersChanged();
    // A telemetry reply differs from the last one since the link came up (the
    // first one always does); the same reply again tells nothing.
    void telemetryChanged();
    void statusChangedText(quint16 code);
    void parametersUploadedOk();
    // Why a port could not be opened or went away, for the status bar.
    void portError(QString message);
    // The link is without a port by itself, not by request: the port went
    // away or connectCom() opened none. Never sent by disconnectCom() or closePort().
    void portLost();
    // The open port has carried no valid reply for the time-out, since it was
    // opened or since the module's last reply: once per silence (after status
    // 255 when the module had answered). Names the port as it was chosen.
    void noAnswer(QString portName);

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
    using Clock = std::chrono::steady_clock;
    enum class Wait { No, ForIt };

    // Hands work to the link thread: queued before start(), dropped after stop().
    void onLinkThread(std::function<void()> work, Wait wait);

    // Link thread.
    void pollNow();
    void waitForReply(Clock::time_point deadline);
    void waitForRequest(Clock::time_point deadline);
    void openPort(const QString &name);
    void closeConnection();
    void releasePort();
    void writeFrame(const quint8 *frame);
    // Reads into readBuffer what the port has; returns the number of bytes.
    qsizetype readAvailable();
    void takeReplies(qsizetype length);
    void takeReply(const LinkSession::Reply &reply);
    // After a call on the port: a device that went away is dropped and reported.
    void checkPort();
    void portFailed(const QString &reason);
    static std::unique_ptr<LinkPort> serialPortFor(const QString &portName);
    // Queues an announcement for the user-interface thread.
    void report(std::function<void()> announcement);
    // Records the status code as the link announces it, and queues it.
    void reportStatus(LinkStatus status);
    void recordStatus(LinkStatus status);

    // User-interface thread.
    void deliverReports();
    void announceReply(const LinkSession::Reply &reply);
    static QStringList sortedPortNames();

    // Link thread only.
    LinkSession session;
    PortFactory portFactory;
    std::unique_ptr<LinkPort> port;
    std::array<quint8, 4096> readBuffer{};
    QString openedPortName;                    ///< the name the open port was chosen by, for its messages
    Clock::duration pollPeriod = std::chrono::milliseconds(30);
    Clock::time_point nextPoll;

    // Requests for the link thread and announcements for the user-interface thread.
    std::mutex handoffLock;
    Doorbell requestPosted;  ///< rung for every request and for stop()
    std::condition_variable requestDone;
    std::vector<std::function<void()>> requests;
    std::vector<std::function<void()>> reports;
    bool running = true;  ///< the loop takes requests; cleared by stop()

    // Appended to by the link thread, read anywhere; allocated once, here.
    TrafficRecord record;

    // Written by the link thread, read anywhere.
    std::atomic<bool> linkConnected{false};  ///< the session's `connected`
    std::atomic<quint8> lastDeviceType{0};
    QMetaMethod telemetrySignal;

    // User-interface thread only.
    bool charAcked = false;
    bool charRejectedFlag = false;
    QString currentPortName;
    QStringList portList;
};

#endif
