#include "flashloaderrun.h"

#include "firmwarefile.h"
#include "loaderport.h"

#include <QElapsedTimer>
#include <QIODevice>

#include <initializer_list>
#include <limits>

namespace P = LoaderProtocol;
using namespace UpgradeCode;

namespace {

constexpr quint64 ConnectReplyMs = 20;
constexpr qint64 LateReplyWaitMs = 100;
// A reply that has begun when a wait ends gets this long to finish: its 11
// bytes take 11 ms even at 9600 baud.
constexpr qint64 ReplyCompletionMs = 20;
constexpr qint64 Forever = std::numeric_limits<qint64>::max();
constexpr quint64 NoLimit = std::numeric_limits<quint64>::max();

// What an exchange returns when it got no status to act on.
constexpr int StopSeen = -1;
constexpr int PortFailed = -2;
constexpr int Unanswered = -3;

struct StatusReport
{
    int status;
    qint32 report;
};

// The report for a status that ends the run; statuses a command does not list
// are reported as unexpected.
qint32 failureReport(std::initializer_list<StatusReport> table, int status)
{
    for (const StatusReport &entry : table) {
        if (entry.status == status)
            return entry.report;
    }
    return UnexpectedStatus;
}

const char *commandName(quint8 command)
{
    switch (command) {
    case P::Connect: return "Connect";
    case P::Check: return "Check";
    case P::EraseFlash: return "EraseFlash";
    case P::LoadData: return "LoadData";
    case P::AppHead: return "AppHead";
    case P::GoToApp: return "GoToApp";
    }
    return "";
}

bool isSilentRetry(int status)
{
    return status == P::FrameDamaged || status == P::NoValidReply || status == P::ShortReply;
}

// Time-outs are stored as 64-bit counts; one too large for the port waits without limit.
qint64 portTimeout(quint64 ms)
{
    return ms > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(ms);
}

// A moment ms after now; Forever when that is beyond the clock.
qint64 later(qint64 now, quint64 ms)
{
    return ms >= quint64(Forever - now) ? Forever : now + qint64(ms);
}

// A command's budget covers at least one whole wait for its reply.
quint64 budgetOf(quint64 budgetMs, quint64 replyTimeoutMs)
{
    return qMax(budgetMs, replyTimeoutMs);
}

qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// The status of an 11-byte reply, or NoValidReply. Only a whole reply counts:
// a shorter frame with a good CRC inside the 11 bytes would leave most of the
// value from an earlier reply.
quint8 statusOf(const quint8 *bytes, quint32 *value)
{
    const bool wholeReply = bytes[0] == P::Sync0 && bytes[1] == P::Sync1
        && bytes[2] == P::ReplyPayloadSize && bytes[3] == P::ReplyPayloadSize;
    quint8 parsed[P::ParserDestinationSize];
    if (!P::parseReplies(bytes, P::ReplySize, parsed) || !wholeReply)
        return P::NoValidReply;
    const P::Reply reply = P::decodeReply(parsed);
    if (value)
        *value = reply.value;
    return reply.status;
}

} // namespace

FlashLoaderRun::FlashLoaderRun(LoaderPort &port, QIODevice &firmware, UpgradeReport &record,
                               const Limits &limits, const std::atomic<bool> &stopRequested,
                               ReportSink report, Clock clock)
    : port(port)
    , firmware(firmware)
    , record(record)
    , limits(limits)
    , stopRequested(stopRequested)
    , report(std::move(report))
    , clock(clock ? std::move(clock) : Clock(monotonicMs))
{
}

FlashLoaderRun::Outcome FlashLoaderRun::run()
{
    using Phase = Step (FlashLoaderRun::*)();
    static constexpr Phase phases[] = {
        &FlashLoaderRun::checkFirmware, &FlashLoaderRun::connect, &FlashLoaderRun::check,
        &FlashLoaderRun::eraseFlash, &FlashLoaderRun::loadData, &FlashLoaderRun::appHead,
        &FlashLoaderRun::goToApp,
    };
    for (const Phase phase : phases) {
        switch ((this->*phase)()) {
        case Step::Next:
            break;
        case Step::Failed:
            return Outcome::Failed;
        case Step::Stopped:
            return Outcome::Stopped;
        }
    }
    return Outcome::Upgraded;
}

void FlashLoaderRun::sendFrame(LoaderPort &port, const quint8 *payload, quint8 length,
                               const std::atomic<bool> &cancel)
{
    if (!port.isOpen())
        return;
    quint8 frame[P::HeaderSize + 255 + P::CrcSize];
    port.discardInput();
    port.write(frame, P::buildFrame(frame, payload, length), cancel);
}

quint8 FlashLoaderRun::readStatus(LoaderPort &port, quint64 timeoutMs, quint32 *value,
                                  const std::atomic<bool> &cancel)
{
    if (!port.isOpen())
        return P::ShortReply;
    quint8 bytes[P::ReplySize];
    if (port.read(bytes, P::ReplySize, portTimeout(timeoutMs), cancel) != P::ReplySize)
        return P::ShortReply;
    return statusOf(bytes, value);
}

// The file is a head word and a body of whole 16-byte units; nothing reaches
// the module before that is known.
FlashLoaderRun::Step FlashLoaderRun::checkFirmware()
{
    const qint64 fileSize = firmware.size();
    firmware.seek(0);
    firmware.read(reinterpret_cast<char *>(headWord), P::HeadWordSize);
    if (!P::bodySizeValid(fileSize)) {
        post(FileError, FirmwareFile::sizeRefusal(fileSize));
        return Step::Failed;
    }
    bodySize = quint32(fileSize - P::HeadWordSize);
    record.bodySize = qint32(bodySize);
    record.headWord = qint32(P::readLittleEndian32(headWord));
    post(FileOpenOk);
    post(FileInfo);
    post(FileReady);
    return Step::Next;
}

FlashLoaderRun::Step FlashLoaderRun::connect()
{
    const Awaited awaited{P::Connect, ConnectReplyMs, limits.connectPhaseTimeout ? limits.connectPhaseTimeout : NoLimit,
                          true};
    const int status = exchange(P::connectPayload(payload, headWord), awaited);
    if (status < 0)
        return endWithout(status, awaited);
    if (status != P::ConnectOk)
        return fail(UnexpectedStatus);
    connected = true;
    record.expectedVersion = qint32(P::ExpectedVersion);
    record.deviceVersion = qint32(value);
    if (value != P::ExpectedVersion)
        return fail(VersionError);
    previousSuccess = P::ConnectOk;
    post(VersionOk);
    post(CheckStart);
    return Step::Next;
}

// Check goes with the body's first block; an empty body has none.
FlashLoaderRun::Step FlashLoaderRun::check()
{
    firmware.seek(P::HeadWordSize);
    const qint64 blockLength = firmware.read(reinterpret_cast<char *>(block), P::MaxBlock);
    if (blockLength <= 0)
        return Step::Next;
    const Awaited awaited{P::Check, limits.checkTimeout, budgetOf(limits.budgets.checkMs, limits.checkTimeout), true};
    const int status = exchange(P::offsetBlockPayload(payload, P::Check, 0, block, int(blockLength)), awaited);
    if (status < 0)
        return endWithout(status, awaited);
    if (status != P::CheckOk)
        return fail(failureReport({{P::DeviceMismatch, DeviceError}, {P::LengthWrong, LengthError},
                                   {P::AddressWrong, AddressError}, {P::StateWrong, StateError}},
                                  status));
    previousSuccess = P::CheckOk;
    post(CheckOk);
    return Step::Next;
}

// The module is busy and deaf while it erases, for seconds on a large body:
// the frame is sent once and its answer awaited for the whole budget. A
// repeat would reach a module that is still erasing (and be lost) or one that
// has just finished (and erase again, answering twice).
FlashLoaderRun::Step FlashLoaderRun::eraseFlash()
{
    post(EraseStart);
    const Awaited awaited{P::EraseFlash, limits.eraseFlashTimeout,
                          budgetOf(limits.budgets.eraseMs(bodySize), limits.eraseFlashTimeout), false};
    const int status = exchange(P::erasePayload(payload, bodySize), awaited);
    if (status < 0)
        return endWithout(status, awaited);
    if (status != P::EraseOk)
        return fail(failureReport({{P::EraseFailed, EraseError}, {P::FileSizeWrong, FileSizeError},
                                   {P::LengthWrong, LengthError}, {P::StateWrong, StateError}},
                                  status));
    previousSuccess = P::EraseOk;
    post(EraseOk);
    post(LoadStart);
    return Step::Next;
}

// Block by block, each with a budget of its own. A reply that does not move
// past the block's offset is not its answer (see answersEarlierFrame()).
FlashLoaderRun::Step FlashLoaderRun::loadData()
{
    const Awaited awaited{P::LoadData, limits.loadDataTimeout,
                          budgetOf(limits.budgets.loadDataMs, limits.loadDataTimeout), true};
    firmware.seek(P::HeadWordSize);
    for (;;) {
        blockOffset = quint32(firmware.pos() - P::HeadWordSize);
        const qint64 blockLength = firmware.read(reinterpret_cast<char *>(block), P::MaxBlock);
        if (blockLength <= 0)
            break;
        const int status = exchange(P::offsetBlockPayload(payload, P::LoadData, blockOffset, block, int(blockLength)),
                                    awaited);
        if (status < 0)
            return endWithout(status, awaited);
        if (status != P::LoadOk)
            return fail(failureReport({{P::LengthWrong, LengthError}, {P::FlashFailed, FlashError},
                                       {P::AddressWrong, AddressError}, {P::StateWrong, StateError}},
                                      status));
        previousSuccess = P::LoadOk;
        record.percent = qint32(P::progressPercent(quint32(firmware.pos()), bodySize));
        post(Progress);
    }
    record.percent = 100;
    post(Progress);
    post(LoadDone);
    return Step::Next;
}

FlashLoaderRun::Step FlashLoaderRun::appHead()
{
    const Awaited awaited{P::AppHead, limits.appHeadTimeout, budgetOf(limits.budgets.appHeadMs, limits.appHeadTimeout),
                          true};
    const int status = exchange(P::bareCommandPayload(payload, P::AppHead), awaited);
    if (status < 0)
        return endWithout(status, awaited);
    if (status != P::AppHeadOk)
        return fail(failureReport({{P::HeadFailed, HeadError}, {P::StateWrong, StateError}}, status));
    previousSuccess = P::AppHeadOk;
    post(AppHeadOk);
    return Step::Next;
}

// Here a damaged frame or reply is reported before the retry.
FlashLoaderRun::Step FlashLoaderRun::goToApp()
{
    const Awaited awaited{P::GoToApp, limits.goToAppTimeout, budgetOf(limits.budgets.goToAppMs, limits.goToAppTimeout),
                          true, true};
    const int status = exchange(P::bareCommandPayload(payload, P::GoToApp), awaited);
    if (status < 0)
        return endWithout(status, awaited);
    if (status != P::GoToAppOk)
        return fail(failureReport({{P::GoToAppFailed, GoToAppError}, {P::StateWrong, StateError}}, status));
    post(GoToAppOk);
    return Step::Next;
}

// Sends the payload and waits for the module's answer within the command's
// budget, or returns one of StopSeen, PortFailed, Unanswered. A frame that
// brings no reply within the reply time-out goes again (unless the module may
// still be carrying it out); a damaged one either way (a bad or cut-short
// reply, status 22) goes again at once; a reply to an earlier frame is
// skipped while the wait goes on.
int FlashLoaderRun::exchange(int payloadLength, const Awaited &awaited)
{
    const qint64 budgetEnd = later(clock(), awaited.budgetMs);
    int unanswered = 0;
    if (stopRequested.load())
        return StopSeen;
    for (;;) {
        sendFrame(port, payload, quint8(payloadLength), stopRequested);
        if (port.hasFailed())
            return PortFailed;
        qint64 windowEnd = later(clock(), awaited.replyTimeoutMs);
        int status = P::ShortReply;
        for (;;) {
            if (stopRequested.load())
                return StopSeen;
            const qint64 now = clock();
            if (now >= budgetEnd)
                return Unanswered;
            const qint64 until = qMin(windowEnd, budgetEnd);
            bool cutShort = false;
            status = awaitReply(until == Forever ? -1 : qMax<qint64>(0, until - now), &cutShort);
            if (port.hasFailed())
                return PortFailed;
            if (!port.isOpen())
                return stopRequested.load() ? StopSeen : PortFailed;
            if (status == P::ShortReply && !cutShort && !awaited.resendAfterSilence) {
                windowEnd = later(clock(), awaited.replyTimeoutMs);
                continue;
            }
            if (isSilentRetry(status))
                break;
            if (answersEarlierFrame(awaited.command, status))
                continue;
            dropLateReplies(unanswered, awaited.replyTimeoutMs);
            return status;
        }
        if (status == P::ShortReply)
            ++unanswered;
        if (awaited.reportRetries && status == P::FrameDamaged)
            post(SendCheckError);
        else if (awaited.reportRetries && status == P::NoValidReply)
            post(RecvCheckError);
        if (stopRequested.load())
            return StopSeen;
        if (clock() >= budgetEnd)
            return Unanswered;
    }
}

// One whole reply within waitMs, its status (the value is kept in `value`),
// or ShortReply. A reply that has begun when the wait ends is given a moment
// to finish; one still cut short then is told by cutShort.
int FlashLoaderRun::awaitReply(qint64 waitMs, bool *cutShort)
{
    *cutShort = false;
    if (!port.isOpen())
        return P::ShortReply;
    quint8 bytes[P::ReplySize];
    int got = qMax(0, port.read(bytes, P::ReplySize, waitMs, stopRequested));
    if (got > 0 && got < P::ReplySize && !port.hasFailed())
        got += qMax(0, port.read(bytes + got, P::ReplySize - got, ReplyCompletionMs, stopRequested));
    if (got != P::ReplySize) {
        *cutShort = got > 0;
        return P::ShortReply;
    }
    return statusOf(bytes, &value);
}

// Replies that answer an earlier frame, not this one.
bool FlashLoaderRun::answersEarlierFrame(quint8 command, int status) const
{
    // A LoadData reply that does not move past the block: a late answer to an
    // earlier block, or the module did not take this one. Either way the
    // block goes again once its wait is over.
    if (command == P::LoadData && status == P::LoadOk)
        return value <= blockOffset;
    // The previous command's own success, late: the module is slower than
    // that command's time-out, and answers its repeats too.
    return status == previousSuccess;
}

// A module that answers later than the time-out still answers every repeat.
// The reply just taken may belong to an earlier attempt, so the answers to the
// later ones are still on their way: wait for them and drop them, so that the
// module is idle when the next command goes. Each follows the previous one by
// about one time-out; the wait allows twice that, and never less than
// LateReplyWaitMs, as a slow module is slow by more than one time-out. One the
// wait misses is skipped by the next command.
void FlashLoaderRun::dropLateReplies(int unanswered, quint64 replyTimeoutMs)
{
    const qint64 waitMs = replyTimeoutMs > quint64(std::numeric_limits<qint64>::max() / 2)
        ? -1 : qMax<qint64>(LateReplyWaitMs, qint64(2 * replyTimeoutMs));
    quint8 late[P::ReplySize];
    for (int i = 0; i < unanswered; ++i) {
        if (port.read(late, P::ReplySize, waitMs, stopRequested) < P::ReplySize)
            break;
    }
}

// Ends the run for an exchange that brought no status.
FlashLoaderRun::Step FlashLoaderRun::endWithout(int outcome, const Awaited &awaited)
{
    if (outcome == StopSeen)
        return Step::Stopped;
    if (outcome == PortFailed)
        post(PortError, port.errorString());
    else if (awaited.command == P::Connect)
        post(TimeoutError, QStringLiteral("Connect: no reply within %1 ms").arg(limits.connectPhaseTimeout));
    else
        post(TimeoutError, QStringLiteral("%1: no usable reply within %2 ms")
                               .arg(QLatin1String(commandName(awaited.command))).arg(awaited.budgetMs));
    return Step::Failed;
}

FlashLoaderRun::Step FlashLoaderRun::fail(qint32 code)
{
    post(code);
    return Step::Failed;
}

void FlashLoaderRun::post(qint32 code, const QString &reason)
{
    record.code = code;
    if (report)
        report(record, reason);
}
