#ifndef FRAME_H
#define FRAME_H

#include "devicestate.h"

#include <QtGlobal>

// The 64-byte link frame: 0xAB 0xCD, device type, firmware version, flash byte,
// command/reply code, payload in bytes 6..61, big-endian CRC in bytes 62..63.
namespace Frame {

constexpr int Size = 64;
constexpr quint8 Header0 = 0xAB;
constexpr quint8 Header1 = 0xCD;
constexpr int CharPayloadSize = 54;  ///< bytes of a MAX7456 character carried by one frame

enum Command : quint8 {
    CmdIdle = 0,
    CmdWriteChar = 1,
    CmdWriteParams = 2,
    CmdReadParams = 18,
    CmdPollTelemetry = 33,
};

enum FlashAnswer : quint8 {
    FlashSaved = 0x01,
    FlashFailed = 0x81,
};

// Fills tx (64 bytes) for the given command state and device state. The caller
// announces status 251 when it encodes CmdWriteParams.
void buildFrame(quint8 *tx, quint8 pendingCommand, quint8 flashRequest, const DeviceState &state);

// Stores the CRC of bytes 0..61 in bytes 62 (high) and 63 (low).
void sealFrame(quint8 *frame);

// True when bytes 62..63 hold the CRC of bytes 0..61.
bool frameCrcMatches(const quint8 *frame);

} // namespace Frame

#endif
