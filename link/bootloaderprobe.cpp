/*
 * Builds the bootloader's Connect frame and spots a loader reply in received bytes with a
 * five-state machine: sync 0xEB, sync 0x90, the payload length 5 twice, then seven bytes of
 * status, value and CRC. feed() stops at the first good reply and keeps returning true until
 * reset() clears it. A payload whose CRC fails is scanned again by a one-level recursive feed().
 */
#include "bootloaderprobe.h"

#include "crc16.h"

#include <cstring>

namespace {

constexpr quint8 Sync0 = 0xEB;
constexpr quint8 Sync1 = 0x90;
constexpr quint8 ConnectCommand = 1;
constexpr char ConnectMagic[] = "@QOR$";
constexpr int ConnectPayloadSize = 10;  ///< command, magic, head word
constexpr quint8 ReplyPayloadSize = 5;  ///< status, value

} // namespace

std::array<quint8, BootloaderProbe::FrameSize> BootloaderProbe::connectFrame()
{
    std::array<quint8, FrameSize> frame{};
    frame[0] = Sync0;
    frame[1] = Sync1;
    // The length is written twice, 10 and 10, as the probe expects 5 and 5 in a reply.
    frame[2] = ConnectPayloadSize;
    frame[3] = ConnectPayloadSize;
    quint8 *payload = frame.data() + 4;
    payload[0] = ConnectCommand;
    // Copies the five magic characters without the string's terminator; the zero-filled array
    // leaves payload[6..9] as the zero head word.
    std::memcpy(payload + 1, ConnectMagic, 5);
    // payload[6..9]: the head word, zeros
    const quint16 crc = crc16(payload, ConnectPayloadSize);
    // The CRC covers only the 10 payload bytes and lands high byte first in bytes 14 and 15.
    frame[4 + ConnectPayloadSize] = quint8(crc >> 8);
    frame[5 + ConnectPayloadSize] = quint8(crc & 0xFF);
    return frame;
}

void BootloaderProbe::reset()
{
    state = State::Hunting;
    collected = 0;
    found = false;
}

bool BootloaderProbe::feed(const quint8 *data, qsizetype length)
{
    // Bytes after a good reply are left unread, and once found a call returns at once.
    for (qsizetype i = 0; i < length && !found; ++i) {
        const quint8 b = data[i];
        switch (state) {
        case State::Hunting:
            if (b == Sync0)
                state = State::SeenSync0;
            break;
        case State::SeenSync0:
            // A repeated 0xEB keeps SeenSync0, so EB EB 90 still starts a frame.
            if (b == Sync1)
                state = State::Length;
            else if (b != Sync0)
                state = State::Hunting;
            break;
        case State::Length:
            // A wrong length that is itself 0xEB may be the start of the real frame.
            state = b == ReplyPayloadSize ? State::RepeatLength : (b == Sync0 ? State::SeenSync0 : State::Hunting);
            break;
        case State::RepeatLength:
            collected = 0;
            state = b == ReplyPayloadSize ? State::Payload : (b == Sync0 ? State::SeenSync0 : State::Hunting);
            break;
        case State::Payload:
            payload[size_t(collected++)] = b;
            if (collected == int(payload.size())) {
                state = State::Hunting;
                // The CRC over a payload followed by its own CRC, high byte first, is 0.
                found = crc16(payload.data(), qsizetype(payload.size())) == 0;
                // A false start (a link frame's bytes, noise) may hide the real
                // reply's start among the bytes just taken: look again from there.
                if (!found) {
                    // The nine bytes after the false start's two syncs. For a false start EB 90 05
                    // 05 followed by a real EB 90 05 05 s v v, the rescan reaches Payload with
                    // three bytes collected, and the outer loop supplies the rest. Nine bytes
                    // cannot hold an 11-byte reply, so the recursion goes no deeper.
                    const std::array<quint8, ReplySize - 2> taken{ReplyPayloadSize, ReplyPayloadSize, payload[0],
                                                                   payload[1], payload[2], payload[3], payload[4],
                                                                   payload[5], payload[6]};
                    feed(taken.data(), qsizetype(taken.size()));
                }
            }
            break;
        }
    }
    return found;
}
