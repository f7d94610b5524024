#include "firstframestamp.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

const char *const variable = "QOR_FIRST_FRAME";

// All threads, to the microsecond: on a busy machine steadier than the time on the clock.
qint64 processCpuMicroseconds()
{
    timespec cpu = {};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0)
        return -1;
    return qint64(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000;
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: a file of /proc reports no size.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A widget window paints and flushes its first frame while it handles its
// first expose: the filter lets that happen first, then takes the time.
class ExposeWatcher : public QObject
{
public:
    explicit ExposeWatcher(QWindow *window) : QObject(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || handling)
            return false;
        handling = true;
        QCoreApplication::sendEvent(watched, event);
        handling = false;
        auto *window = static_cast<QWindow *>(watched);
        if (!window->isExposed())
            return true;
        const qint64 now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        std::fprintf(stderr, "first-frame %lld %lld %lld\n", static_cast<long long>(now),
                     static_cast<long long>(residentKilobytes()), static_cast<long long>(processCpuMicroseconds()));
        std::fflush(stderr);
        window->removeEventFilter(this);
        if (qgetenv(variable) == "exit")
            std::_Exit(0);
        if (qgetenv(variable) == "quit")
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        deleteLater();
        return true;
    }

private:
    bool handling = false;
};

} // namespace

namespace FirstFrameStamp {

void watch(QWidget *window)
{
    if (!qEnvironmentVariableIsSet(variable) || !window->windowHandle())
        return;
    QWindow *handle = window->windowHandle();
    handle->installEventFilter(new ExposeWatcher(handle));
}

} // namespace FirstFrameStamp
