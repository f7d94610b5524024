/*
 * Turns a traffic log into per-command queues of what the module answered, then hands those
 * answers out one per host frame. The constructor walks the log once. Each sent entry opens a new
 * empty answer at the back of its command's queue, and received bytes are appended to the answer
 * opened last. replyTo() pops the front answer for the frame's command and remembers it for
 * RepeatLast.
 */
#include "recordedreplies.h"

RecordedReplies::RecordedReplies(const TrafficLog &log, int commandByte, WhenExhausted whenExhausted)
    : commandByte(commandByte < 0 ? 0 : commandByte)
    , whenExhausted(whenExhausted)
{
    std::deque<QByteArray> *queue = nullptr;  ///< the answer being gathered belongs to its back
    for (const TrafficEntry &entry : log.entries) {
        if (entry.kind == TrafficEntry::Kind::Sent) {
            // commandOf gives 0 to 255, or NoCommand (256), so the index always fits the 257
            // queues.
            queue = &answers[commandOf(reinterpret_cast<const quint8 *>(entry.data.constData()), entry.data.size())];
            queue->emplace_back();
            ++frames;
        } else if (entry.kind == TrafficEntry::Kind::Received && queue) {
            // Bytes before the first frame answered nothing the host asked.
            queue->back() += entry.data;
        }
    }
}

int RecordedReplies::commandOf(const quint8 *frame, qsizetype length) const
{
    // commandByte is never negative after the constructor. With byte 5, a 5-byte frame has no byte
    // 5 and gets NoCommand.
    return commandByte < length ? frame[commandByte] : NoCommand;
}

QByteArray RecordedReplies::replyTo(const quint8 *frame, qsizetype length)
{
    const int command = commandOf(frame, length);
    std::deque<QByteArray> &queue = answers[command];
    if (queue.empty())
        return whenExhausted == WhenExhausted::RepeatLast ? lastAnswer[command] : QByteArray();
    lastAnswer[command] = std::move(queue.front());
    queue.pop_front();
    return lastAnswer[command];
}

qsizetype RecordedReplies::remaining() const
{
    qsizetype total = 0;
    for (const std::deque<QByteArray> &queue : answers)
        total += qsizetype(queue.size());
    return total;
}
