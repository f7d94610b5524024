/*
 * Removes a submission's files, one at a time, and then its folder over a new FTP session. Each
 * step starts when the session's commandFinished signal reports the previous one. start() queues
 * the connect and login and arms a single-shot time limit. finish() reports only once, whether the
 * folder went, an error came or time ran out, and drops the session.
 */
#include "submissioncleaner.h"

#include "ftpsession.h"

#include <QTimer>

SubmissionCleaner::SubmissionCleaner(QObject *parent)
    : QObject(parent)
    , limit(new QTimer(this))
{
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, this,
            [this] { finish(false, QStringLiteral("No answer from the server in time")); });
}

SubmissionCleaner::~SubmissionCleaner()
{
    // ftp is null once finish() has passed it to deleteLater, so this deletes only a session still
    // in use.
    delete ftp;
}

void SubmissionCleaner::start(const FeedbackServer &server, const QString &folderMade,
                              const QStringList &filesStored, int limitMs)
{
    folder = folderMade;
    files = filesStored;
    limit->start(limitMs);
    ftp = new FtpSession(this);
    // The command id is ignored; currentCommand() tells which step ended.
    connect(ftp, &FtpSession::commandFinished, this, [this](int, bool error) { stepFinished(error); });
    ftp->connectToHost(server.host, server.port);
    ftp->login(server.user, server.password);
}

void SubmissionCleaner::stepFinished(bool error)
{
    switch (ftp->currentCommand()) {
    case FtpSession::ConnectToHost:
    case FtpSession::Login:
        if (error)
            finish(false, ftp->errorReason());
        else if (ftp->currentCommand() == FtpSession::Login)
            QTimer::singleShot(0, this, &SubmissionCleaner::next);
        break;
    case FtpSession::Remove:
        // A file that never arrived cannot be removed; the folder's removal
        // tells whether anything stays.
        QTimer::singleShot(0, this, &SubmissionCleaner::next);
        break;
    case FtpSession::Rmdir:
        if (error)
            finish(false, ftp->errorReason());
        else
            finish(true, QString());
        break;
    default:
        break;
    }
}

void SubmissionCleaner::next()
{
    // Ignores a step that was queued before finish() ran.
    if (done || !ftp)
        return;
    if (!files.isEmpty())
        ftp->remove(files.takeFirst());
    else
        ftp->rmdir(folder);
}

void SubmissionCleaner::finish(bool removed, const QString &reason)
{
    if (done)
        return;
    done = true;
    limit->stop();
    if (ftp) {
        // Said goodbye to or not, the connection goes now: nothing more is
        // wanted from this server.
        ftp->disconnect(this);
        ftp->abort();
        ftp->deleteLater();
        ftp = nullptr;
    }
    emit finished(removed, reason);
}
