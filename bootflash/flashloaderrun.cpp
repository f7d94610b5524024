// The upgrade run: port set-up, file checks, then Connect, Check, EraseFlash,
// LoadData, AppHead and GoToApp, each retried until the module answers with a
// status that moves the run on or ends it.
#include "bootflashlib.h"

#include "loaderprotocol.h"
#include "serialloaderport.h"

#include <QFile>

#include <initializer_list>
#include <limits>

namespace P = LoaderProtocol;
using namespace UpgradeCode;

namespace {

constexpr unsigned long long ConnectTimeoutMs = 20;
constexpr int StopSeen = -1;
constexpr qint64 LateReplyWaitMs = 100;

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

bool isSilentRetry(int status)
{
    return status == P::FrameDamaged || status == P::NoValidReply || status == P::ShortReply;
}

// A module that answers later than the time-out still answers every repeat.
// The reply just taken may belong to an earlier attempt, so the answers to the
// later ones are still on their way: wait for them and drop them, or the next
// command would read one of them as its own reply. Each follows the previous
// one by about one time-out; the wait allows twice that, and never less than
// LateReplyWaitMs, as a slow module is slow by more than one time-out.
void dropLateReplies(BootflashLib &self, int unanswered, unsigned long long timeoutMs)
{
    const qint64 waitMs = timeoutMs > quint64(std::numeric_limits<qint64>::max() / 2)
        ? -1 : qMax<qint64>(LateReplyWaitMs, qint64(2 * timeoutMs));
    quint8 late[P::ReplySize];
    for (int i = 0; i < unanswered && self.port; ++i) {
        if (self.port->read(late, P::ReplySize, waitMs, self.stopRequested) < P::ReplySize)
            break;
    }
}

} // namespace

bool BootflashLib::threadFlashLoaderProc(BootflashLib *lib)
{
    if (!lib)
        return false;
    BootflashLib &self = *lib;
    UpgradeReport &record = self.report;

    const auto fail = [&self](qint32 code) {
        self.post(code);
        return self.threadFlashLoaderExit(false);
    };

    // Sends one command until the module gives a status that is not a silent
    // retry; StopSeen when a stop request is found before an attempt.
    quint8 payload[P::MaxPayload];
    quint32 value = 0;
    const auto exchange = [&](int length, const std::atomic<unsigned long long> *timeout,
                              bool reportRetries = false) -> int {
        int unanswered = 0;
        for (;;) {
            if (self.stopRequested.load())
                return StopSeen;
            const unsigned long long waitMs = timeout ? timeout->load() : ConnectTimeoutMs;
            self.threadFlashLoaderSendData(payload, quint8(length));
            const int status = self.threadFlashLoaderGetStatus(waitMs, &value);
            if (!isSilentRetry(status)) {
                dropLateReplies(self, unanswered, waitMs);
                return status;
            }
            if (status == P::ShortReply)
                ++unanswered;
            if (reportRetries && status == P::FrameDamaged)
                self.post(SendCheckError);
            else if (reportRetries && status == P::NoValidReply)
                self.post(RecvCheckError);
        }
    };

    // Port set-up.
    self.releasePort();
    self.port = self.makePort ? self.makePort(self.portNumber) : new SerialLoaderPort(self.portNumber);
    record.portNumber = self.portNumber;
    if (!self.port->open())
        return fail(PortOpenError);
    self.post(PortOpenOk);
    self.port->pulseReset();

    // File checks.
    self.file = new QFile(self.fileName);
    if (!self.file->open(QIODevice::ReadOnly))
        return fail(FileOpenError);
    const qint64 fileSize = self.file->size();
    quint8 headWord[P::HeadWordSize] = {};
    self.file->seek(0);
    self.file->read(reinterpret_cast<char *>(headWord), P::HeadWordSize);
    if (!P::bodySizeValid(fileSize))
        return fail(FileError);
    const quint32 bodySize = quint32(fileSize - P::HeadWordSize);
    record.bodySize = qint32(bodySize);
    record.headWord = qint32(P::readLittleEndian32(headWord));
    self.post(FileOpenOk);
    self.post(FileInfo);
    self.post(FileReady);

    // Connect.
    int status = exchange(P::connectPayload(payload, headWord), nullptr);
    if (status == StopSeen)
        return self.threadFlashLoaderExit(true);
    if (status != P::ConnectOk)
        return fail(UnexpectedStatus);
    record.expectedVersion = qint32(P::ExpectedVersion);
    record.deviceVersion = qint32(value);
    if (value != P::ExpectedVersion)
        return fail(VersionError);
    self.post(VersionOk);
    self.post(CheckStart);

    // Check, with the body's first block; an empty body has none.
    quint8 block[P::MaxBlock];
    self.file->seek(P::HeadWordSize);
    qint64 blockLength = self.file->read(reinterpret_cast<char *>(block), P::MaxBlock);
    if (blockLength > 0) {
        status = exchange(P::offsetBlockPayload(payload, P::Check, 0, block, int(blockLength)),
                          &self.checkTimeout);
        if (status == StopSeen)
            return self.threadFlashLoaderExit(true);
        if (status != P::CheckOk)
            return fail(failureReport({{P::DeviceMismatch, DeviceError}, {P::LengthWrong, LengthError},
                                       {P::AddressWrong, AddressError}, {P::StateWrong, StateError}},
                                      status));
        self.post(CheckOk);
    }

    // EraseFlash.
    self.post(EraseStart);
    status = exchange(P::erasePayload(payload, bodySize), &self.eraseFlashTimeout);
    if (status == StopSeen)
        return self.threadFlashLoaderExit(true);
    if (status != P::EraseOk)
        return fail(failureReport({{P::EraseFailed, EraseError}, {P::FileSizeWrong, FileSizeError},
                                   {P::LengthWrong, LengthError}, {P::StateWrong, StateError}},
                                  status));
    self.post(EraseOk);
    self.post(LoadStart);

    // LoadData, block by block; a reply that does not move past the block's
    // offset means the module did not take it, so the block goes again.
    self.file->seek(P::HeadWordSize);
    for (;;) {
        const quint32 offset = quint32(self.file->pos() - P::HeadWordSize);
        blockLength = self.file->read(reinterpret_cast<char *>(block), P::MaxBlock);
        if (blockLength <= 0)
            break;
        const int length = P::offsetBlockPayload(payload, P::LoadData, offset, block, int(blockLength));
        do {
            status = exchange(length, &self.loadDataTimeout);
            if (status == StopSeen)
                return self.threadFlashLoaderExit(true);
            if (status != P::LoadOk)
                return fail(failureReport({{P::LengthWrong, LengthError}, {P::FlashFailed, FlashError},
                                           {P::AddressWrong, AddressError}, {P::StateWrong, StateError}},
                                          status));
        } while (value <= offset);
        record.percent = qint32(P::progressPercent(quint32(self.file->pos()), bodySize));
        self.post(Progress);
    }
    record.percent = 100;
    self.post(Progress);
    self.post(LoadDone);

    // AppHead.
    status = exchange(P::bareCommandPayload(payload, P::AppHead), &self.appHeadTimeout);
    if (status == StopSeen)
        return self.threadFlashLoaderExit(true);
    if (status != P::AppHeadOk)
        return fail(failureReport({{P::HeadFailed, HeadError}, {P::StateWrong, StateError}}, status));
    self.post(AppHeadOk);

    // GoToApp: here a damaged frame or reply is reported before the retry.
    status = exchange(P::bareCommandPayload(payload, P::GoToApp), &self.goToAppTimeout, true);
    if (status == StopSeen)
        return self.threadFlashLoaderExit(true);
    if (status != P::GoToAppOk)
        return fail(failureReport({{P::GoToAppFailed, GoToAppError}, {P::StateWrong, StateError}}, status));
    self.post(GoToAppOk);
    return self.threadFlashLoaderExit(false);
}
