#include "ftptestserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>

FtpTestServer::FtpTestServer(Mode mode)
{
    if (mode != NoBaseDir && mode != Silent)
        QDir(dir.path()).mkpath(QStringLiteral("UserFeedback/VARORA"));
    QStringList args{QStringLiteral(FTP_SERVER_SCRIPT), dir.path(), QString::fromLatin1(user()),
                     QString::fromLatin1(password())};
    if (mode == Silent)
        args << QStringLiteral("--silent");
    if (mode == NoStore)
        args << QStringLiteral("--no-store");
    if (mode == Slow)
        args << QStringLiteral("--read-rate=524288");
    if (mode == Trickling)
        args << QStringLiteral("--read-rate=1024");
    if (mode == Stalling)
        args << QStringLiteral("--read-rate=0");
    if (mode == HostileLogin)
        args << QStringLiteral("--hostile-login");
    if (mode == NoFinalReply)
        args << QStringLiteral("--no-final-reply");
    if (mode == RefusesAttachments || mode == RefusesAttachmentsKeepsFiles || mode == RefusesAttachmentsThenMute)
        args << QStringLiteral("--refuse-attachments");
    if (mode == RefusesAttachmentsKeepsFiles)
        args << QStringLiteral("--no-delete");
    if (mode == RefusesAttachmentsThenMute)
        args << QStringLiteral("--mute-later");
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("/usr/bin/python3"), args);
    const QDeadlineTimer deadline(30000);
    QByteArray line;
    while (!deadline.hasExpired() && !line.endsWith('\n')) {
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        line += process.readLine();
    }
    if (line.startsWith("PORT "))
        port = quint16(line.mid(5).trimmed().toUInt());
}

FeedbackServer FtpTestServer::account(const QString &secret) const
{
    FeedbackServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = port;
    server.user = QString::fromLatin1(user());
    server.password = secret;
    return server;
}

QStringList FtpTestServer::events()
{
    pendingOutput += process.readAllStandardOutput();
    for (int end = pendingOutput.indexOf('\n'); end >= 0; end = pendingOutput.indexOf('\n')) {
        seen << QString::fromUtf8(pendingOutput.left(end));
        pendingOutput.remove(0, end + 1);
    }
    return seen;
}

QStringList FtpTestServer::storedEntries() const
{
    const QString base = QDir(feedbackDir()).exists() ? feedbackDir() : root();
    QStringList entries;
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(base).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

FtpTestServer::~FtpTestServer()
{
    // Closing stdin makes the server leave on its own.
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
