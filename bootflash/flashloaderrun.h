#ifndef FLASHLOADERRUN_H
#define FLASHLOADERRUN_H

#include "loaderprotocol.h"
#include "upgradeevent.h"

#include <QString>

#include <atomic>
#include <functional>

class LoaderPort;
class QIODevice;

// One upgrade over a port that is open and reset and a firmware file open for
// reading: the size test, then Connect, Check, EraseFlash, LoadData, AppHead
// and GoToApp. Connect is repeated until stopped (or for the connect-phase
// time-out). Every later command has a time budget, counted from its first
// frame: a frame that brings no reply within the command's reply time-out goes
// again, except EraseFlash, which the module may still be carrying out and
// which goes again only after a damaged reply or status 22; a reply that
// answers the previous command (late, as from a module slower than the
// time-out) is skipped. A failing port ends the run at once. Everything is
// called on the run's own thread; only the stop flag is shared.
class FlashLoaderRun
{
public:
    struct Limits
    {
        // How long one wait for a reply lasts before the frame goes again.
        quint64 checkTimeout = 50;       ///< ms
        quint64 eraseFlashTimeout = 50;  ///< ms; the erase is awaited wait after wait, not resent
        quint64 loadDataTimeout = 100;   ///< ms
        quint64 appHeadTimeout = 50;     ///< ms
        quint64 goToAppTimeout = 50;     ///< ms
        quint64 connectPhaseTimeout = 0; ///< ms, 0 for none
        // How long each command may go without its answer; never shorter than one reply time-out.
        LoaderProtocol::Budgets budgets;
    };

    // Hands over a copy of the record with its code set; the reason says why
    // for PortError, TimeoutError and FileError and is empty otherwise.
    using ReportSink = std::function<void(const UpgradeReport &record, const QString &reason)>;
    // Milliseconds on a monotonic clock; the run measures its budgets with it.
    using Clock = std::function<qint64()>;

    enum class Outcome {
        Upgraded, ///< GoToApp answered 6
        Failed,   ///< a report said why
        Stopped,  ///< the stop flag was seen at the top of an attempt
    };

    // The record is the caller's: a run starts with the fields the previous
    // one left. Without a clock the run uses the system's monotonic clock.
    FlashLoaderRun(LoaderPort &port, QIODevice &firmware, UpgradeReport &record, const Limits &limits,
                   const std::atomic<bool> &stopRequested, ReportSink report, Clock clock = {});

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

    // How one command is awaited.
    struct Awaited
    {
        quint8 command;
        quint64 replyTimeoutMs;
        quint64 budgetMs;          ///< from the first frame; saturated counts mean no limit
        bool resendAfterSilence;   ///< false for a command the module may still be carrying out
        bool reportRetries = false;
    };

    Step checkFirmware();
    Step connect();
    Step check();
    Step eraseFlash();
    Step loadData();
    Step appHead();
    Step goToApp();

    int exchange(int payloadLength, const Awaited &awaited);
    int awaitReply(qint64 waitMs, bool *cutShort);
    bool answersEarlierFrame(quint8 command, int status) const;
    Step endWithout(int outcome, const Awaited &awaited);
    Step fail(qint32 code);
    void post(qint32 code, const QString &reason = QString());
    void dropLateReplies(int unanswered, quint64 replyTimeoutMs);

    LoaderPort &port;
    QIODevice &firmware;
    UpgradeReport &record;
    const Limits limits;
    const std::atomic<bool> &stopRequested;
    ReportSink report;
    Clock clock;

    bool connected = false;
    int previousSuccess = -1;  ///< the status the previous command succeeded with; -1 before Connect
    quint32 blockOffset = 0;   ///< of the LoadData block being sent
    quint32 bodySize = 0;
    quint32 value = 0; ///< of the last valid reply
    quint8 headWord[LoaderProtocol::HeadWordSize] = {};
    quint8 payload[LoaderProtocol::MaxPayload] = {};
    quint8 block[LoaderProtocol::MaxBlock] = {};
};

#endif
