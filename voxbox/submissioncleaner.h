#ifndef SUBMISSIONCLEANER_H
#define SUBMISSIONCLEANER_H

#include "feedbackserver.h"

#include <QObject>
#include <QString>
#include <QStringList>

class FtpSession;
class QTimer;

// Removes what a failed or abandoned submission left on the feedback server:
// its files, then its folder, over a connection of its own. Best effort and
// bounded in time: finished() comes once, at the latest when the time limit
// runs out.
class SubmissionCleaner : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultLimitMs = 10000;

    explicit SubmissionCleaner(QObject *parent = nullptr);
    ~SubmissionCleaner() override;

    // `folder` as it was made (relative to the account's root), `files` as
    // they were stored (absolute paths); a file that never arrived does no harm.
    void start(const FeedbackServer &server, const QString &folder, const QStringList &files,
               int limitMs = kDefaultLimitMs);

signals:
    // `removed` when the folder is gone; otherwise `reason` says why it stays.
    void finished(bool removed, const QString &reason);

private:
    void next();
    void stepFinished(bool error);
    void finish(bool removed, const QString &reason);

    FtpSession *ftp = nullptr;
    QTimer *limit = nullptr;
    QString folder;
    QStringList files;     ///< still to remove, front first
    bool done = false;
};

#endif
