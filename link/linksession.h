#ifndef LINKSESSION_H
#define LINKSESSION_H

#include "bootloaderprobe.h"
#include "devicestate.h"
#include "frame.h"
#include "frameparser.h"
#include "linkstatus.h"
#include "osdparameters.h"

#include <QByteArray>
#include <array>
#include <optional>
#include <vector>

// The link's command state and the meaning of the module's replies: no port,
// no thread, no lock. The link asks it for the frame of every poll, feeds it
// every byte the port receives, and turns its answers into signals.
//
// After a connection starts the parameters are requested until they arrive,
// then telemetry is polled. A command is repeated every poll until its reply;
// telemetry replies leave an outstanding command in place, and so does a
// parameters reply: only a parameters request ends with one. A module silent for
// more than timeoutPolls frames counts as gone: announced once, and the
// parameters are requested again until it answers.
//
// A module that has not answered at all since the connection started may be
// waiting in its bootloader (an upgrade did not finish): after two thirds of
// the time-out the bootloader's Connect goes out once, in place of one frame,
// and a loader reply to it is told. Never to a module whose application has
// answered on this connection.
class LinkSession
{
public:
    static constexpr int DefaultTimeoutPolls = 100;

    // The frame of one poll, and what sending it announces.
    struct Poll
    {
        std::array<quint8, Frame::Size> frame{};
        bool uploading = false;  ///< the frame carries the parameters: status 251 as it goes out
        bool timedOut = false;   ///< the module fell silent while connected: status 255 after the frame
        // No valid reply for the time-out since the connection started or since
        // the module's last reply, connected before or not (a port that opens
        // but never answers too): told once per silence, after `timedOut`.
        bool unanswered = false;
        // Write BootloaderProbe::connectFrame() instead of `frame`: once per
        // connection, while nothing has answered on it.
        bool probeBootloader = false;
    };

    // What one valid reply meant, in the order the link announces it.
    struct Reply
    {
        enum Kind {
            Other,               ///< an unlisted code, or a character answer for another index: nothing more
            ParametersWritten,   ///< status 252, then parametersUploadedOk()
            Parameters,          ///< the record in `parameters`, then parametersChanged()
            LateParameters,      ///< a parameters reply while a write or a character waits: an earlier request's, not taken
            Telemetry,           ///< telemetryChanged() when `telemetryChanged`
            CharacterAccepted,   ///< the character `charIndex` was stored
            CharacterRejected,   ///< the module refused the character `charIndex`
            // Not a link frame: the bootloader answered the probe, so the module
            // waits there. Only `kind` is set; the link's state is as it was.
            BootloaderWaiting,
        };

        Kind kind = Other;
        bool linkUp = false;                    ///< first valid frame since connecting or since a time-out: status 253
        std::optional<LinkStatus> flashAnswer;  ///< FlashSaved or FlashFailed, answering this connection's request
        quint8 deviceType = 0;
        quint8 firmwareVersion = 0;
        OsdParameters parameters;               ///< Parameters only
        quint8 charIndex = 0;                   ///< CharacterAccepted and CharacterRejected only
        // Telemetry only: its payload differs from the last telemetry reply
        // since the link came up (the first one always does).
        bool telemetryChanged = false;
    };

    // A connection (re)starts: not connected until the module answers, which
    // it is asked to do with its parameters. A flash request of an earlier
    // connection is dropped.
    void startConnection();
    // The port was closed, on request or because it went away: idle, not
    // connected, no flash request left for the next module.
    void endConnection();

    // Sent in every frame until its reply (1, 2, 18, 33).
    void sendCommand(quint8 code);
    // Byte 4 of every frame until the module answers it or the connection ends.
    void setFlashRequest(quint8 value);
    // Frames without a reply before the module counts as silent.
    void setTimeoutPolls(int polls);

    // The next frame to write, built from the command state and `state`.
    Poll nextPoll(const DeviceState &state);
    // Bytes as the port delivered them, split anywhere; one Reply per valid
    // frame. charIndex: the character being sent (a character answer counts
    // only for it). The list is the session's own, kept until the next call:
    // a poll allocates nothing.
    const std::vector<Reply> &receive(const quint8 *data, qsizetype length, quint8 charIndex);
    const std::vector<Reply> &receive(const QByteArray &bytes, quint8 charIndex);

    // A command (parameters, a write, a character) waits for its reply: the
    // link takes replies as they come. Otherwise (telemetry, idle) they can
    // wait for the next poll.
    bool awaitsReply() const { return awaiting && command != Frame::CmdIdle && command != Frame::CmdPollTelemetry; }

    quint8 pendingCommand() const { return command; }
    quint8 flashRequest() const { return flash; }
    bool awaitingReply() const { return awaiting; }
    bool isConnected() const { return connected; }
    // The bootloader answered this connection's probe.
    bool bootloaderWaiting() const { return probe.answered(); }
    quint16 pollsSinceReply() const { return silentPolls; }

private:
    Reply meaningOf(const quint8 *frame, quint8 charIndex);

    FrameParser parser;  ///< survives connections: a frame may straddle them
    std::vector<Reply> replies;       ///< what the last receive() found
    quint8 command = Frame::CmdIdle;  ///< pendingCommand
    quint8 flash = 0;                 ///< flashRequest
    bool awaiting = false;            ///< awaitingReply: telemetry replies leave the command in place
    bool connected = false;
    quint16 silentPolls = 0;          ///< pollsSinceReply
    quint16 timeoutPolls = DefaultTimeoutPolls;
    quint16 unansweredPolls = 0;  ///< like silentPolls, but from the start of each connection
    bool silenceTold = false;     ///< `unanswered` was reported for this silence
    bool answeredSinceStart = false;  ///< a valid link frame came on this connection
    bool probeSent = false;           ///< this connection's probe has gone out
    int pollsUnprobed = 0;            ///< frames of this connection before its probe
    BootloaderProbe probe;            ///< listens for the probe's answer once it is sent
    std::array<quint8, Frame::Size - 8> lastTelemetry{};  ///< bytes 6 to 61 of the last telemetry reply
    bool telemetryKnown = false;  ///< lastTelemetry holds a reply since the link came up
};

#endif
