#ifndef RECORDEDREPLIES_H
#define RECORDEDREPLIES_H

#include "trafficlog.h"

#include <QByteArray>
#include <array>
#include <deque>

// The module's side of a recorded conversation, to be played back to a host:
// for each frame the host sends, the bytes the module answered a frame with
// the same command at the same turn of the recording.
//
// What the module answered a sent frame is everything received after it and
// before the next sent frame (nothing, when it kept silent). The answers are
// queued per command, in recorded order, so a host that polls at another pace
// or in another order still gets, for its n-th frame of a command, the answer
// to the n-th such frame then. When a command's answers run out the module
// falls silent (it stopped answering), or repeats its last answer.
class RecordedReplies
{
public:
    // Byte 5 of the 64-byte link frame carries its command (link/frame.h;
    // this folder sits below the link and does not include it).
    static constexpr int LinkCommandByte = 5;

    enum class WhenExhausted {
        Silence,     ///< answer nothing, as a module that stopped answering
        RepeatLast,  ///< answer as the last time (nothing if there was none)
    };

    explicit RecordedReplies(const TrafficLog &log, int commandByte = LinkCommandByte,
                             WhenExhausted whenExhausted = WhenExhausted::Silence);

    // The bytes to answer this frame with; empty for silence. Frames too short
    // to carry a command byte share one queue of their own.
    QByteArray replyTo(const quint8 *frame, qsizetype length);

    // Answers not yet given, for all commands.
    qsizetype remaining() const;
    // Frames of the recording that the host sent.
    qsizetype recordedFrames() const { return frames; }

private:
    static constexpr int NoCommand = 256;

    int commandOf(const quint8 *frame, qsizetype length) const;

    const int commandByte;
    const WhenExhausted whenExhausted;
    std::array<std::deque<QByteArray>, NoCommand + 1> answers;
    std::array<QByteArray, NoCommand + 1> lastAnswer;
    qsizetype frames = 0;
};

#endif
