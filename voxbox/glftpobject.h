#ifndef GLFTPOBJECT_H
#define GLFTPOBJECT_H

#include "attachmentfile.h"
#include "feedbackserver.h"
#include "uploadfailure.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class FtpSession;
class QTimer;
class SubmissionCleaner;

// Carries one feedback submission to the feedback server: connect, login,
// make the submission's directory, store the text as "user_advice.txt", then
// each attachment under its number, close. A watchdog reports code 100 and
// ends the session when for more than 40 ticks no command starts or ends and
// no upload moves on by 64 KiB. A failure is told once, by uploadError().
// A submission that fails after its folder was made, or is abandoned for a
// new one, is removed from the server again, over a connection of its own;
// the failure is told when that is done (or has given up).
class GLFtpObject : public QObject
{
    Q_OBJECT

public:
    explicit GLFtpObject(QObject *parent = nullptr);
    ~GLFtpObject() override;

    void setAdviceText(const QString &text) { adviceText = text; }
    // The files to send, with the sizes they were checked at; each is sent
    // with that many bytes (without sizes: as many as it holds at the start).
    void setAttachments(const QStringList &paths, const QList<qint64> &countedSizes = {});
    // Bytes made in memory (the diagnostics archive), sent after the files
    // as one more of them, numbered on, under the extension of `fileName`.
    // Nothing is written to disk. Empty bytes: none.
    void setMemoryAttachment(const QString &fileName, const QByteArray &bytes);
    QString advice() const { return adviceText; }
    QStringList pendingAttachments() const { return attachments; }

    // Starts a submission with the current text and attachments; returns at
    // once. A submission still running is abandoned. Every attachment is
    // opened first: when one fails, nothing is sent, no signal follows, and
    // the status and refusedAttachment() say which file and why.
    AttachmentFile::Status beginUpload();
    QString refusedAttachment() const { return refusedPath; }

    // Relative path of the current submission's directory on the server.
    QString submissionDirectory() const { return submissionDir; }

    // Control connections the current session has opened (one when healthy).
    int controlConnections() const;

    void setServer(const FeedbackServer &target) { server = target; }
    void setWatchdogInterval(int ms);
    void setCleanupLimit(int ms) { cleanupLimitMs = ms; }

    // Name of the attachment at 1-based position k on the server.
    static QString remoteName(int k, const QString &localPath);

signals:
    void noticeStateDisplay(QString strText);
    void dataTransferProgress(qint64 done, qint64 total);
    // The step that failed (its code) and the server's words. After a
    // failed step the watchdog still runs and tells NoProgress when it fires.
    void uploadError(const UploadFailure &failure);
    void uploadFinished();

public slots:
    void ftpCommandFinished(int id, bool error);
    void ftpCommandStarted(int id);
    void timeoutControl();

private slots:
    void noteProgress(qint64 done, qint64 total);

private:
    void failStep(UploadFailure::Step step);
    void fail(const UploadFailure &failure);
    void cleanupFinished(bool removed, const QString &reason);
    void leaveCleanerBehind(SubmissionCleaner *leftBehind);
    SubmissionCleaner *startCleaner();
    void dropSession();

    QString adviceText;
    FtpSession *ftp = nullptr;
    QString submissionDir;
    QStringList attachments;
    QList<qint64> attachmentSizes;
    QString memoryName;
    QByteArray memoryBytes;
    // Opened before the first byte goes out, sent front first.
    std::vector<std::unique_ptr<AttachmentFile>> openedFiles;
    std::unique_ptr<AttachmentFile> currentFile;
    QString refusedPath;
    QTimer *watchdog = nullptr;
    int idleTicks = 0;
    qint64 progressMark = 0;          ///< bytes of the current put when idleTicks was last reset
    quint8 fileCounter = 0;
    FeedbackServer server;
    FeedbackServer submissionServer;  ///< the server of the current submission
    // What the current submission has stored: its folder once made, and
    // every file whose store has started (complete or not).
    bool folderMade = false;
    QStringList filesStarted;
    SubmissionCleaner *cleaner = nullptr;   ///< removing before a failure is told
    UploadFailure pendingFailure;
    int cleanupLimitMs = 0;
};

#endif
