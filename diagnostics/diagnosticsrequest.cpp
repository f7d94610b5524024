/*
 * Runs one request over a QLocalSocket. start() resets the state and connects from the event loop,
 * onConnected() checks the peer and sends the request, and take() reads the header and then the
 * body. finish() builds the result, tears the socket down and emits finished(). A non-null socket
 * marks a running request.
 */
#include "diagnosticsrequest.h"

#include "diagnosticspeer.h"

#include <QLocalSocket>
#include <QTimer>

namespace Wire = DiagnosticsChannelWire;
using Status = Wire::Header::Status;

DiagnosticsRequest::DiagnosticsRequest(QObject *parent)
    : QObject(parent)
    , server(Wire::serverName())
    , deadline(new QTimer(this))
{
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] { finish(Failure::TimedOut); });
}

DiagnosticsRequest::~DiagnosticsRequest()
{
    cancel();
}

bool DiagnosticsRequest::start()
{
    if (socket)
        return false;
    connected = false;
    headerBytes.clear();
    header = Wire::Header();
    body.clear();
    socket = new QLocalSocket(this);
    // What the system hands over is taken a slice at a time, never all at once.
    socket->setReadBufferSize(SliceBytes);
    connect(socket, &QLocalSocket::connected, this, &DiagnosticsRequest::onConnected);
    connect(socket, &QLocalSocket::errorOccurred, this, &DiagnosticsRequest::onError);
    connect(socket, &QLocalSocket::readyRead, this, &DiagnosticsRequest::take);
    connect(socket, &QLocalSocket::disconnected, this, &DiagnosticsRequest::onDisconnected);
    // One timer covers the whole request, from start() to the last byte.
    deadline->start(timeoutMs);
    // From the event loop: a channel that is not there fails at once, and
    // the answer still comes after start() has returned, as any other.
    QMetaObject::invokeMethod(socket, [this, asking = socket] {
        // A request cancelled or finished before this runs leaves socket null or set to another
        // socket, so this stale call does nothing.
        if (socket == asking)
            socket->connectToServer(server);
    }, Qt::QueuedConnection);
    return true;
}

void DiagnosticsRequest::cancel()
{
    deadline->stop();
    if (!socket)
        return;
    QLocalSocket *gone = socket;
    socket = nullptr;
    // Signals are cut before abort(), so aborting cannot call back into finish(). The socket is
    // deleted later because this may run inside one of its own signals.
    gone->disconnect(this);
    gone->abort();
    gone->deleteLater();
    body.clear();
}

void DiagnosticsRequest::onConnected()
{
    // The peer is checked before anything is written, so no request reaches a socket of another
    // user.
    if (!DiagnosticsPeer::isSameUser(*socket)) {
        finish(Failure::NotOurs);
        return;
    }
    connected = true;
    socket->write(Wire::Request);
}

void DiagnosticsRequest::onError()
{
    if (!socket)
        return;
    if (!connected) {
        const QLocalSocket::LocalSocketError error = socket->error();
        // Nothing listening, or a refused connection, is reported as no server; other errors keep
        // the system's text.
        if (error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError)
            finish(Failure::NoServer);
        else
            finish(Failure::Broken, socket->errorString());
        return;
    }
    // The peer closing after its answer is no failure: what it sent is read first.
    if (socket->error() == QLocalSocket::PeerClosedError)
        return;
    // take() may complete the answer and finish with success, which leaves socket null, so Broken
    // is reported only when that did not happen.
    take();
    if (socket)
        finish(Failure::Broken, socket->errorString());
}

void DiagnosticsRequest::onDisconnected()
{
    take();
    if (socket)
        finish(Failure::Broken);
}

void DiagnosticsRequest::take()
{
    while (socket && socket->bytesAvailable() > 0) {
        if (header.status == Status::Incomplete) {
            // Header bytes never pass MaxHeaderBytes, so readHeader sees at most 256 and returns
            // Garbage when no line end has come by then.
            headerBytes += socket->read(Wire::MaxHeaderBytes - headerBytes.size());
            header = Wire::readHeader(headerBytes);
            switch (header.status) {
            case Status::Incomplete:
                continue;
            case Status::Garbage:
                finish(Failure::Garbage);
                return;
            case Status::TooLarge:
                finish(Failure::TooLarge);
                return;
            case Status::Refused:
                // A refusal ends the answer, so any bytes after its line that were already read
                // make it garbage.
                if (headerBytes.size() > header.length)
                    finish(Failure::Garbage);
                else
                    finish(Failure::Refused, header.message);
                return;
            case Status::Archive:
                body.reserve(header.bytes);
                body += headerBytes.mid(header.length);
                break;
            }
        } else {
            // One byte past what was announced is enough to tell.
            body += socket->read(header.bytes + 1 - body.size());
        }
        // With 1000 bytes announced, a 1001st byte means the peer sent more than it said.
        if (body.size() > header.bytes) {
            finish(Failure::Garbage);
            return;
        }
        if (body.size() == header.bytes) {
            finish(Failure::None);
            return;
        }
    }
}

void DiagnosticsRequest::finish(Failure failure, const QString &detail)
{
    Result result;
    result.failure = failure;
    result.detail = detail;
    if (failure == Failure::None) {
        result.fileName = header.fileName;
        result.archive = std::move(body);
    }
    // cancel() runs before the signal, so isRunning() is false in the slot and start() may be
    // called from there.
    cancel();
    emit finished(result);
}
