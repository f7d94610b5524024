#ifndef FTPSESSION_H
#define FTPSESSION_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QIODevice;
class QSocketNotifier;
class QTimer;

// An FTP client with a queue of asynchronous commands, driven by libcurl's
// multi interface on the Qt event loop. One control connection serves every
// command of the session. Commands run one after the other; each announces
// commandStarted() and commandFinished(). After a failed command the ones
// still queued are dropped without signals.
class FtpSession : public QObject
{
    Q_OBJECT

public:
    enum Command { None, ConnectToHost, Login, Close, Mkdir, Put, Remove, Rmdir };
    enum TransferType { Binary, Ascii };

    explicit FtpSession(QObject *parent = nullptr);
    ~FtpSession() override;

    int connectToHost(const QString &host, quint16 port = 21);
    int login(const QString &user, const QString &password);
    int mkdir(const QString &dir);
    int remove(const QString &file);
    int rmdir(const QString &dir);
    int put(const QByteArray &data, const QString &file, TransferType type = Binary);
    // Sends `length` bytes of the device (-1: what it holds when the put
    // starts), never more, even when the device grows meanwhile.
    int put(QIODevice *device, const QString &file, TransferType type = Binary, qint64 length = -1);
    int close();

    // Drops the current and every queued command at once, without signals.
    void abort();

    int currentId() const;
    Command currentCommand() const;
    // Why the last command failed: the server's reply line, or libcurl's
    // text when the server said nothing. Which step failed is the caller's
    // to tell.
    QString errorReason() const { return lastReason; }

    // Control connections opened so far; the whole session needs one.
    int connectionCount() const { return connections; }

signals:
    void commandStarted(int id);
    void commandFinished(int id, bool error);
    void dataTransferProgress(qint64 done, qint64 total);

private:
    struct Request {
        int id = 0;
        Command command = None;
        QString path;                 // host, user, directory or remote file
        QString secret;               // password
        quint16 port = 0;
        QByteArray data;
        QIODevice *device = nullptr;
        qint64 length = -1;
        TransferType type = Binary;
    };

    enum class Phase { Idle, Connecting, LoggingIn, Working };

    int enqueue(Request request);
    void scheduleNext();
    void startNext();
    void startTransfer(const Request &request);
    void finishCurrent(bool error);
    void transferDone(int curlCode);
    void afterSocketAction();
    void kickStalled();
    void driveSocket(qintptr socket, int action);
    void teardown();
    QByteArray remoteUrl(const QString &path) const;

    friend struct CurlGlue;            // libcurl's callbacks

    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    void *multi = nullptr;            // CURLM
    void *easy = nullptr;             // CURL, reused so the control connection is kept
    void *quote = nullptr;            // curl_slist of the current transfer
    QTimer *curlTimer = nullptr;
    QTimer *stallTimer = nullptr;
    QHash<qintptr, Watch> watches;
    QSet<qintptr> openSockets;        // every socket curl holds, so teardown can cut them

    QList<Request> queue;             // front is the current command while running
    Phase phase = Phase::Idle;
    bool running = false;
    bool startScheduled = false;
    bool transferActive = false;
    bool greeted = false;             // the server's greeting came and curl sent USER
    int nextId = 1;
    int aborts = 0;
    int connections = 0;
    bool trace = false;               // QOR_FTP_TRACE: the control dialogue on the debug output

    QString host;
    quint16 port = 21;
    QString user;
    QString password;

    QByteArray uploadData;
    qint64 uploadOffset = 0;
    QPointer<QIODevice> uploadDevice;
    qint64 uploadTotal = 0;
    qint64 uploadRead = 0;            // bytes taken from uploadDevice
    qint64 uploadDone = 0;
    qint64 reportedDone = -1;
    QElapsedTimer curlCall;           // runs while a call into libcurl does
    bool heldTooLong = false;         // that call was cut off

    QByteArray lastReply;             // the server's last reply line
    char errorBuffer[256] = {};
    QString lastReason;
};

#endif
