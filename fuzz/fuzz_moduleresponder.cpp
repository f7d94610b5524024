// The simulated module's application side, which the link tests trust.
//
// Input: byte 0 picks the read sizes, byte 1 the faults it plays (one bit
// each), the rest is what the host sends.
// Checks:
// - it counts exactly the frames the host's own parser finds in the stream,
//   however the stream is split;
// - every reply a host would accept is a frame from device type 6 answering,
//   in order, one of the requests;
// - without faults it answers every request with one 64-byte frame with a
//   matching CRC, and keeps the last payload of every character it was sent.
#include "frame.h"
#include "frameparser.h"
#include "fuzzcheck.h"
#include "moduleresponder.h"
#include "readsizes.h"

#include <QByteArray>

#include <array>

namespace {

ModuleFaults faultsFrom(quint8 bits)
{
    ModuleFaults f;
    if (bits & 0x01)
        f.damageCrcEvery = 3;
    if (bits & 0x02)
        f.noiseBytes = 7;
    if (bits & 0x04)
        f.rejectCharIndex = 1;
    if (bits & 0x08)
        f.neverAckChars = true;
    if (bits & 0x10)
        f.wrongAckIndex = true;
    if (bits & 0x20)
        f.failFlash = true;
    if (bits & 0x40)
        f.ignoredCommand = Frame::CmdReadParams;
    if (bits & 0x80)
        f.silentAfterFrames = 5;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const quint8 faultBits = data[1];
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    QByteArray requestCodes;
    std::array<QByteArray, ModuleResponder::CharCount> lastCharacter;
    FrameParser host;
    host.feedBytes(stream, [&](const quint8 *frame) {
        requestCodes.append(char(frame[5]));
        if (frame[5] == Frame::CmdWriteChar)
            lastCharacter[frame[6]] = QByteArray(reinterpret_cast<const char *>(frame + 8), Frame::CharPayloadSize);
    });

    ModuleResponder module;
    module.setFaults(faultsFrom(faultBits));
    QByteArray out;
    ReadSizes(data[0]).split(stream, [&](const QByteArray &read) { out += module.feed(read); });
    FUZZ_CHECK(module.framesReceived() == requestCodes.size());

    // A whole-stream feed of a twin gives the same bytes: the split changes nothing.
    ModuleResponder twin;
    twin.setFaults(faultsFrom(faultBits));
    FUZZ_CHECK(twin.feed(stream) == out);

    QByteArray replyCodes;
    FrameParser reader;
    reader.feedBytes(out, [&](const quint8 *reply) {
        FUZZ_CHECK(reply[2] == ModuleResponder::DeviceType);
        replyCodes.append(char(reply[5]));
    });
    qsizetype next = 0;
    for (const char code : replyCodes) {
        while (next < requestCodes.size() && requestCodes[next] != code)
            ++next;
        FUZZ_CHECK(next < requestCodes.size());
        ++next;
    }

    if (faultBits == 0) {
        FUZZ_CHECK(out.size() == requestCodes.size() * Frame::Size);
        FUZZ_CHECK(replyCodes == requestCodes);
        for (int index = 0; index < ModuleResponder::CharCount; ++index)
            FUZZ_CHECK(module.character(index) == lastCharacter[size_t(index)]);
    }
    return 0;
}
