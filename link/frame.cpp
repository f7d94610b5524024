/*
 * buildFrame zeroes a 64-byte frame, sets the header and flash byte, copies the pending command's
 * payload from the DeviceState it is given, then seals it; frameCrcMatches recomputes that seal on
 * received frames.
 */
#include "frame.h"

#include "crc16.h"

#include <cstring>

namespace Frame {

void sealFrame(quint8 *frame)
{
    const quint16 crc = crc16(frame, Size - 2);
    frame[62] = quint8(crc >> 8);
    frame[63] = quint8(crc & 0xFF);
}

bool frameCrcMatches(const quint8 *frame)
{
    return crc16(frame, Size - 2) == quint16((frame[62] << 8) | frame[63]);
}

void buildFrame(quint8 *tx, quint8 pendingCommand, quint8 flashRequest, const DeviceState &state)
{
    // The device type, firmware version and any unused payload bytes stay zero, and the CRC covers
    // them.
    std::memset(tx, 0, Size);
    tx[0] = Header0;
    tx[1] = Header1;
    tx[4] = flashRequest;

    switch (pendingCommand) {
    case CmdWriteChar:
        tx[5] = CmdWriteChar;
        tx[6] = state.charIndex;
        // 54 of the 64 stored bytes, into bytes 8..61; byte 7 stays zero.
        std::memcpy(tx + 8, state.charBuffer.data(), CharPayloadSize);
        break;
    case CmdWriteParams:
        tx[5] = CmdWriteParams;
        state.params.encodeTo(tx);
        break;
    case CmdReadParams:
    case CmdPollTelemetry:
        tx[5] = pendingCommand;
        break;
    default:
        // Idle, and any code the link never sets: a frame with no command.
        break;
    }
    sealFrame(tx);
}

} // namespace Frame
