#include "ftptestserver.h"

#include <QDeadlineTimer>
#include <QDir>

FtpTestServer::FtpTestServer(Mode mode)
{
    if (mode == Normal || mode == NoStore)
        QDir(dir.path()).mkpath(QStringLiteral("UserFeedback/VARORA"));
    QStringList args{QStringLiteral(FTP_SERVER_SCRIPT), dir.path(), QString::fromLatin1(user()),
                     QString::fromLatin1(password())};
    if (mode == Silent)
        args << QStringLiteral("--silent");
    if (mode == NoStore)
        args << QStringLiteral("--no-store");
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

FtpTestServer::~FtpTestServer()
{
    // Closing stdin makes the server leave on its own.
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
