#ifndef FEEDBACKSERVER_H
#define FEEDBACKSERVER_H

#include <QString>

// Where feedback goes: the compiled-in server and account, unless the
// environment variable QOR_FEEDBACK_URL names another one as
// ftp://user:password@host:port (port 21 when left out).
struct FeedbackServer
{
    QString host;
    quint16 port = 21;
    QString user;
    QString password;

    static FeedbackServer compiledIn();
    static FeedbackServer fromEnvironment();
    // Empty host when the URL is not a usable ftp:// URL.
    static FeedbackServer fromUrl(const QString &url);
};

#endif
