// The link's command state and the meaning of the module's replies: the
// session fed the module's byte stream in pieces, between the polls it is
// asked for and the commands the pages give it.
//
// Input: a row of steps, each an opcode byte (modulo 10) and its operands:
//   0 n bytes...  n bytes arrive from the module
//   1             the next poll's frame is built
//   2 c           a command: write character, write parameters, read
//                 parameters or poll telemetry (c modulo 4)
//   3 v           flash request v
//   4             connect
//   5             disconnect
//   6 t           time-out after t - 2 polls (negative ones included)
//   7 i           character i is being sent
//   8 k 60 bytes  a quiet line, then a frame of these bytes whose CRC is
//                 damaged in bit k
//   9 14 bytes    the parameter record the next frames carry
// Missing operand bytes read as zero.
// Checks:
// - one reply per frame with a matching CRC, however the stream is split,
//   each telling that frame's device type, version and code;
// - a damaged frame on a quiet line brings no reply and changes nothing;
// - the command is always one the link knows, and what connecting,
//   disconnecting and a reply promise about the state holds;
// - a flash answer only for a request of this connection, and it ends it;
// - every frame built starts AB CD, has a matching CRC and carries the
//   command and flash request, and the time-out comes at the first poll
//   past its limit (a limit lowered meanwhile included), never earlier;
// - the bootloader probe only while not connected, its answer told once and
//   only where no link frame came.
#include "devicestate.h"
#include "frame.h"
#include "frameparser.h"
#include "fuzzcheck.h"
#include "linksession.h"
#include "osdparameters.h"

#include <cstring>
#include <vector>

namespace {

class Input
{
public:
    Input(const uint8_t *data, size_t size) : data(data), size(size) {}

    bool atEnd() const { return at >= size; }
    quint8 byte() { return at < size ? data[at++] : 0; }
    // Up to n bytes; fewer at the end of the input.
    const quint8 *bytes(size_t n, size_t *taken)
    {
        *taken = std::min(n, size - at);
        const quint8 *start = data + at;
        at += *taken;
        return start;
    }

private:
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

struct Snapshot
{
    quint8 command;
    quint8 flash;
    bool awaiting;
    bool connected;
    quint16 silent;

    explicit Snapshot(const LinkSession &s)
        : command(s.pendingCommand()), flash(s.flashRequest()), awaiting(s.awaitingReply()),
          connected(s.isConnected()), silent(s.pollsSinceReply())
    {
    }
    bool operator==(const Snapshot &o) const
    {
        return command == o.command && flash == o.flash && awaiting == o.awaiting && connected == o.connected
            && silent == o.silent;
    }
};

bool commandKnown(quint8 code)
{
    switch (code) {
    case Frame::CmdIdle:
    case Frame::CmdWriteChar:
    case Frame::CmdWriteParams:
    case Frame::CmdReadParams:
    case Frame::CmdPollTelemetry:
        return true;
    default:
        return false;
    }
}

class Harness
{
public:
    void receive(const quint8 *bytes, qsizetype length)
    {
        // The frames a parser of its own finds in the same bytes: the ones
        // the session may answer, and no others.
        std::vector<std::vector<quint8>> frames;
        reference.feedBytes(bytes, length, [&](const quint8 *frame) {
            FUZZ_CHECK(frame[0] == Frame::Header0 && frame[1] == Frame::Header1);
            FUZZ_CHECK(Frame::frameCrcMatches(frame));
            frames.emplace_back(frame, frame + Frame::Size);
        });

        const Snapshot before(session);
        const bool waitingBefore = session.bootloaderWaiting();
        const std::vector<LinkSession::Reply> replies = session.receive(bytes, length, charIndex);
        // The bootloader's answer to the probe: only while no link frame has
        // come, told once, and it changes nothing of the link's state.
        if (!replies.empty() && replies.back().kind == LinkSession::Reply::BootloaderWaiting) {
            FUZZ_CHECK(frames.empty() && replies.size() == 1 && !waitingBefore && session.bootloaderWaiting());
            FUZZ_CHECK(!before.connected && Snapshot(session) == before);
            return;
        }
        FUZZ_CHECK(replies.size() == frames.size());
        if (replies.empty()) {
            FUZZ_CHECK(Snapshot(session) == before);
            checkState();
            return;
        }

        bool connected = before.connected;
        bool flashPending = before.flash != 0;
        for (size_t i = 0; i < replies.size(); ++i)
            checkReply(replies[i], frames[i].data(), connected, flashPending);
        FUZZ_CHECK(session.isConnected());
        FUZZ_CHECK(session.pollsSinceReply() == 0);
        checkState();
    }

    // A quiet line, then a damaged frame: nothing may come of the frame.
    void receiveDamaged(const quint8 *body, size_t bodySize, quint8 bit)
    {
        const QByteArray quiet(Frame::Size - 1, '\0');
        for (int round = 0; round < 8 && (round == 0 || reference.rxState() != 0); ++round)
            receive(reinterpret_cast<const quint8 *>(quiet.constData()), quiet.size());
        FUZZ_CHECK(reference.rxState() == 0);

        quint8 frame[Frame::Size] = {Frame::Header0, Frame::Header1};
        std::memcpy(frame + 2, body, bodySize);
        Frame::sealFrame(frame);
        frame[62 + (bit >> 3) % 2] ^= quint8(1u << (bit & 7));
        FUZZ_CHECK(!Frame::frameCrcMatches(frame));

        const Snapshot before(session);
        // No link reply; its bytes may still hold the bootloader's answer to a probe.
        const std::vector<LinkSession::Reply> &replies = session.receive(frame, Frame::Size, charIndex);
        FUZZ_CHECK(replies.empty()
                   || (replies.size() == 1 && replies.front().kind == LinkSession::Reply::BootloaderWaiting));
        FUZZ_CHECK(Snapshot(session) == before);
        reference.feedBytes(frame, Frame::Size, [](const quint8 *) { FUZZ_CHECK(!"damaged frame taken"); });
    }

    void poll()
    {
        const Snapshot before(session);
        const bool timesOut = before.silent > timeoutPolls;
        const LinkSession::Poll p = session.nextPoll(state);
        const quint8 *f = p.frame.data();
        FUZZ_CHECK(f[0] == Frame::Header0 && f[1] == Frame::Header1);
        FUZZ_CHECK(Frame::frameCrcMatches(f));
        FUZZ_CHECK(f[4] == before.flash);
        FUZZ_CHECK(f[5] == before.command);
        // The bootloader probe goes out in place of a frame: only while not connected.
        FUZZ_CHECK(p.uploading == (before.command == Frame::CmdWriteParams && !p.probeBootloader));
        FUZZ_CHECK(!p.probeBootloader || !before.connected);
        if (before.command == Frame::CmdWriteChar)
            FUZZ_CHECK(f[6] == state.charIndex);
        // A record read from the module goes back to it as it came.
        if (before.command == Frame::CmdWriteParams && recordSet)
            FUZZ_CHECK(std::memcmp(f + 6, record + 6, 14) == 0);
        FUZZ_CHECK(p.timedOut == (timesOut && before.connected));
        if (timesOut) {
            FUZZ_CHECK(!session.isConnected());
            FUZZ_CHECK(session.pendingCommand() == Frame::CmdReadParams && session.awaitsReply());
            FUZZ_CHECK(session.pollsSinceReply() == before.silent);
        } else {
            FUZZ_CHECK(Snapshot(session).command == before.command);
            FUZZ_CHECK(session.pollsSinceReply() == before.silent + 1);
        }
        checkState();
    }

    void command(quint8 code)
    {
        session.sendCommand(code);
        FUZZ_CHECK(session.pendingCommand() == code && session.awaitingReply());
        checkState();
    }

    void connect()
    {
        session.startConnection();
        FUZZ_CHECK(!session.isConnected() && session.flashRequest() == 0);
        FUZZ_CHECK(session.pendingCommand() == Frame::CmdReadParams && session.awaitsReply());
        checkState();
    }

    void disconnect()
    {
        session.endConnection();
        FUZZ_CHECK(!session.isConnected() && session.flashRequest() == 0);
        FUZZ_CHECK(session.pendingCommand() == Frame::CmdIdle && !session.awaitsReply());
        checkState();
    }

    void setTimeoutPolls(int polls)
    {
        session.setTimeoutPolls(polls);
        timeoutPolls = qBound(0, polls, 0xFFFF - 1);
    }

    LinkSession session;
    FrameParser reference;
    DeviceState state;
    quint8 charIndex = 0;
    int timeoutPolls = LinkSession::DefaultTimeoutPolls;
    quint8 record[Frame::Size] = {};  ///< bytes 6..19: the record state.params was decoded from
    bool recordSet = false;

private:
    void checkState()
    {
        FUZZ_CHECK(commandKnown(session.pendingCommand()));
    }

    void checkReply(const LinkSession::Reply &reply, const quint8 *frame, bool &connected, bool &flashPending)
    {
        FUZZ_CHECK(reply.linkUp == !connected);
        connected = true;
        FUZZ_CHECK(reply.deviceType == frame[2] && reply.firmwareVersion == frame[3]);

        const bool flashAnswer = frame[4] == Frame::FlashSaved || frame[4] == Frame::FlashFailed;
        FUZZ_CHECK(reply.flashAnswer.has_value() == (flashAnswer && flashPending));
        if (reply.flashAnswer)
            FUZZ_CHECK(quint16(*reply.flashAnswer) == frame[4]);
        if (flashAnswer)
            flashPending = false;

        using Kind = LinkSession::Reply::Kind;
        switch (reply.kind) {
        case Kind::ParametersWritten:
            FUZZ_CHECK(frame[5] == Frame::CmdWriteParams);
            break;
        case Kind::Parameters: {
            FUZZ_CHECK(frame[5] == Frame::CmdReadParams);
            DeviceState decoded;
            decoded.params = reply.parameters;
            quint8 written[Frame::Size];
            Frame::buildFrame(written, Frame::CmdWriteParams, 0, decoded);
            FUZZ_CHECK(std::memcmp(written + 6, frame + 6, 14) == 0);
            break;
        }
        case Kind::LateParameters:
            FUZZ_CHECK(frame[5] == Frame::CmdReadParams);
            break;
        case Kind::Telemetry:
            FUZZ_CHECK(frame[5] == Frame::CmdPollTelemetry);
            break;
        case Kind::CharacterAccepted:
        case Kind::CharacterRejected:
            FUZZ_CHECK(frame[5] == Frame::CmdWriteChar && frame[6] == charIndex && reply.charIndex == charIndex);
            FUZZ_CHECK((reply.kind == Kind::CharacterRejected) == (frame[7] == 0));
            break;
        case Kind::BootloaderWaiting:
            FUZZ_CHECK(!"a link frame taken for the bootloader's answer");
            break;
        case Kind::Other:
            FUZZ_CHECK(frame[5] != Frame::CmdWriteParams && frame[5] != Frame::CmdReadParams
                       && frame[5] != Frame::CmdPollTelemetry
                       && (frame[5] != Frame::CmdWriteChar || frame[6] != charIndex));
            break;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const quint8 commands[] = {Frame::CmdWriteChar, Frame::CmdWriteParams, Frame::CmdReadParams,
                                      Frame::CmdPollTelemetry};
    Input in(data, size);
    Harness h;
    while (!in.atEnd()) {
        switch (in.byte() % 10) {
        case 0: {
            size_t taken = 0;
            const quint8 *bytes = in.bytes(in.byte(), &taken);
            h.receive(bytes, qsizetype(taken));
            break;
        }
        case 1:
            h.poll();
            break;
        case 2:
            h.command(commands[in.byte() % 4]);
            break;
        case 3:
            h.session.setFlashRequest(in.byte());
            break;
        case 4:
            h.connect();
            break;
        case 5:
            h.disconnect();
            break;
        case 6:
            h.setTimeoutPolls(int(in.byte()) - 2);
            break;
        case 7:
            h.charIndex = in.byte();
            h.state.charIndex = h.charIndex;
            break;
        case 8: {
            const quint8 bit = in.byte();
            size_t taken = 0;
            const quint8 *body = in.bytes(60, &taken);
            h.receiveDamaged(body, taken, bit);
            break;
        }
        case 9: {
            size_t taken = 0;
            const quint8 *bytes = in.bytes(14, &taken);
            std::memset(h.record, 0, sizeof h.record);
            std::memcpy(h.record + 6, bytes, taken);
            h.state.params = OsdParameters::decodeFrom(h.record);
            h.recordSet = true;
            break;
        }
        }
    }
    return 0;
}
