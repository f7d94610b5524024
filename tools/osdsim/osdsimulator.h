#ifndef OSDSIMULATOR_H
#define OSDSIMULATOR_H

#include "simresponder.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The simulated module's serial side: a pseudo-terminal published as COM<n>
// in a port folder (a symlink, removed again on teardown), served by a thread
// of its own that feeds every received chunk to the responders and writes
// their replies back, with the delivery faults below. While a responder says
// the module is busy (its flash at work), received bytes are dropped and the
// reply waits for the end of the work.
class OsdSimulator
{
public:
    struct Options
    {
        int portNumber = 1;             ///< published as COM<portNumber>
        QString portFolder;             ///< where the COM link goes; empty: QOR_COM_DIR; none: not published
        int replyDelay = 0;             ///< ms before each reply
        int latency = 0;                ///< ms every reply leaves late, as behind a USB adapter's latency timer
        int replyChunkSize = 0;         ///< bytes per write, 0 for whole replies
        int chunkGap = 2;               ///< ms between the chunks of one reply
        int vanishAfterReplies = -1;    ///< close the pty after this many replies; -1 never
    };

    OsdSimulator();
    ~OsdSimulator();

    OsdSimulator(const OsdSimulator &) = delete;
    OsdSimulator &operator=(const OsdSimulator &) = delete;

    // Before start(). Responders are fed in the order they were added.
    void addResponder(std::shared_ptr<SimResponder> responder);

    // Opens the pty, publishes it and starts serving. False with a reason on failure.
    bool start(const Options &options, QString *error = nullptr);
    // Stops serving, closes the pty and removes the published link.
    void stop();

    QString portName() const;      ///< "COM<n>"
    QString devicePath() const;    ///< the pty's slave, e.g. /dev/pts/5
    QString publishedPath() const; ///< the COM link (gone from disk once stopped or vanished), empty when not published

    // Bytes the module sends unprompted (thread-safe).
    void sendRaw(const QByteArray &bytes);
    // Closes the pty as an unplugged adapter would (thread-safe).
    void vanish();
    bool hasVanished() const { return vanished; }
    // Bytes dropped because they arrived while the module was busy (thread-safe).
    qint64 bytesLost() const { return lost; }

private:
    struct PendingWrite
    {
        qint64 due;  ///< µs on the simulator's monotonic clock
        QByteArray bytes;
    };

    void serve();
    void schedule(const QByteArray &reply, qint64 now);
    void closePty();
    void wake();

    Options options;
    std::vector<std::shared_ptr<SimResponder>> responders;
    std::vector<PendingWrite> pending;  ///< simulator thread only
    int repliesSent = 0;                ///< simulator thread only

    QMutex outboxLock;  ///< guards outbox
    QByteArray outbox;

    int masterFd = -1;
    int slaveFd = -1;  ///< kept open so the master never sees a hang-up between connections
    int wakeFds[2] = {-1, -1};
    QString slavePath;
    QString linkPath;
    std::thread server;
    std::atomic<bool> published{false};  ///< the COM link is on disk
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> vanishRequested{false};
    std::atomic<bool> vanished{false};
    std::atomic<qint64> lost{0};
};

#endif
