#include "flashloaderrun.h"

#include "loaderport.h"

#include <QIODevice>

#include <initializer_list>
#include <limits>

namespace P = LoaderProtocol;
using namespace UpgradeCode;

namespace {

constexpr quint64 ConnectReplyMs = 20;
constexpr qint64 LateReplyWaitMs = 100;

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

} // namespace

FlashLoaderRun::FlashLoaderRun(LoaderPort &port, QIODevice &firmware, UpgradeReport &record,
                               const Limits &limits, const std::atomic<bool> &stopRequested,
                               ReportSink report)
    : port(port)
    , firmware(firmware)
    , record(record)
    , limits(limits)
    , stopRequested(stopRequested)
    , report(std::move(report))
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
    // Only a whole reply counts: a shorter frame with a good CRC inside the 11
    // bytes would leave most of the value from an earlier reply.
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

// The file is a head word and a body of whole 16-byte units; nothing reaches
// the module before that is known.
FlashLoaderRun::Step FlashLoaderRun::checkFirmware()
{
    const qint64 fileSize = firmware.size();
    firmware.seek(0);
    firmware.read(reinterpret_cast<char *>(headWord), P::HeadWordSize);
    if (!P::bodySizeValid(fileSize))
        return fail(FileError);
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
    if (const quint64 limitMs = limits.connectPhaseTimeout)
        connectDeadline.setRemainingTime(qint64(qMin(limitMs, quint64(std::numeric_limits<qint64>::max()))));
    attempts = 0;
    const int status = exchange(P::connectPayload(payload, headWord), ConnectReplyMs);
    if (status < 0)
        return endWithout(status, P::Connect);
    if (status != P::ConnectOk)
        return fail(UnexpectedStatus);
    connected = true;
    record.expectedVersion = qint32(P::ExpectedVersion);
    record.deviceVersion = qint32(value);
    if (value != P::ExpectedVersion)
        return fail(VersionError);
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
    attempts = 0;
    const int status = exchange(P::offsetBlockPayload(payload, P::Check, 0, block, int(blockLength)),
                                limits.checkTimeout);
    if (status < 0)
        return endWithout(status, P::Check);
    if (status != P::CheckOk)
        return fail(failureReport({{P::DeviceMismatch, DeviceError}, {P::LengthWrong, LengthError},
                                   {P::AddressWrong, AddressError}, {P::StateWrong, StateError}},
                                  status));
    post(CheckOk);
    return Step::Next;
}

FlashLoaderRun::Step FlashLoaderRun::eraseFlash()
{
    post(EraseStart);
    attempts = 0;
    const int status = exchange(P::erasePayload(payload, bodySize), limits.eraseFlashTimeout);
    if (status < 0)
        return endWithout(status, P::EraseFlash);
    if (status != P::EraseOk)
        return fail(failureReport({{P::EraseFailed, EraseError}, {P::FileSizeWrong, FileSizeError},
                                   {P::LengthWrong, LengthError}, {P::StateWrong, StateError}},
                                  status));
    post(EraseOk);
    post(LoadStart);
    return Step::Next;
}

// Block by block; a reply that does not move past the block's offset means the
// module did not take it, so the block goes again (and that try counts as unanswered).
FlashLoaderRun::Step FlashLoaderRun::loadData()
{
    firmware.seek(P::HeadWordSize);
    for (;;) {
        const quint32 offset = quint32(firmware.pos() - P::HeadWordSize);
        const qint64 blockLength = firmware.read(reinterpret_cast<char *>(block), P::MaxBlock);
        if (blockLength <= 0)
            break;
        const int length = P::offsetBlockPayload(payload, P::LoadData, offset, block, int(blockLength));
        attempts = 0;
        for (;;) {
            const int status = exchange(length, limits.loadDataTimeout);
            if (status < 0)
                return endWithout(status, P::LoadData);
            if (status != P::LoadOk)
                return fail(failureReport({{P::LengthWrong, LengthError}, {P::FlashFailed, FlashError},
                                           {P::AddressWrong, AddressError}, {P::StateWrong, StateError}},
                                          status));
            if (value > offset)
                break;
            ++attempts;
        }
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
    attempts = 0;
    const int status = exchange(P::bareCommandPayload(payload, P::AppHead), limits.appHeadTimeout);
    if (status < 0)
        return endWithout(status, P::AppHead);
    if (status != P::AppHeadOk)
        return fail(failureReport({{P::HeadFailed, HeadError}, {P::StateWrong, StateError}}, status));
    post(AppHeadOk);
    return Step::Next;
}

// Here a damaged frame or reply is reported before the retry.
FlashLoaderRun::Step FlashLoaderRun::goToApp()
{
    attempts = 0;
    const int status = exchange(P::bareCommandPayload(payload, P::GoToApp), limits.goToAppTimeout, true);
    if (status < 0)
        return endWithout(status, P::GoToApp);
    if (status != P::GoToAppOk)
        return fail(failureReport({{P::GoToAppFailed, GoToAppError}, {P::StateWrong, StateError}}, status));
    post(GoToAppOk);
    return Step::Next;
}

// Sends the payload until the module gives a status that is not a silent
// retry, or returns one of StopSeen, PortFailed, Unanswered. Each try that
// brings no usable reply counts in attempts, which the phase sets to 0 for
// each command.
int FlashLoaderRun::exchange(int payloadLength, quint64 replyTimeoutMs, bool reportRetries)
{
    int unanswered = 0;
    for (;;) {
        if (stopRequested.load())
            return StopSeen;
        if (connected ? attempts >= limits.maxUnansweredAttempts : connectDeadline.hasExpired())
            return Unanswered;
        sendFrame(port, payload, quint8(payloadLength), stopRequested);
        if (port.hasFailed())
            return PortFailed;
        const int status = readStatus(port, replyTimeoutMs, &value, stopRequested);
        if (port.hasFailed())
            return PortFailed;
        if (!isSilentRetry(status)) {
            dropLateReplies(unanswered, replyTimeoutMs);
            return status;
        }
        ++attempts;
        if (status == P::ShortReply)
            ++unanswered;
        if (reportRetries && status == P::FrameDamaged)
            post(SendCheckError);
        else if (reportRetries && status == P::NoValidReply)
            post(RecvCheckError);
    }
}

// A module that answers later than the time-out still answers every repeat.
// The reply just taken may belong to an earlier attempt, so the answers to the
// later ones are still on their way: wait for them and drop them, or the next
// command would read one of them as its own reply. Each follows the previous
// one by about one time-out; the wait allows twice that, and never less than
// LateReplyWaitMs, as a slow module is slow by more than one time-out.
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
FlashLoaderRun::Step FlashLoaderRun::endWithout(int outcome, quint8 command)
{
    if (outcome == StopSeen)
        return Step::Stopped;
    if (outcome == PortFailed)
        post(PortError, port.errorString());
    else if (command == P::Connect)
        post(TimeoutError, QStringLiteral("Connect: no reply within %1 ms").arg(limits.connectPhaseTimeout));
    else
        post(TimeoutError, QStringLiteral("%1: no usable reply in %2 attempts")
                               .arg(QLatin1String(commandName(command))).arg(limits.maxUnansweredAttempts));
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
