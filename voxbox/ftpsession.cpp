#include "ftpsession.h"

#include <QDebug>
#include <QIODevice>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

void initCurlOnce()
{
    static const bool done = (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    Q_UNUSED(done);
}

// Bounds for a server that stops answering; they lie well beyond the engine's
// own watchdog so that it is the one to notice first.
constexpr long kConnectTimeoutS = 60;
constexpr long kResponseTimeoutS = 60;

// How long a transfer may sit without socket events before curl gets a full
// pass over its state; see FtpSession::kickStalled().
constexpr int kStallKickMs = 20;
constexpr int kStalledRetryMs = 1;

// A server's reply line is kept for error texts up to this many bytes.
constexpr size_t kReplyBytesKept = 512;

// When a put has handed its last byte over, libcurl waits for the server's
// verdict inside the call, without returning to the event loop (it calls the
// progress function once a second meanwhile). The wait is cut off after this
// long and the put fails: a server that never answers must not freeze the
// window for libcurl's own minute.
constexpr qint64 kLongestCurlCallMs = 8000;

// Send buffer asked for on each connection (the system doubles it): the less
// is still queued when the last byte is handed over, the shorter that wait.
// 128 KiB drain in time down to a 256 kbit/s link; an upload is capped at
// about 640 KB/s over 200 ms round trips, ample for a report of 5 MiB.
constexpr int kSendBufferBytes = 64 * 1024;

} // namespace

struct CurlGlue
{
    static int onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
    {
        auto *session = static_cast<FtpSession *>(self);
        if (session->trace)
            qDebug() << "ftp socket" << socket << what;
        FtpSession::Watch &watch = session->watches[socket];
        if (what == CURL_POLL_REMOVE) {
            // curl may remove a socket from inside that notifier's own signal.
            for (QSocketNotifier *n : {watch.read, watch.write}) {
                if (n) {
                    n->setEnabled(false);
                    n->deleteLater();
                }
            }
            session->watches.remove(socket);
            return 0;
        }
        const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (wantRead && !watch.read) {
            watch.read = new QSocketNotifier(socket, QSocketNotifier::Read, session);
            QObject::connect(watch.read, &QSocketNotifier::activated, session,
                             [session, socket] { session->driveSocket(socket, CURL_CSELECT_IN); });
        }
        if (wantWrite && !watch.write) {
            watch.write = new QSocketNotifier(socket, QSocketNotifier::Write, session);
            QObject::connect(watch.write, &QSocketNotifier::activated, session,
                             [session, socket] { session->driveSocket(socket, CURL_CSELECT_OUT); });
        }
        if (watch.read)
            watch.read->setEnabled(wantRead);
        if (watch.write)
            watch.write->setEnabled(wantWrite);
        return 0;
    }

    static int onTimer(CURLM *, long timeoutMs, void *self)
    {
        auto *session = static_cast<FtpSession *>(self);
        if (session->trace)
            qDebug() << "ftp timer" << timeoutMs;
        if (timeoutMs < 0)
            session->curlTimer->stop();
        else
            session->curlTimer->start(int(timeoutMs));
        return 0;
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *self)
    {
        auto *session = static_cast<FtpSession *>(self);
        const qint64 room = qint64(size * count);
        if (session->uploadDevice) {
            const qint64 got = session->uploadDevice->read(
                buffer, qMin(room, session->uploadTotal - session->uploadRead));
            if (got < 0)
                return CURL_READFUNC_ABORT;
            session->uploadRead += got;
            return size_t(got);
        }
        const qint64 left = session->uploadData.size() - session->uploadOffset;
        const qint64 n = qMin(room, left);
        std::memcpy(buffer, session->uploadData.constData() + session->uploadOffset, size_t(n));
        session->uploadOffset += n;
        return size_t(n);
    }

    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulNow)
    {
        auto *session = static_cast<FtpSession *>(self);
        session->uploadDone = ulNow;
        if (session->curlCall.isValid() && session->curlCall.hasExpired(kLongestCurlCallMs)) {
            session->heldTooLong = true;
            return 1;
        }
        return 0;
    }

    // Watches the control connection so that the steps curl runs in one
    // transfer (connect, then login) can be told apart.
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        auto *session = static_cast<FtpSession *>(self);
        if (session->trace && type <= CURLINFO_HEADER_OUT)
            qDebug().noquote() << "ftp" << type << QByteArray(data, int(size)).trimmed();
        if (type == CURLINFO_HEADER_OUT && size >= 5 && std::strncmp(data, "USER ", 5) == 0)
            session->greeted = true;
        else if (type == CURLINFO_HEADER_IN)
            session->lastReply = QByteArray(data, int(qMin<size_t>(size, kReplyBytesKept))).trimmed();
        if (type == CURLINFO_HEADER_IN && size >= 4 && std::strncmp(data, "220 ", 4) == 0)
            ++session->connections;
        return 0;
    }

    static curl_socket_t onOpenSocket(void *self, curlsocktype, struct curl_sockaddr *address)
    {
        const curl_socket_t s = ::socket(address->family, address->socktype, address->protocol);
        if (s != CURL_SOCKET_BAD) {
            ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
            static_cast<FtpSession *>(self)->openSockets.insert(s);
        }
        return s;
    }

    static int onCloseSocket(void *self, curl_socket_t socket)
    {
        static_cast<FtpSession *>(self)->openSockets.remove(socket);
        return ::close(socket);
    }
};

FtpSession::FtpSession(QObject *parent)
    : QObject(parent)
    , curlTimer(new QTimer(this))
    , stallTimer(new QTimer(this))
{
    initCurlOnce();
    trace = qEnvironmentVariableIsSet("QOR_FTP_TRACE");
    curlTimer->setSingleShot(true);
    connect(curlTimer, &QTimer::timeout, this, [this] { driveSocket(CURL_SOCKET_TIMEOUT, 0); });
    stallTimer->setSingleShot(true);
    connect(stallTimer, &QTimer::timeout, this, &FtpSession::kickStalled);

    multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlGlue::onSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CurlGlue::onTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);

    easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutS);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &CurlGlue::onRead);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlGlue::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &CurlGlue::onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &CurlGlue::onOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &CurlGlue::onCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // An abort or the window closing while the server's name is still being
    // looked up must not wait for the look-up thread (seconds on a bad DNS).
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
}

FtpSession::~FtpSession()
{
    teardown();
}

void FtpSession::teardown()
{
    if (!multi)
        return;
    if (transferActive)
        curl_multi_remove_handle(multi, easy);
    transferActive = false;
    // Closing a live connection makes curl say QUIT and wait for the answer,
    // blocking; with the sockets cut first that wait ends at once.
    for (qintptr s : std::as_const(openSockets))
        ::shutdown(int(s), SHUT_RDWR);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    curl_slist_free_all(static_cast<curl_slist *>(quote));
    easy = multi = quote = nullptr;
    for (const Watch &watch : std::as_const(watches)) {
        delete watch.read;
        delete watch.write;
    }
    watches.clear();
    curlTimer->stop();
}

int FtpSession::connectToHost(const QString &hostName, quint16 hostPort)
{
    Request r;
    r.command = ConnectToHost;
    r.path = hostName;
    r.port = hostPort;
    return enqueue(r);
}

int FtpSession::login(const QString &userName, const QString &secret)
{
    Request r;
    r.command = Login;
    r.path = userName;
    r.secret = secret;
    return enqueue(r);
}

int FtpSession::mkdir(const QString &dir)
{
    Request r;
    r.command = Mkdir;
    r.path = dir;
    return enqueue(r);
}

int FtpSession::remove(const QString &file)
{
    Request r;
    r.command = Remove;
    r.path = file;
    return enqueue(r);
}

int FtpSession::rmdir(const QString &dir)
{
    Request r;
    r.command = Rmdir;
    r.path = dir;
    return enqueue(r);
}

int FtpSession::put(const QByteArray &data, const QString &file, TransferType type)
{
    Request r;
    r.command = Put;
    r.path = file;
    r.data = data;
    r.type = type;
    return enqueue(r);
}

int FtpSession::put(QIODevice *device, const QString &file, TransferType type, qint64 length)
{
    Request r;
    r.command = Put;
    r.path = file;
    r.device = device;
    r.length = length;
    r.type = type;
    return enqueue(r);
}

int FtpSession::close()
{
    Request r;
    r.command = Close;
    return enqueue(r);
}

void FtpSession::abort()
{
    ++aborts;
    queue.clear();
    if (transferActive) {
        // Removed mid-transfer, curl drops the connection without a goodbye.
        curl_multi_remove_handle(multi, easy);
        transferActive = false;
    }
    running = false;
    phase = Phase::Idle;
    uploadDevice = nullptr;
}

int FtpSession::currentId() const
{
    return running && !queue.isEmpty() ? queue.front().id : 0;
}

FtpSession::Command FtpSession::currentCommand() const
{
    return running && !queue.isEmpty() ? queue.front().command : None;
}

int FtpSession::enqueue(Request request)
{
    request.id = nextId++;
    queue.append(request);
    scheduleNext();
    return request.id;
}

void FtpSession::scheduleNext()
{
    if (running || startScheduled || transferActive || queue.isEmpty() || !multi)
        return;
    startScheduled = true;
    // Like every command signal, the start is announced from the event loop,
    // never from inside the call that queued it.
    QTimer::singleShot(0, this, [this] {
        startScheduled = false;
        startNext();
    });
}

void FtpSession::startNext()
{
    if (running || queue.isEmpty())
        return;
    running = true;
    const Request request = queue.front();
    lastReason.clear();
    QPointer<FtpSession> alive(this);
    emit commandStarted(request.id);
    if (!alive || !running || queue.isEmpty() || queue.front().id != request.id)
        return;

    switch (request.command) {
    case ConnectToHost:
        host = request.path;
        port = request.port;
        // curl connects and logs in within one transfer, so it needs the
        // account of the login that follows.
        if (queue.size() > 1 && queue.at(1).command == Login) {
            user = queue.at(1).path;
            password = queue.at(1).secret;
        }
        phase = Phase::Connecting;
        greeted = false;
        startTransfer(request);
        break;
    case Login:
        user = request.path;
        password = request.secret;
        phase = Phase::LoggingIn;
        startTransfer(request);
        break;
    case Mkdir:
    case Remove:
    case Rmdir:
    case Put:
    case Close:
        phase = Phase::Working;
        startTransfer(request);
        break;
    case None:
        finishCurrent(false);
        break;
    }
}

QByteArray FtpSession::remoteUrl(const QString &path) const
{
    // Without CWD, curl hands the path to the server as it is; a leading
    // "%2F" makes it absolute.
    QByteArray url = "ftp://";
    if (host.contains(QLatin1Char(':'))) {
        url += '[' + host.toLatin1() + ']';   // IPv6 literal
    } else {
        const QByteArray ace = QUrl::toAce(host);
        url += ace.isEmpty() ? host.toUtf8() : ace;
    }
    url += ':' + QByteArray::number(port) + '/';
    if (path.startsWith(QLatin1Char('/')))
        url += "%2F" + QUrl::toPercentEncoding(path.mid(1), "/");
    else
        url += QUrl::toPercentEncoding(path, "/");
    return url;
}

void FtpSession::startTransfer(const Request &request)
{
    curl_slist_free_all(static_cast<curl_slist *>(quote));
    quote = nullptr;
    errorBuffer[0] = '\0';
    lastReply.clear();
    uploadData.clear();
    uploadOffset = 0;
    uploadDevice = nullptr;
    uploadTotal = uploadRead = uploadDone = 0;
    reportedDone = -1;
    heldTooLong = false;

    const bool isPut = request.command == Put;
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.toUtf8().constData());
    curl_easy_setopt(easy, CURLOPT_URL, remoteUrl(isPut ? request.path : QString()).constData());
    curl_easy_setopt(easy, CURLOPT_NOBODY, isPut ? 0L : 1L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, isPut ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, (isPut && request.type == Ascii) ? 1L : 0L);

    static const struct { Command command; const char *verb; } quoted[] = {
        {Mkdir, "*MKD "}, {Remove, "*DELE "}, {Rmdir, "*RMD "}};
    for (const auto &entry : quoted) {
        if (request.command != entry.command)
            continue;
        // The path goes into the command line as it is: a line break in it
        // would start a command of its own.
        for (const QChar c : request.path) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                lastReason = QStringLiteral("The path holds a control character");
                finishCurrent(true);
                return;
            }
        }
        // "*" keeps a refusal from failing the transfer and dropping the
        // connection; the reply code tells the outcome.
        quote = curl_slist_append(nullptr, (entry.verb + request.path.toUtf8()).constData());
    }
    if (request.command == Close) {
        quote = curl_slist_append(nullptr, "QUIT");
    }
    curl_easy_setopt(easy, CURLOPT_QUOTE, static_cast<curl_slist *>(quote));

    if (isPut) {
        if (request.device) {
            uploadDevice = request.device;
            uploadTotal = request.length >= 0 ? request.length : request.device->size() - request.device->pos();
        } else {
            uploadData = request.data;
            uploadTotal = uploadData.size();
        }
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(uploadTotal));
    }

    transferActive = true;
    curl_multi_add_handle(multi, easy);
    stallTimer->start(kStallKickMs);
}

void FtpSession::driveSocket(qintptr socket, int action)
{
    if (!multi)
        return;
    int stillRunning = 0;
    curlCall.start();
    curl_multi_socket_action(multi, curl_socket_t(socket), action, &stillRunning);
    curlCall.invalidate();
    afterSocketAction();
}

void FtpSession::kickStalled()
{
    // This libcurl can leave an FTP transfer waiting on no socket at all when
    // the passive-mode reply arrives together with the command's own send:
    // the data connection is never opened until a long timer runs out. A full
    // pass over its state moves it on.
    if (!multi || !transferActive)
        return;
    int stillRunning = 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    curlCall.start();
    curl_multi_socket_all(multi, &stillRunning);
    curlCall.invalidate();
#pragma GCC diagnostic pop
    afterSocketAction();
}

void FtpSession::afterSocketAction()
{
    // A transfer that watches no socket at all is the stall described at
    // kickStalled(): move it on at once rather than after the usual pause.
    if (transferActive)
        stallTimer->start(watches.isEmpty() ? kStalledRetryMs : kStallKickMs);
    QPointer<FtpSession> alive(this);
    if (phase == Phase::Connecting && greeted && running) {
        // The greeting has come and curl has moved on to the login.
        finishCurrent(false);
        if (!alive)
            return;
    }
    if (transferActive && queue.value(0).command == Put && uploadDone != reportedDone) {
        reportedDone = uploadDone;
        emit dataTransferProgress(uploadDone, uploadTotal);
        if (!alive)
            return;
    }
    int pending = 0;
    while (multi && transferActive) {
        CURLMsg *message = curl_multi_info_read(multi, &pending);
        if (!message)
            break;
        if (message->msg != CURLMSG_DONE || message->easy_handle != easy)
            continue;
        const CURLcode result = message->data.result;
        curl_multi_remove_handle(multi, easy);
        transferActive = false;
        transferDone(int(result));
        break;
    }
}

void FtpSession::transferDone(int curlCode)
{
    const CURLcode code = CURLcode(curlCode);
    QString message = QString::fromUtf8(errorBuffer);
    if (message.isEmpty())
        message = QString::fromUtf8(curl_easy_strerror(code));
    const Command command = currentCommand();
    uploadDevice = nullptr;

    if (command == Put && code == CURLE_OK && uploadTotal > 0 && reportedDone != uploadTotal) {
        reportedDone = uploadTotal;
        QPointer<FtpSession> alive(this);
        emit dataTransferProgress(uploadTotal, uploadTotal);
        if (!alive || currentCommand() != Put)
            return;
    }

    // A refusal from the server is told in its own words.
    long reply = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
    QString reason = (reply >= 400 && !lastReply.isEmpty()) ? QString::fromUtf8(lastReply) : message;
    if (heldTooLong)
        reason = QStringLiteral("No answer from the server after the data was sent");
    lastReason = (command == ConnectToHost && code == CURLE_OK) ? QStringLiteral("Connection closed") : reason;

    switch (command) {
    case ConnectToHost:
        finishCurrent(true);
        return;
    case Login:
    case Put:
        finishCurrent(code != CURLE_OK);
        return;
    case Mkdir:
    case Remove:
    case Rmdir:
        // 257 for a new folder, 250 for the others; any completion counts.
        finishCurrent(!(code == CURLE_OK && reply >= 200 && reply < 300));
        return;
    case Close:
        finishCurrent(false);
        return;
    case None:
        // A connect whose login was never queued: the transfer has ended.
        phase = Phase::Idle;
        scheduleNext();
        return;
    }
}

void FtpSession::finishCurrent(bool error)
{
    if (!running || queue.isEmpty())
        return;
    const Request done = queue.front();
    if (error) {
        queue.erase(queue.begin() + 1, queue.end());
    } else {
        lastReason.clear();
    }
    // The finished command stays current while its signal is out, so that
    // receivers can ask which one it was.
    const int abortsBefore = aborts;
    QPointer<FtpSession> alive(this);
    emit commandFinished(done.id, error);
    if (!alive || aborts != abortsBefore)
        return;
    queue.removeFirst();
    running = false;

    // The login rides on the transfer that connected: it becomes current
    // while that transfer is still going.
    if (!error && done.command == ConnectToHost && transferActive) {
        phase = Phase::LoggingIn;
        if (!queue.isEmpty() && queue.front().command == Login) {
            running = true;
            emit commandStarted(queue.front().id);
        }
        return;
    }
    if (!transferActive)
        phase = Phase::Idle;
    scheduleNext();
}
