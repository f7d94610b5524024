#ifndef FTPTESTSERVER_H
#define FTPTESTSERVER_H

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A pyftpdlib server on 127.0.0.1 and a free port, serving a fresh temporary
// folder, for the lifetime of the object.
class FtpTestServer
{
public:
    enum Mode {
        Normal,       // root holds "UserFeedback/VARORA/"
        NoBaseDir,    // root is empty
        Silent,       // accepts connections and never answers
        NoStore       // as Normal, but every file store is refused
    };

    static constexpr const char *user() { return "qortester1"; }
    static constexpr const char *password() { return "s3cret-Pass!"; }

    explicit FtpTestServer(Mode mode = Normal);
    ~FtpTestServer();

    bool isRunning() const { return port != 0; }
    quint16 serverPort() const { return port; }
    QString root() const { return dir.path(); }
    QString feedbackDir() const { return dir.filePath(QStringLiteral("UserFeedback/VARORA")); }

private:
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
};

#endif
