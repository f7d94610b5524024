// The upgrade run: port set-up, file checks, then Connect, Check, EraseFlash,
// LoadData, AppHead and GoToApp, each retried until the module answers with a
// status that moves the run on or ends it. Connect is repeated until stopped
// (or for the connect-phase time-out); every later command gets a bounded
// number of attempts, and a failing port ends the run at once.
#include "bootflashlib.h"

#include "loaderprotocol.h"
#include "serialloaderport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <initializer_list>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace P = LoaderProtocol;
using namespace UpgradeCode;

namespace {

constexpr unsigned long long ConnectTimeoutMs = 20;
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

const char *commandName(P::Command command)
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

// Opens the firmware file for reading; 0, or the report that refuses it. Only
// a regular file is taken, and it is checked before anything can block: open()
// on a FIFO waits for a writer that may never come, and a device has no end.
qint32 openFirmware(QFile &file, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileOpenError;
    if (!info.isFile())
        return FileError;
#ifdef Q_OS_UNIX
    // The name may have been swapped for something else since: open without
    // waiting and look at what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileOpenError;
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return FileError;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileOpenError;
    }
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileOpenError;
#endif
    return 0;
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
    // retry, or one of StopSeen, PortFailed, Unanswered. `attempts` counts the
    // tries in a row that brought no usable reply; the caller sets it to 0 for
    // each command. Connect (no time-out field) is bounded by connectDeadline only.
    quint8 payload[P::MaxPayload];
    quint32 value = 0;
    QDeadlineTimer connectDeadline(QDeadlineTimer::Forever);
    const auto exchange = [&](int length, const std::atomic<unsigned long long> *timeout, int &attempts,
                              bool reportRetries = false) -> int {
        int unanswered = 0;
        for (;;) {
            if (self.stopRequested.load())
                return StopSeen;
            if (timeout ? attempts >= MaxUnansweredAttempts : connectDeadline.hasExpired())
                return Unanswered;
            const unsigned long long waitMs = timeout ? timeout->load() : ConnectTimeoutMs;
            self.threadFlashLoaderSendData(payload, quint8(length));
            if (self.port->hasFailed())
                return PortFailed;
            const int status = self.threadFlashLoaderGetStatus(waitMs, &value);
            if (self.port->hasFailed())
                return PortFailed;
            if (!isSilentRetry(status)) {
                dropLateReplies(self, unanswered, waitMs);
                return status;
            }
            ++attempts;
            if (status == P::ShortReply)
                ++unanswered;
            if (reportRetries && status == P::FrameDamaged)
                self.post(SendCheckError);
            else if (reportRetries && status == P::NoValidReply)
                self.post(RecvCheckError);
        }
    };

    // Ends the run for an exchange that brought no status.
    const auto endWithout = [&self](int outcome, P::Command command) {
        if (outcome == StopSeen)
            return self.threadFlashLoaderExit(true);
        if (outcome == PortFailed)
            self.post(PortError, self.port->errorString());
        else if (command == P::Connect)
            self.post(TimeoutError, QStringLiteral("Connect: no reply within %1 ms").arg(self.connectPhaseTimeout.load()));
        else
            self.post(TimeoutError, QStringLiteral("%1: no usable reply in %2 attempts")
                                        .arg(QLatin1String(commandName(command))).arg(MaxUnansweredAttempts));
        return self.threadFlashLoaderExit(false);
    };

    // Port set-up.
    self.releasePort();
    self.port = new SerialLoaderPort(self.portNumber);
    record.portNumber = self.portNumber;
    if (!self.port->open()) {
        self.post(PortOpenError, self.port->errorString());
        return self.threadFlashLoaderExit(false);
    }
    self.post(PortOpenOk);
    self.port->pulseReset();

    // File checks.
    self.file = new QFile;
    if (const qint32 refused = openFirmware(*self.file, self.fileName))
        return fail(refused);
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
    if (const quint64 limitMs = self.connectPhaseTimeout.load())
        connectDeadline.setRemainingTime(qint64(qMin(limitMs, quint64(std::numeric_limits<qint64>::max()))));
    int attempts = 0;
    int status = exchange(P::connectPayload(payload, headWord), nullptr, attempts);
    if (status < 0)
        return endWithout(status, P::Connect);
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
        attempts = 0;
        status = exchange(P::offsetBlockPayload(payload, P::Check, 0, block, int(blockLength)),
                          &self.checkTimeout, attempts);
        if (status < 0)
            return endWithout(status, P::Check);
        if (status != P::CheckOk)
            return fail(failureReport({{P::DeviceMismatch, DeviceError}, {P::LengthWrong, LengthError},
                                       {P::AddressWrong, AddressError}, {P::StateWrong, StateError}},
                                      status));
        self.post(CheckOk);
    }

    // EraseFlash.
    self.post(EraseStart);
    attempts = 0;
    status = exchange(P::erasePayload(payload, bodySize), &self.eraseFlashTimeout, attempts);
    if (status < 0)
        return endWithout(status, P::EraseFlash);
    if (status != P::EraseOk)
        return fail(failureReport({{P::EraseFailed, EraseError}, {P::FileSizeWrong, FileSizeError},
                                   {P::LengthWrong, LengthError}, {P::StateWrong, StateError}},
                                  status));
    self.post(EraseOk);
    self.post(LoadStart);

    // LoadData, block by block; a reply that does not move past the block's
    // offset means the module did not take it, so the block goes again (and
    // that try counts as unanswered).
    self.file->seek(P::HeadWordSize);
    for (;;) {
        const quint32 offset = quint32(self.file->pos() - P::HeadWordSize);
        blockLength = self.file->read(reinterpret_cast<char *>(block), P::MaxBlock);
        if (blockLength <= 0)
            break;
        const int length = P::offsetBlockPayload(payload, P::LoadData, offset, block, int(blockLength));
        attempts = 0;
        for (;;) {
            status = exchange(length, &self.loadDataTimeout, attempts);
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
        record.percent = qint32(P::progressPercent(quint32(self.file->pos()), bodySize));
        self.post(Progress);
    }
    record.percent = 100;
    self.post(Progress);
    self.post(LoadDone);

    // AppHead.
    attempts = 0;
    status = exchange(P::bareCommandPayload(payload, P::AppHead), &self.appHeadTimeout, attempts);
    if (status < 0)
        return endWithout(status, P::AppHead);
    if (status != P::AppHeadOk)
        return fail(failureReport({{P::HeadFailed, HeadError}, {P::StateWrong, StateError}}, status));
    self.post(AppHeadOk);

    // GoToApp: here a damaged frame or reply is reported before the retry.
    attempts = 0;
    status = exchange(P::bareCommandPayload(payload, P::GoToApp), &self.goToAppTimeout, attempts, true);
    if (status < 0)
        return endWithout(status, P::GoToApp);
    if (status != P::GoToAppOk)
        return fail(failureReport({{P::GoToAppFailed, GoToAppError}, {P::StateWrong, StateError}}, status));
    self.post(GoToAppOk);
    return self.threadFlashLoaderExit(false);
}
