/*
 * Stands in for a bootloader serial line on a virtual clock, for the loader tests. write() logs
 * each frame on the shared Wire, charges its wire time, and queues the answer picked by nextRule()
 * into input. read() serves input, after merging Late replies whose read count has come and
 * advancing the clock to any Slow reply due within its wait. The Wire sits behind a shared_ptr, so
 * a test reads frames, reads and the clock after the run has deleted the port.
 */
#include "scriptedloaderport.h"

#include "loaderprotocol.h"

#include <cstring>
#include <limits>

namespace P = LoaderProtocol;

namespace {

// An 11-byte reply thus costs 957 µs of line time.
constexpr qint64 ByteUs = 87;  ///< 10 bits at 115200 baud

QByteArray reply(quint8 status, quint32 value)
{
    // buildReply returns the length it filled, so only that much of the buffer is copied.
    quint8 frame[P::ReplySize];
    return QByteArray(reinterpret_cast<const char *>(frame), P::buildReply(frame, status, value));
}

quint32 offsetOf(const QByteArray &payload)
{
    // Skips the command byte at payload[0]; the next four bytes are the little-endian offset.
    return P::readLittleEndian32(reinterpret_cast<const quint8 *>(payload.constData()) + 1);
}

} // namespace

ScriptedLoaderPort::ScriptedLoaderPort(std::function<void()> requestStop, QList<Rule> rules)
    : requestStop(std::move(requestStop))
    , rules(std::move(rules))
{
}

// Byte 2 of a frame gives its payload length; the payload starts at HeaderSize with the command
// byte, and frames no longer than the header are skipped.
QList<QByteArray> ScriptedLoaderPort::payloadsOf(const Wire &wire, quint8 command)
{
    QList<QByteArray> payloads;
    for (const QByteArray &frame : wire.frames) {
        if (frame.size() > P::HeaderSize && quint8(frame.at(P::HeaderSize)) == command)
            payloads << frame.mid(P::HeaderSize, quint8(frame.at(2)));
    }
    return payloads;
}

QByteArray ScriptedLoaderPort::image(const Wire &wire)
{
    // Blocks land at their offsets in frame order, so a resent block overwrites the earlier copy
    // and gaps stay zero.
    QByteArray image;
    for (const QByteArray &payload : payloadsOf(wire, P::LoadData)) {
        const QByteArray block = payload.mid(P::OffsetPayloadSize);
        const qsizetype offset = offsetOf(payload);
        if (image.size() < offset + block.size())
            image.resize(offset + block.size(), '\0');
        image.replace(offset, block.size(), block);
    }
    return image;
}

std::function<qint64()> ScriptedLoaderPort::clock() const
{
    // Holding a weak_ptr keeps the clock from extending the Wire's life; once it is gone the clock
    // reads 0. Microseconds are truncated to ms.
    const std::weak_ptr<Wire> weak = line;
    return [weak] {
        const std::shared_ptr<Wire> wire = weak.lock();
        return wire ? wire->nowUs / 1000 : 0;
    };
}

bool ScriptedLoaderPort::open()
{
    if (!openRefusal.isEmpty())
        return false;
    line->open = true;
    return true;
}

void ScriptedLoaderPort::write(const quint8 *data, int length, const std::atomic<bool> &)
{
    // After a failure frames are dropped entirely: not logged, no clock advance, no answer.
    if (failed)
        return;
    const QByteArray frame(reinterpret_cast<const char *>(data), length);
    line->frames << frame;
    line->nowUs += length * ByteUs;
    // The frame that reaches MaxFrames is still answered; only a stop is requested.
    if (line->frames.size() >= MaxFrames) {
        line->ranAway = true;
        requestStop();
    }
    answer(frame.mid(P::HeaderSize, quint8(frame.at(2))));
}

int ScriptedLoaderPort::read(quint8 *data, int count, qint64 timeoutMs, const std::atomic<bool> &)
{
    line->reads << Read{lastCommand, timeoutMs};
    // Counted before the Late check: a Late reply queued at readCount 3 is due at 5, so the read
    // for its own frame (4) misses it and the next one gets it.
    ++readCount;
    // A late reply left the module before the answers to newer frames.
    QByteArray arrived;
    for (qsizetype i = 0; i < pending.size();) {
        if (pending.at(i).dueAtRead >= 0 && pending.at(i).dueAtRead <= readCount)
            arrived += pending.takeAt(i).bytes;
        else
            ++i;
    }
    // Prepended so the late reply is read ahead of answers to newer frames.
    input.prepend(arrived);
    if (failOnRead)
        failed = true;
    // One-shot: only the first read after the StopWaiting frame stops.
    if (stopOnRead) {
        stopOnRead = false;
        requestStop();
        return 0;
    }
    if (failed)
        return 0;
    // Slow replies that come within the wait, in the order they come.
    const qint64 waitEnd = timeoutMs < 0 ? std::numeric_limits<qint64>::max() : line->nowUs + timeoutMs * 1000;
    deliverDueBy(line->nowUs);
    while (input.size() < count) {
        // Jumps the clock to the earliest Slow reply due within the wait, repeating until enough
        // bytes are in or none remain.
        qint64 next = -1;
        for (const Pending &slow : std::as_const(pending)) {
            if (slow.dueAtRead < 0 && slow.dueUs <= waitEnd && (next < 0 || slow.dueUs < next))
                next = slow.dueUs;
        }
        if (next < 0)
            break;
        line->nowUs = qMax(line->nowUs, next);
        deliverDueBy(line->nowUs);
    }
    if (input.size() < count) {
        if (timeoutMs >= 0) {
            // A short read uses up its whole time-out on the clock.
            line->nowUs = waitEnd;
        } else if (pending.isEmpty()) {
            // A wait without end on a line that will stay silent.
            line->ranAway = true;
            requestStop();
        }
    }
    // Bytes returned also cost their wire time.
    const int got = int(qMin<qsizetype>(count, input.size()));
    line->nowUs += got * ByteUs;
    std::memcpy(data, input.constData(), size_t(got));
    input.remove(0, got);
    return got;
}

void ScriptedLoaderPort::deliverDueBy(qint64 us)
{
    for (qsizetype i = 0; i < pending.size();) {
        if (pending.at(i).dueAtRead < 0 && pending.at(i).dueUs <= us)
            input += pending.takeAt(i).bytes;
        else
            ++i;
    }
}

ScriptedLoaderPort::Rule ScriptedLoaderPort::nextRule(quint8 command)
{
    for (qsizetype i = 0; i < rules.size(); ++i) {
        Rule &rule = rules[i];
        if (rule.command != command)
            continue;
        const Rule current = rule;
        // Always rules are never used up; others are dropped when their count reaches zero, yet
        // the copy taken before decrementing is returned.
        if (rule.times != Always && --rule.times <= 0)
            rules.removeAt(i);
        return current;
    }
    // With no matching rule the command is accepted.
    return Rule{command, Answer::Accept};
}

void ScriptedLoaderPort::answer(const QByteArray &payload)
{
    const quint8 command = quint8(payload.at(0));
    lastCommand = command;
    quint32 acceptValue = 0;
    if (command == P::Connect)
        acceptValue = P::ExpectedVersion;
    else if (command == P::LoadData)
        acceptValue = offsetOf(payload) + quint32(payload.size() - P::OffsetPayloadSize);
    // Each command's success status has the command's own number.
    const QByteArray accepted = reply(command, acceptValue);

    const Rule rule = nextRule(command);
    switch (rule.answer) {
    case Answer::Accept:
        input += accepted;
        break;
    case Answer::Status:
        input += reply(rule.status, rule.value);
        break;
    case Answer::Silence:
        break;
    case Answer::DamagedReply: {
        QByteArray damaged = accepted;
        // Flipping the last reply byte leaves the length intact but makes the frame fail its
        // check.
        damaged[P::ReplySize - 1] = char(damaged.at(P::ReplySize - 1) ^ 0x5A);
        input += damaged;
        break;
    }
    case Answer::StrayByte:
        // The leading zero byte shifts the reply, so a read of ReplySize bytes ends one byte short
        // of it.
        input += QByteArray(1, '\0') + accepted;
        break;
    case Answer::Truncated:
        input += accepted.left(P::ReplySize - 1);
        break;
    case Answer::SameOffset:
        input += reply(P::LoadOk, offsetOf(payload));
        break;
    case Answer::Late:
        pending << Pending{readCount + 2, 0, accepted};
        break;
    case Answer::AfterEarlier:
        input += reply(rule.status, rule.value) + accepted;
        break;
    case Answer::Slow:
        // Due by time on the line's clock, the rule's value in ms after this frame was written.
        pending << Pending{-1, line->nowUs + qint64(rule.value) * 1000, accepted};
        break;
    case Answer::LineGone:
        failed = true;
        break;
    case Answer::LineGoneWaiting:
        failOnRead = true;
        break;
    case Answer::StopWaiting:
        stopOnRead = true;
        break;
    }
}
