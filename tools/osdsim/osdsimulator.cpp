#include "osdsimulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Microseconds: a due time in whole ms could let a reply leave up to a
// millisecond before its delay is over.
qint64 monotonicUs()
{
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock.nsecsElapsed() / 1000;
}

constexpr qint64 UsPerMs = 1000;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

OsdSimulator::OsdSimulator() = default;

OsdSimulator::~OsdSimulator()
{
    stop();
}

void OsdSimulator::addResponder(std::shared_ptr<SimResponder> responder)
{
    responders.push_back(std::move(responder));
}

bool OsdSimulator::start(const Options &chosen, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (server.joinable())
        return fail(QStringLiteral("already running"));
    options = chosen;

    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    if (openpty(&masterFd, &slaveFd, name, &raw, nullptr) != 0)
        return fail(QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    slavePath = QString::fromLocal8Bit(name);
    ::fcntl(masterFd, F_SETFL, ::fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    // A program started meanwhile (a flasher under test) must not keep the
    // pty alive after a vanish.
    ::fcntl(masterFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(slaveFd, F_SETFD, FD_CLOEXEC);
    if (::pipe2(wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        closePty();
        return fail(QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    }

    const QString folder = options.portFolder.isEmpty() ? qEnvironmentVariable("QOR_COM_DIR") : options.portFolder;
    linkPath.clear();
    if (!folder.isEmpty()) {
        linkPath = QDir(folder).absoluteFilePath(portName());
        QFile::remove(linkPath);  // a stale link left by a killed simulator
        if (!QFile::link(slavePath, linkPath)) {
            linkPath.clear();
            closePty();
            closeFd(wakeFds[0]);
            closeFd(wakeFds[1]);
            return fail(QStringLiteral("cannot publish %1 in %2").arg(portName(), folder));
        }
        published = true;
    }

    stopRequested = false;
    vanishRequested = false;
    vanished = false;
    server = std::thread([this] { serve(); });
    return true;
}

void OsdSimulator::stop()
{
    if (server.joinable()) {
        stopRequested = true;
        wake();
        server.join();
    }
    closePty();
    closeFd(wakeFds[0]);
    closeFd(wakeFds[1]);
}

QString OsdSimulator::portName() const
{
    return QStringLiteral("COM%1").arg(options.portNumber);
}

QString OsdSimulator::devicePath() const
{
    return slavePath;
}

QString OsdSimulator::publishedPath() const
{
    return linkPath;
}

void OsdSimulator::sendRaw(const QByteArray &bytes)
{
    {
        QMutexLocker locker(&outboxLock);
        outbox += bytes;
    }
    wake();
}

void OsdSimulator::vanish()
{
    vanishRequested = true;
    wake();
}

void OsdSimulator::wake()
{
    if (wakeFds[1] >= 0) {
        const char one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &one, 1);
    }
}

void OsdSimulator::closePty()
{
    closeFd(masterFd);
    closeFd(slaveFd);
    // linkPath itself stays as it is: other threads may read it while the
    // simulator's thread unpublishes a vanished port.
    // Removed once only: after a vanish another simulator may publish the same name.
    if (published.exchange(false))
        QFile::remove(linkPath);
}

void OsdSimulator::schedule(const QByteArray &reply, qint64 now)
{
    qint64 due = now + (options.replyDelay + options.latency) * UsPerMs;
    // Replies keep their order even when a later one has no delay.
    if (!pending.empty())
        due = std::max(due, pending.back().due);
    const int chunk = options.replyChunkSize > 0 ? options.replyChunkSize : int(reply.size());
    for (int at = 0; at < reply.size(); at += chunk) {
        pending.push_back({due, reply.mid(at, chunk)});
        due += options.chunkGap * UsPerMs;
    }
}

void OsdSimulator::serve()
{
    // Named, so a benchmark can tell the simulator's CPU time from the host's.
    pthread_setname_np(pthread_self(), "osdsim");
    char buffer[4096];
    bool writable = true;  ///< false after the pty refused bytes, until it takes them again
    qint64 busyUntil = 0;  ///< on the monotonic clock; bytes before it are not heard
    while (!stopRequested) {
        const qint64 now = monotonicUs();
        // To the microsecond: a reply held back to the next whole millisecond
        // would add up to one a block to every timed reply.
        qint64 waitUs = -1;
        if (!pending.empty())
            waitUs = writable ? std::max<qint64>(0, pending.front().due - now) : 10 * UsPerMs;
        const timespec timeout{time_t(waitUs / 1000000), long(waitUs % 1000000) * 1000};

        const short masterEvents = short(POLLIN | (pending.empty() || writable ? 0 : POLLOUT));
        pollfd fds[2] = {{wakeFds[0], POLLIN, 0}, {masterFd, masterEvents, 0}};
        const int watched = masterFd >= 0 ? 2 : 1;
        if (::ppoll(fds, nfds_t(watched), waitUs < 0 ? nullptr : &timeout, nullptr) < 0 && errno != EINTR)
            break;
        // Room again, or at least worth another try.
        writable = true;

        if (fds[0].revents & POLLIN) {
            while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
            }
            QByteArray unprompted;
            {
                QMutexLocker locker(&outboxLock);
                unprompted.swap(outbox);
            }
            if (!unprompted.isEmpty())
                schedule(unprompted, monotonicUs());
        }
        if (stopRequested)
            break;

        if (watched == 2 && (fds[1].revents & POLLIN)) {
            const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
            if (n > 0 && monotonicUs() < busyUntil) {
                lost += n;
            } else if (n > 0) {
                const QByteArray received(buffer, int(n));
                for (const auto &responder : responders) {
                    const QByteArray reply = responder->feed(received);
                    if (const int busyMs = responder->takeBusyMs(); busyMs > 0)
                        busyUntil = monotonicUs() + busyMs * UsPerMs;
                    if (!reply.isEmpty()) {
                        schedule(reply, std::max(monotonicUs(), busyUntil));
                        ++repliesSent;
                        if (options.vanishAfterReplies >= 0 && repliesSent >= options.vanishAfterReplies)
                            vanishRequested = true;
                    }
                    if (responder->unplugRequested())
                        vanishRequested = true;
                }
            }
        }

        // Write what is due; the rest waits for the next pass.
        const qint64 later = monotonicUs();
        while (writable && !pending.empty() && pending.front().due <= later && masterFd >= 0) {
            QByteArray &bytes = pending.front().bytes;
            const ssize_t n = ::write(masterFd, bytes.constData(), size_t(bytes.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                pending.clear();
                break;
            }
            // A full pty (the host is not reading) keeps the rest for later
            // instead of cutting a reply short.
            if (n < bytes.size()) {
                bytes.remove(0, std::max<qsizetype>(0, n));
                writable = false;
                break;
            }
            pending.erase(pending.begin());
        }
        if (masterFd < 0)
            pending.clear();

        if (vanishRequested && !vanished) {
            // Unplugged: the device node goes away and the host's handle dies.
            closePty();
            vanished = true;
        }
    }
}
