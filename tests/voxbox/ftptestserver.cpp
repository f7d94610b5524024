#include "ftptestserver.h"

#include <QDir>
#include <QDirIterator>

namespace {

// What ftpserver.py is told for each mode; Normal and NoBaseDir differ only in the folder.
QStringList optionsFor(FtpTestServer::Mode mode)
{
    using S = FtpTestServer;
    static const struct { S::Mode mode; const char *options; } table[] = {
        {S::Silent, "--silent"},
        {S::NoStore, "--no-store"},
        {S::Slow, "--read-rate=524288"},
        {S::Trickling, "--read-rate=1024"},
        {S::Stalling, "--read-rate=0"},
        {S::HostileLogin, "--hostile-login"},
        {S::NoFinalReply, "--no-final-reply"},
        {S::RefusesAttachments, "--refuse-attachments"},
        {S::RefusesAttachmentsKeepsFiles, "--refuse-attachments --no-delete"},
        {S::RefusesAttachmentsThenMute, "--refuse-attachments --mute-later"},
    };
    for (const auto &row : table) {
        if (row.mode == mode)
            return QString::fromLatin1(row.options).split(QLatin1Char(' '));
    }
    return {};
}

} // namespace

FtpTestServer::FtpTestServer(Mode mode)
    : process(QStringLiteral("/usr/bin/python3"),
              QStringList{QStringLiteral(FTP_SERVER_SCRIPT), dir.path(), QString::fromLatin1(user()),
                          QString::fromLatin1(password())}
                  + optionsFor(mode))
{
    if (mode != NoBaseDir && mode != Silent)
        QDir(dir.path()).mkpath(QStringLiteral("UserFeedback/VARORA"));
    process.awaitLine("PORT ");
    if (process.start())
        port = process.port();
    else
        qWarning("%s", qPrintable(process.errorString()));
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

// The server leaves on its own when its input closes, which HelperProcess does first.
FtpTestServer::~FtpTestServer() = default;
