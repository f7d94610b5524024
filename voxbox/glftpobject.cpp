#include "glftpobject.h"

#include "ftpsession.h"
#include "submissioncleaner.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>

namespace {
constexpr int kWatchdogIntervalMs = 500;
constexpr int kIdleTicksAllowed = 40;
// Upload progress counts as activity only in steps this large: a slow link
// keeps its transfer, a server that takes a byte now and then does not.
constexpr qint64 kActiveProgressBytes = 64 * 1024;
} // namespace

GLFtpObject::GLFtpObject(QObject *parent)
    : QObject(parent)
    , watchdog(new QTimer(this))
    , server(FeedbackServer::fromEnvironment())
    , cleanupLimitMs(SubmissionCleaner::kDefaultLimitMs)
{
    watchdog->setInterval(kWatchdogIntervalMs);
    connect(watchdog, &QTimer::timeout, this, &GLFtpObject::timeoutControl);
}

GLFtpObject::~GLFtpObject()
{
    // The session reads from currentFile: it goes first.
    delete ftp;
}

void GLFtpObject::setAttachments(const QStringList &paths, const QList<qint64> &countedSizes)
{
    attachments = paths;
    attachmentSizes = countedSizes;
}

void GLFtpObject::setMemoryAttachment(const QString &fileName, const QByteArray &bytes)
{
    memoryName = fileName;
    memoryBytes = bytes;
}

void GLFtpObject::setWatchdogInterval(int ms)
{
    watchdog->setInterval(ms);
}

int GLFtpObject::controlConnections() const
{
    return ftp ? ftp->connectionCount() : 0;
}

QString GLFtpObject::remoteName(int k, const QString &localPath)
{
    const QString name = localPath.mid(localPath.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return QString::number(k) + (dot < 0 ? name : name.mid(dot));
}

AttachmentFile::Status GLFtpObject::beginUpload()
{
    // Every file is opened before the first byte goes out, so that a file
    // gone or changed since it was chosen never leaves a report on the server
    // without its files.
    std::vector<std::unique_ptr<AttachmentFile>> files;
    for (int i = 0; i < attachments.size(); ++i) {
        auto file = std::make_unique<AttachmentFile>();
        const AttachmentFile::Status status = file->open(attachments.at(i), attachmentSizes.value(i, -1));
        if (status != AttachmentFile::Ok) {
            refusedPath = attachments.at(i);
            return status;
        }
        files.push_back(std::move(file));
    }
    if (!memoryBytes.isEmpty()) {
        auto made = std::make_unique<AttachmentFile>();
        made->openBytes(memoryName, memoryBytes);
        files.push_back(std::move(made));
    }
    refusedPath.clear();

    // A submission still on its way is abandoned, and what it stored goes;
    // one whose failure waits for its removal is not told any more.
    if (ftp && folderMade)
        leaveCleanerBehind(startCleaner());
    if (cleaner) {
        leaveCleanerBehind(cleaner);
        cleaner = nullptr;
    }
    dropSession();

    fileCounter = 0;
    watchdog->start();

    submissionDir = QStringLiteral("UserFeedback/VARORA/")
                    + QDateTime::currentDateTime().toString(tr("yyyyMMddhhmmss"))
                    + QLatin1Char('_')
                    + QString::number(QRandomGenerator::global()->bounded(1000) + 1000);
    openedFiles = std::move(files);
    submissionServer = server;
    folderMade = false;
    filesStarted.clear();

    ftp = new FtpSession(this);
    connect(ftp, &FtpSession::commandStarted, this, &GLFtpObject::ftpCommandStarted);
    connect(ftp, &FtpSession::commandFinished, this, &GLFtpObject::ftpCommandFinished);
    connect(ftp, &FtpSession::dataTransferProgress, this, &GLFtpObject::dataTransferProgress);
    connect(ftp, &FtpSession::dataTransferProgress, this, &GLFtpObject::noteProgress);

    ftp->connectToHost(server.host, server.port);
    ftp->login(server.user, server.password);
    ftp->mkdir(submissionDir);
    filesStarted << QLatin1Char('/') + submissionDir + QStringLiteral("/user_advice.txt");
    ftp->put(adviceText.toUtf8(), filesStarted.last(), FtpSession::Ascii);
    return AttachmentFile::Ok;
}

void GLFtpObject::dropSession()
{
    if (ftp) {
        // The old session must not report into what follows. The abort stops
        // its transfer at once; its destruction closes the connections.
        ftp->disconnect(this);
        ftp->abort();
        ftp->deleteLater();
        ftp = nullptr;
    }
    currentFile.reset();
    openedFiles.clear();
    progressMark = 0;
}

void GLFtpObject::noteProgress(qint64 done, qint64)
{
    if (done - progressMark >= kActiveProgressBytes) {
        progressMark = done;
        idleTicks = 0;
    }
}

void GLFtpObject::ftpCommandStarted(int)
{
    static const struct { FtpSession::Command command; const char *text; } texts[] = {
        {FtpSession::ConnectToHost, "Connecting server..."},
        {FtpSession::Login, "Logining..."},
        {FtpSession::Close, "Closeing connection..."},
        {FtpSession::Put, "Upload file..."},
        {FtpSession::Mkdir, "Make dir..."},
    };
    const FtpSession::Command command = ftp->currentCommand();
    for (const auto &entry : texts) {
        if (entry.command == command) {
            idleTicks = 0;
            emit noticeStateDisplay(QString::fromLatin1(entry.text));
            return;
        }
    }
}

void GLFtpObject::failStep(UploadFailure::Step step)
{
    UploadFailure failure;
    failure.step = step;
    failure.serverWords = UploadFailure::oneLine(ftp->errorReason());
    // Nothing more can come of this session; the connection is not kept open
    // until the watchdog.
    dropSession();
    fail(failure);
}

void GLFtpObject::fail(const UploadFailure &failure)
{
    if (!folderMade) {
        emit uploadError(failure);
        return;
    }
    // The failure is told once the removal is done; the watchdog waits
    // meanwhile, the removal has its own time limit.
    watchdog->stop();
    pendingFailure = failure;
    cleaner = startCleaner();
    connect(cleaner, &SubmissionCleaner::finished, this, &GLFtpObject::cleanupFinished);
}

SubmissionCleaner *GLFtpObject::startCleaner()
{
    auto *started = new SubmissionCleaner(this);
    started->start(submissionServer, submissionDir, filesStarted, cleanupLimitMs);
    folderMade = false;
    filesStarted.clear();
    return started;
}

void GLFtpObject::leaveCleanerBehind(SubmissionCleaner *leftBehind)
{
    leftBehind->disconnect(this);
    connect(leftBehind, &SubmissionCleaner::finished, leftBehind, &QObject::deleteLater);
}

void GLFtpObject::cleanupFinished(bool removed, const QString &reason)
{
    cleaner->deleteLater();
    cleaner = nullptr;
    UploadFailure failure = pendingFailure;
    failure.leftover = removed ? UploadFailure::Leftover::Removed : UploadFailure::Leftover::Kept;
    failure.leftoverWords = UploadFailure::oneLine(reason);
    if (failure.step != UploadFailure::Step::NoProgress) {
        // As after any failed step, the watchdog has its say later.
        idleTicks = 0;
        watchdog->start();
    }
    emit uploadError(failure);
}

void GLFtpObject::ftpCommandFinished(int, bool error)
{
    switch (ftp->currentCommand()) {
    case FtpSession::ConnectToHost:
        idleTicks = 0;
        if (error)
            failStep(UploadFailure::Step::Connect);
        break;
    case FtpSession::Login:
        idleTicks = 0;
        if (error)
            failStep(UploadFailure::Step::Login);
        break;
    case FtpSession::Mkdir:
        idleTicks = 0;
        if (error)
            failStep(UploadFailure::Step::MakeFolder);
        else
            folderMade = true;
        break;
    case FtpSession::Put:
        idleTicks = 0;
        progressMark = 0;
        if (error) {
            failStep(UploadFailure::Step::Store);
            break;
        }
        currentFile.reset();
        if (openedFiles.empty()) {
            ftp->close();
            break;
        }
        ++fileCounter;
        currentFile = std::move(openedFiles.front());
        openedFiles.erase(openedFiles.begin());
        filesStarted << QLatin1Char('/') + submissionDir + QLatin1Char('/')
                            + remoteName(fileCounter, currentFile->path());
        ftp->put(currentFile->device(), filesStarted.last(), FtpSession::Binary, currentFile->size());
        break;
    case FtpSession::Close:
        idleTicks = 0;
        // Whole on the server now: nothing of it is ever removed.
        folderMade = false;
        filesStarted.clear();
        emit uploadFinished();
        if (watchdog->isActive())
            watchdog->stop();
        break;
    case FtpSession::Remove:
    case FtpSession::Rmdir:
    case FtpSession::None:
        break;
    }
}

void GLFtpObject::timeoutControl()
{
    ++idleTicks;
    if (idleTicks > kIdleTicksAllowed) {
        watchdog->stop();
        // Ended means ended: no byte more goes out after the error is shown.
        dropSession();
        UploadFailure failure;
        failure.step = UploadFailure::Step::NoProgress;
        fail(failure);
    }
}
