#ifndef FTPTESTSERVER_H
#define FTPTESTSERVER_H

#include "feedbackserver.h"
#include "helperprocess.h"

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
        NoStore,      // as Normal, but every file store is refused
        Slow,         // uploads are read in bursts, about 512 KiB/s, with a small window
        Trickling,    // uploads are read at about 1 KiB/s
        Stalling,     // uploads stop being read after their first 64 KiB
        HostileLogin, // every login refused with a long line of markup
        NoFinalReply, // files are stored, but their store is never confirmed
        RefusesAttachments,           // stores "user_advice.txt", refuses every other file
        RefusesAttachmentsKeepsFiles, // as RefusesAttachments, and refuses to delete
        RefusesAttachmentsThenMute    // as RefusesAttachments; a second connection is never answered
    };

    static constexpr const char *user() { return "qortester1"; }
    static constexpr const char *password() { return "s3cret-Pass!"; }

    explicit FtpTestServer(Mode mode = Normal);
    ~FtpTestServer();

    bool isRunning() const { return port != 0; }
    quint16 serverPort() const { return port; }
    QString root() const { return dir.path(); }
    QString feedbackDir() const { return dir.filePath(QStringLiteral("UserFeedback/VARORA")); }

    // This server with its account; another password makes the login fail.
    FeedbackServer account(const QString &secret = QString::fromLatin1(password())) const;

    // What the server has seen so far, one line per event ("CONNECT",
    // "RECEIVED <path> <size>", "INCOMPLETE <path> <size>", "DISCONNECT");
    // needs the event loop.
    QStringList events();

    // Everything under the feedback folder (or, without one, under the root):
    // empty when no submission, whole or partial, is stored.
    QStringList storedEntries() const;

private:
    QTemporaryDir dir;
    HelperProcess process;  ///< after dir, which it serves
    quint16 port = 0;
    QByteArray pendingOutput;
    QStringList seen;
};

#endif
