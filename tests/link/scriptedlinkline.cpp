/*
 * Runs the link on a shared, scripted line with no device behind it. Each port the factory makes
 * holds a shared pointer to the one line, and it reads and changes the line's state under the
 * line's mutex. A written frame is stored first and then handed to the responder outside the lock.
 * The responder's reply goes into the inbox through deliver(), which drops bytes while no port is
 * open and wakes any port waiting for data. A read or write failure is used once: the port that
 * meets it marks itself failed for good and clears the request, so the next port starts clean.
 */
#include "scriptedlinkline.h"

#include <chrono>

class ScriptedLinkLine::Port final : public LinkPort
{
public:
    Port(std::shared_ptr<ScriptedLinkLine> line, const QString &name) : line(std::move(line)), name(name) {}
    // Closing on destruction marks the line closed as soon as the link drops its port, so isOpen()
    // and deliver() see it.
    ~Port() override { close(); }

    bool open() override
    {
        std::lock_guard<std::mutex> locker(line->lock);
        if (!line->openRefusal.isEmpty()) {
            reason = line->openRefusal;
            return false;
        }
        // Opening empties the inbox, so bytes left from an earlier connection are never read on
        // this one.
        line->open = opened = true;
        line->names.append(name);
        line->inbox.clear();
        return true;
    }

    void close() override
    {
        std::lock_guard<std::mutex> locker(line->lock);
        // Only the port that opened may clear the line's open flag; a second close(), or one on a
        // refused port, changes nothing.
        if (opened)
            line->open = opened = false;
    }

    void write(const quint8 *data, qsizetype length) override
    {
        const QByteArray frame(reinterpret_cast<const char *>(data), length);
        std::shared_ptr<SimResponder> responder;
        {
            std::lock_guard<std::mutex> locker(line->lock);
            if (failed || !opened)
                return;
            // The frame is kept even when this write then fails, so frames() shows the write that
            // broke the line.
            line->written.append(frame);
            if (!line->writeFailure.isEmpty()) {
                fail(line->writeFailure);
                line->writeFailure.clear();
                return;
            }
            responder = line->responder;
        }
        if (responder)
            line->deliver(responder->feed(frame));
    }

    qsizetype read(quint8 *data, qsizetype capacity) override
    {
        std::lock_guard<std::mutex> locker(line->lock);
        if (failed || !opened)
            return 0;
        if (!line->readFailure.isEmpty()) {
            fail(line->readFailure);
            line->readFailure.clear();
            return 0;
        }
        // Never waits: it returns whatever is queued, up to capacity, and returns 0 on an empty
        // inbox.
        const qsizetype taken = qMin(capacity, line->inbox.size());
        std::copy_n(line->inbox.constData(), taken, data);
        line->inbox.remove(0, taken);
        return taken;
    }

    Readiness waitForBytes(int timeoutMs) override
    {
        std::unique_lock<std::mutex> locker(line->lock);
        if (failed || !opened)
            return Readiness::HungUp;
        // A pending read failure also ends the wait, so the next read reports it at once instead
        // of after the time-out; the result is Readable even though no bytes came.
        const bool ready = line->arrived.wait_for(locker, std::chrono::milliseconds(timeoutMs), [this] {
            return !line->inbox.isEmpty() || !line->readFailure.isEmpty();
        });
        return ready ? Readiness::Readable : Readiness::Quiet;
    }

    bool hasFailed() const override { return failed; }
    QString errorString() const override { return reason; }

private:
    void fail(const QString &why)
    {
        failed = true;
        reason = why;
    }

    std::shared_ptr<ScriptedLinkLine> line;
    QString name;
    bool opened = false;
    bool failed = false;
    QString reason;
};

VUZIVEVovadu::PortFactory ScriptedLinkLine::factory()
{
    std::shared_ptr<ScriptedLinkLine> self = shared_from_this();
    // The lambda holds a shared pointer, so the line lives as long as the factory or any port it
    // made.
    return [self](const QString &portName) -> std::unique_ptr<LinkPort> { return std::make_unique<Port>(self, portName); };
}

void ScriptedLinkLine::setResponder(std::shared_ptr<SimResponder> answering)
{
    std::lock_guard<std::mutex> locker(lock);
    responder = std::move(answering);
}

void ScriptedLinkLine::deliver(const QByteArray &bytes)
{
    // Empty replies, such as from a responder with nothing to say, return before taking the lock.
    if (bytes.isEmpty())
        return;
    std::lock_guard<std::mutex> locker(lock);
    if (!open)
        return;  // nobody listens: the bytes are lost, as on a closed port
    inbox += bytes;
    arrived.notify_all();
}

void ScriptedLinkLine::refuseOpen(const QString &reason)
{
    std::lock_guard<std::mutex> locker(lock);
    openRefusal = reason;
}

void ScriptedLinkLine::failNextRead(const QString &reason)
{
    std::lock_guard<std::mutex> locker(lock);
    readFailure = reason;
    // Wakes a port blocked in waitForBytes() so it can meet the failure.
    arrived.notify_all();
}

void ScriptedLinkLine::failNextWrite(const QString &reason)
{
    std::lock_guard<std::mutex> locker(lock);
    writeFailure = reason;
}

QList<QByteArray> ScriptedLinkLine::frames() const
{
    std::lock_guard<std::mutex> locker(lock);
    return written;
}

QByteArray ScriptedLinkLine::commands() const
{
    std::lock_guard<std::mutex> locker(lock);
    QByteArray codes;
    for (const QByteArray &frame : written)
        codes.append(frame.at(5));
    return codes;
}

QStringList ScriptedLinkLine::opened() const
{
    std::lock_guard<std::mutex> locker(lock);
    return names;
}

bool ScriptedLinkLine::isOpen() const
{
    std::lock_guard<std::mutex> locker(lock);
    return open;
}
