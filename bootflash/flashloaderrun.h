#ifndef FLASHLOADERRUN_H
#define FLASHLOADERRUN_H

#include "loaderprotocol.h"
#include "upgradeevent.h"

#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>

class LoaderPort;
class QIODevice;

// One upgrade over a port that is open and reset and a firmware file open for
// reading: the size test, then Connect, Check, EraseFlash, LoadData, AppHead
// and GoToApp, each repeated until the module answers with a status that moves
// the run on or ends it. Connect is repeated until stopped (or for the
// connect-phase time-out); every later command gets a bounded number of
// attempts, and a failing port ends the run at once. Everything is called on
// the run's own thread; only the stop flag is shared.
class FlashLoaderRun
{
public:
    struct Limits
    {
        quint64 checkTimeout = 50;       ///< ms
        quint64 eraseFlashTimeout = 50;  ///< ms
        quint64 loadDataTimeout = 100;   ///< ms
        quint64 appHeadTimeout = 50;     ///< ms
        quint64 goToAppTimeout = 50;     ///< ms
        quint64 connectPhaseTimeout = 0; ///< ms, 0 for none
        // Tries of one command in a row without a usable reply, from Check on.
        int maxUnansweredAttempts = 50;
    };

    // Hands over a copy of the record with its code set; the reason says why
    // for PortError and TimeoutError and is empty otherwise.
    using ReportSink = std::function<void(const UpgradeReport &record, const QString &reason)>;

    enum class Outcome {
        Upgraded, ///< GoToApp answered 6
        Failed,   ///< a report said why
        Stopped,  ///< the stop flag was seen at the top of an attempt
    };

    // The record is the caller's: a run starts with the fields the previous one left.
    FlashLoaderRun(LoaderPort &port, QIODevice &firmware, UpgradeReport &record, const Limits &limits,
                   const std::atomic<bool> &stopRequested, ReportSink report);

    // Reports as it goes, up to the report that ends the run; Exit is the caller's.
    Outcome run();

    // One command frame: stale input is dropped first, so the reply is read
    // from its first byte. Nothing is sent on a closed port.
    static void sendFrame(LoaderPort &port, const quint8 *payload, quint8 length, const std::atomic<bool> &cancel);
    // Waits up to timeoutMs for one whole 11-byte reply. Returns its status and
    // stores its value, or returns ShortReply (nothing whole came, or the port
    // is closed) or NoValidReply (no good reply in the bytes) and leaves value alone.
    static quint8 readStatus(LoaderPort &port, quint64 timeoutMs, quint32 *value, const std::atomic<bool> &cancel);

private:
    enum class Step { Next, Failed, Stopped };

    Step checkFirmware();
    Step connect();
    Step check();
    Step eraseFlash();
    Step loadData();
    Step appHead();
    Step goToApp();

    int exchange(int payloadLength, quint64 replyTimeoutMs, bool reportRetries = false);
    Step endWithout(int outcome, quint8 command);
    Step fail(qint32 code);
    void post(qint32 code, const QString &reason = QString());
    void dropLateReplies(int unanswered, quint64 replyTimeoutMs);

    LoaderPort &port;
    QIODevice &firmware;
    UpgradeReport &record;
    const Limits limits;
    const std::atomic<bool> &stopRequested;
    ReportSink report;

    // Until the module has answered Connect, the run is bounded by connectDeadline
    // only; then each command by its tries in a row without a usable reply.
    bool connected = false;
    int attempts = 0;
    QDeadlineTimer connectDeadline{QDeadlineTimer::Forever};
    quint32 bodySize = 0;
    quint32 value = 0; ///< of the last valid reply
    quint8 headWord[LoaderProtocol::HeadWordSize] = {};
    quint8 payload[LoaderProtocol::MaxPayload] = {};
    quint8 block[LoaderProtocol::MaxBlock] = {};
};

#endif
