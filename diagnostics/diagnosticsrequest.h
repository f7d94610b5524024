#ifndef DIAGNOSTICSREQUEST_H
#define DIAGNOSTICSREQUEST_H

#include "diagnosticschannelwire.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalSocket;
class QTimer;

// Asks a running overlaydesk for its diagnostics archive over the local
// channel (DiagnosticsChannelWire) and receives it, in memory. One request at
// a time, bounded in every way a peer could stretch it: the answer must come
// whole within the time-out, announce at most MaxArchiveBytes before any of
// the archive is read, and bring exactly what it announced; Qt buffers no
// more than a slice of it at a time.
class DiagnosticsRequest : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        None,
        NoServer,   ///< nothing answers on the channel: overlaydesk is not running
        NotOurs,    ///< the channel belongs to another user
        TimedOut,   ///< no whole answer within the time-out
        TooLarge,   ///< an archive over MaxArchiveBytes was announced
        Garbage,    ///< the answer is not one, or brings other bytes than it announced
        Refused,    ///< overlaydesk made no archive; `detail` says why in its words
        Broken,     ///< the connection ended before the answer was whole
    };

    struct Result
    {
        Failure failure = Failure::None;
        QString detail;      ///< overlaydesk's reason, or the system's; may be empty
        QString fileName;    ///< of the archive, plain, .tar.gz or .zip
        QByteArray archive;
        bool ok() const { return failure == Failure::None; }
    };

    static constexpr int DefaultTimeoutMs = 5000;

    explicit DiagnosticsRequest(QObject *parent = nullptr);
    ~DiagnosticsRequest() override;

    void setServerName(const QString &name) { server = name; }
    void setTimeout(int ms) { timeoutMs = ms; }

    // Asks; finished() follows once, never before this returns, at the latest
    // after the time-out. False, and nothing asked, while a request is still running.
    bool start();
    // Ends a running request; no finished() follows.
    void cancel();
    bool isRunning() const { return socket != nullptr; }

signals:
    void finished(const DiagnosticsRequest::Result &result);

private:
    void onConnected();
    void onError();
    void onDisconnected();
    void take();
    void finish(Failure failure, const QString &detail = QString());

    static constexpr qint64 SliceBytes = 64 * 1024;

    QString server;
    int timeoutMs = DefaultTimeoutMs;
    QLocalSocket *socket = nullptr;
    QTimer *deadline = nullptr;
    bool connected = false;
    QByteArray headerBytes;
    DiagnosticsChannelWire::Header header;
    QByteArray body;
};

#endif
