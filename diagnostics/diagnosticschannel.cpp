#include "diagnosticschannel.h"

#include "diagnosticsarchive.h"
#include "diagnosticsbundle.h"
#include "diagnosticspeer.h"

#include <QDateTime>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace Wire = DiagnosticsChannelWire;

DiagnosticsChannel::DiagnosticsChannel(Producer producer, QObject *parent)
    : QObject(parent)
    , produce(std::move(producer))
    , server(new QLocalServer(this))
    , deadline(new QTimer(this))
{
    // Only this user may connect, where the system can say so.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, &DiagnosticsChannel::drop);
    connect(server, &QLocalServer::newConnection, this, &DiagnosticsChannel::acceptConnections);
}

DiagnosticsChannel::DiagnosticsChannel(const DiagnosticsBundle &bundle, QObject *parent)
    : DiagnosticsChannel([bundle] {
        const QDateTime now = QDateTime::currentDateTime();
        Archive archive;
        const DiagnosticsArchive::Result made = DiagnosticsArchive::writeToBytes(
            &archive.bytes, DiagnosticsArchive::Format::TarGz, bundle.collect(), now);
        if (made.ok())
            archive.fileName = DiagnosticsArchive::defaultFileName(now);
        else
            archive.failure = made.message;
        return archive;
    }, parent)
{
}

DiagnosticsChannel::~DiagnosticsChannel() = default;

bool DiagnosticsChannel::listen(const QString &name)
{
    close();
    // Listening with access rights puts the socket in place by renaming, over
    // whatever has the name: ask first whether someone answers there.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(ProbeTimeoutMs)) {
        error = tr("Another program already answers on %1.").arg(name);
        return false;
    }
    if (server->listen(name))
        return true;
    // A socket left by a program that ended without removing it.
    if (server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        if (server->listen(name))
            return true;
    }
    error = server->errorString();
    return false;
}

void DiagnosticsChannel::close()
{
    for (const Waiting &w : std::as_const(waiting)) {
        w.socket->disconnect(this);
        w.socket->abort();
        w.socket->deleteLater();
    }
    waiting.clear();
    drop();
    server->close();
    sent = 0;
}

bool DiagnosticsChannel::isListening() const
{
    return server->isListening();
}

QString DiagnosticsChannel::serverName() const
{
    return server->fullServerName();
}

void DiagnosticsChannel::acceptConnections()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        if (!DiagnosticsPeer::isSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
        } else if (waiting.size() >= MaxWaiting) {
            socket->write(Wire::refusalHeader(tr("overlaydesk is answering other requests; try again.")));
            socket->disconnectFromServer();
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Gone whatever it does, with the server at the latest.
            QTimer::singleShot(RequestTimeoutMs, socket, &QObject::deleteLater);
        } else {
            Waiting arrived{socket, {}};
            arrived.since.start();
            waiting.append(arrived);
            // One that gives up while it waits leaves the queue.
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                if (waiting.removeIf([socket](const Waiting &w) { return w.socket == socket; }) > 0)
                    socket->deleteLater();
            });
        }
    }
    serveNext();
}

void DiagnosticsChannel::serveNext()
{
    if (asker || waiting.isEmpty())
        return;
    const Waiting next = waiting.takeFirst();
    asker = next.socket;
    asker->disconnect(this);
    asker->setReadBufferSize(Wire::MaxHeaderBytes);
    request.clear();
    answered = false;
    connect(asker, &QLocalSocket::readyRead, this, &DiagnosticsChannel::readRequest);
    connect(asker, &QLocalSocket::disconnected, this, &DiagnosticsChannel::drop);
    // Its time to ask counts from its arrival: waiting silent in the queue buys none.
    deadline->start(int(qMax<qint64>(0, RequestTimeoutMs - next.since.elapsed())));
    readRequest();
}

void DiagnosticsChannel::readRequest()
{
    if (!asker || answered)
        return;
    const qsizetype wanted = qsizetype(sizeof Wire::Request) - 1;
    request += asker->read(wanted - request.size());
    if (!QByteArrayView(Wire::Request).startsWith(request)) {
        drop();  // not one of ours: no answer at all
        return;
    }
    if (request.size() == wanted)
        answer();
}

void DiagnosticsChannel::answer()
{
    answered = true;
    Archive archive = produce ? produce() : Archive{};
    if (!asker)
        return;  // gone while the archive was made
    QByteArray header;
    if (!archive.failure.isEmpty())
        header = Wire::refusalHeader(archive.failure);
    else if (archive.bytes.isEmpty() || !Wire::isArchiveFileName(archive.fileName))
        header = Wire::refusalHeader(tr("overlaydesk made no archive."));
    else if (archive.bytes.size() > Wire::MaxArchiveBytes)
        header = Wire::refusalHeader(tr("The archive is larger than %1 bytes.").arg(Wire::MaxArchiveBytes));
    else
        header = Wire::archiveHeader(archive.bytes.size(), archive.fileName);
    const bool carriesArchive = header.startsWith("QORDIAG 1 OK");
    connect(asker, &QLocalSocket::bytesWritten, this, [this, carriesArchive] {
        if (asker && asker->bytesToWrite() == 0) {
            if (carriesArchive)
                ++sent;
            drop();
        }
    });
    deadline->start(AnswerTimeoutMs);
    asker->write(header);
    if (carriesArchive)
        asker->write(archive.bytes);
}

// Ends the current asker's turn, whatever state it is in.
void DiagnosticsChannel::drop()
{
    deadline->stop();
    if (!asker)
        return;
    QLocalSocket *socket = asker;
    asker = nullptr;
    socket->disconnect(this);
    if (socket->bytesToWrite() == 0 && socket->state() == QLocalSocket::ConnectedState)
        socket->disconnectFromServer();
    else
        socket->abort();
    socket->deleteLater();
    // Queued, so that a drop inside the asker's own signal returns first.
    QMetaObject::invokeMethod(this, &DiagnosticsChannel::serveNext, Qt::QueuedConnection);
}
