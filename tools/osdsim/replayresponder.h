#ifndef REPLAYRESPONDER_H
#define REPLAYRESPONDER_H

#include "frameparser.h"
#include "recordedreplies.h"
#include "simresponder.h"
#include "trafficlog.h"

#include <QString>
#include <atomic>
#include <optional>

// The module as a saved link record heard it: every link frame the host sends
// (a whole frame with a good CRC, as the module takes them) is answered with
// the bytes the module answered the same command at the same turn then,
// broken frames, noise and silences as they came. Once the record has no more
// answers for a command the module keeps silent, as the record ends.
class ReplayResponder final : public SimResponder
{
public:
    explicit ReplayResponder(const TrafficLog &log);

    QByteArray feed(const QByteArray &bytes) override;

    // Frames of the record the host sent, and answers still to give (thread-safe).
    qsizetype recordedFrames() const { return recorded; }
    qsizetype remainingAnswers() const { return remaining.load(); }

    // A record as TrafficRecordText writes it, from a regular file of at most
    // TrafficRecordText::MaxReadBytes; none, with the reason, otherwise.
    static std::optional<TrafficLog> readRecordFile(const QString &path, QString *error);

private:
    FrameParser parser;
    RecordedReplies replies;
    const qsizetype recorded;
    std::atomic<qsizetype> remaining;
};

#endif
