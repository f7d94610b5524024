#include "feedbackserver.h"

#include <QDebug>
#include <QUrl>

FeedbackServer FeedbackServer::compiledIn()
{
    FeedbackServer server;
    server.host = QStringLiteral("feedback.qor-osd.com");
    server.port = 21;
    server.user = QStringLiteral("qorvoxbox1");
    server.password = QStringLiteral("Vb7qR2xK9mTz");
    return server;
}

FeedbackServer FeedbackServer::fromUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    FeedbackServer server;
    if (!url.isValid() || url.scheme() != QLatin1String("ftp") || url.host().isEmpty())
        return server;
    server.host = url.host();
    server.port = quint16(url.port(21));
    server.user = url.userName();
    server.password = url.password();
    return server;
}

FeedbackServer FeedbackServer::fromEnvironment()
{
    const QString url = qEnvironmentVariable("QOR_FEEDBACK_URL");
    if (url.isEmpty())
        return compiledIn();
    const FeedbackServer server = fromUrl(url);
    if (server.host.isEmpty()) {
        qWarning() << "QOR_FEEDBACK_URL is not an ftp:// URL, using the built-in server";
        return compiledIn();
    }
    return server;
}
