#ifndef DIAGNOSTICSCHANNEL_H
#define DIAGNOSTICSCHANNEL_H

#include "diagnosticschannelwire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class DiagnosticsBundle;
class QLocalServer;
class QLocalSocket;
class QTimer;

// overlaydesk's end of the local channel on which voxbox asks for the
// diagnostics archive (DiagnosticsChannelWire): it answers each asker of
// this user with an archive made when asked, in memory, nothing on disk.
//
// One asker at a time: up to MaxWaiting more wait their turn, any beyond
// that are told the channel is busy. An asker that has not asked
// RequestTimeoutMs after it came, or does not take the answer within
// AnswerTimeoutMs, is dropped. The archive is made on this
// object's thread when the request comes.
class DiagnosticsChannel : public QObject
{
    Q_OBJECT

public:
    struct Archive
    {
        QString fileName;  ///< "overlaydesk-diagnostics-2024-05-01-1032.tar.gz"
        QByteArray bytes;  ///< at most DiagnosticsChannelWire::MaxArchiveBytes
        QString failure;   ///< why there is none, for the asker's user; empty when there is one
    };
    using Producer = std::function<Archive()>;

    static constexpr int MaxWaiting = 4;
    static constexpr int RequestTimeoutMs = 2000;
    static constexpr int AnswerTimeoutMs = 10000;

    explicit DiagnosticsChannel(Producer producer, QObject *parent = nullptr);
    // Answers with every part of the bundle (collected when asked) as a .tar.gz.
    explicit DiagnosticsChannel(const DiagnosticsBundle &bundle, QObject *parent = nullptr);
    ~DiagnosticsChannel() override;

    // Starts answering on `name`. A socket left by a program that ended
    // without closing it is taken over; one that still answers is not.
    // False with errorString() when the channel cannot be opened.
    bool listen(const QString &name = DiagnosticsChannelWire::serverName());
    void close();
    bool isListening() const;
    QString serverName() const;
    QString errorString() const { return error; }

    // Answers sent whole since listen().
    int archivesSent() const { return sent; }

private:
    static constexpr int ProbeTimeoutMs = 200;

    void acceptConnections();
    void serveNext();
    void readRequest();
    void answer();
    void drop();

    Producer produce;
    QLocalServer *server = nullptr;
    QLocalSocket *asker = nullptr;   ///< the one being served
    struct Waiting
    {
        QLocalSocket *socket;
        QElapsedTimer since;
    };
    QList<Waiting> waiting;          ///< for their turn, oldest first
    QTimer *deadline = nullptr;
    QByteArray request;
    bool answered = false;
    int sent = 0;
    QString error;
};

#endif
