/*
 * Builds and reads the bootloader's frames. Payload builders fill a caller's buffer and return its
 * length, buildFrame wraps a payload in sync bytes, a doubled length and a CRC, and parseReplies
 * runs a byte-by-byte state machine to find replies whose CRC checks. The rest is file and budget
 * arithmetic.
 */
#include "loaderprotocol.h"

#include "crc16.h"

#include <cstring>
#include <limits>

namespace LoaderProtocol {

quint16 calculateCrc16(const quint8 *data, unsigned int length)
{
    // An empty payload gets 0 without calling crc16.
    return length == 0 ? 0 : crc16(data, qsizetype(length));
}

quint32 readLittleEndian32(const quint8 *bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16
        | quint32(bytes[3]) << 24;
}

void writeLittleEndian32(quint8 *bytes, quint32 value)
{
    bytes[0] = quint8(value);
    bytes[1] = quint8(value >> 8);
    bytes[2] = quint8(value >> 16);
    bytes[3] = quint8(value >> 24);
}

int buildFrame(quint8 *frame, const quint8 *payload, quint8 length)
{
    frame[0] = Sync0;
    frame[1] = Sync1;
    frame[2] = length;
    frame[3] = length;
    std::memcpy(frame + HeaderSize, payload, length);
    const quint16 crc = calculateCrc16(payload, length);
    // The CRC follows the payload, high byte first, so a 1-byte bare command makes a 4 + 1 + 2 =
    // 7-byte frame and a 5-byte reply an 11-byte one.
    frame[HeaderSize + length] = quint8(crc >> 8);
    frame[HeaderSize + length + 1] = quint8(crc);
    return HeaderSize + length + CrcSize;
}

int connectPayload(quint8 *payload, const quint8 headWord[HeadWordSize])
{
    payload[0] = Connect;
    std::memcpy(payload + 1, ConnectMagic, 5);
    std::memcpy(payload + 6, headWord, HeadWordSize);
    return ConnectPayloadSize;
}

int offsetBlockPayload(quint8 *payload, Command command, quint32 offset,
                       const quint8 *block, int blockLength)
{
    payload[0] = command;
    writeLittleEndian32(payload + 1, offset);
    // The offset takes bytes 1 to 4, so the block starts at OffsetPayloadSize; a block of up to
    // MaxBlock fits a MaxPayload buffer.
    std::memcpy(payload + OffsetPayloadSize, block, size_t(blockLength));
    return OffsetPayloadSize + blockLength;
}

int erasePayload(quint8 *payload, quint32 bodySize)
{
    payload[0] = EraseFlash;
    writeLittleEndian32(payload + 1, bodySize);
    return OffsetPayloadSize;
}

int bareCommandPayload(quint8 *payload, Command command)
{
    payload[0] = command;
    return 1;
}

int buildReply(quint8 *frame, quint8 status, quint32 value)
{
    quint8 payload[ReplyPayloadSize];
    payload[0] = status;
    writeLittleEndian32(payload + 1, value);
    return buildFrame(frame, payload, ReplyPayloadSize);
}

bool parseReplies(const quint8 *source, int count, quint8 *destination)
{
    enum { Hunting, SeenSync0, ReadLength, RepeatLength, Collecting } state = Hunting;
    int length = 0;
    int received = 0;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const quint8 b = source[i];
        switch (state) {
        case Hunting:
            if (b == Sync0)
                state = SeenSync0;
            break;
        case SeenSync0:
            // A repeated Sync0 keeps waiting for Sync1, so Sync0 Sync0 Sync1 still starts a frame.
            if (b == Sync1)
                state = ReadLength;
            else if (b != Sync0)
                state = Hunting;
            break;
        case ReadLength:
            length = b;
            state = RepeatLength;
            break;
        case RepeatLength:
            // The length byte must come twice; on a mismatch the candidate is dropped and hunting
            // resumes with the next byte.
            if (b == length) {
                received = 0;
                state = Collecting;
            } else {
                state = Hunting;
            }
            break;
        case Collecting:
            destination[received++] = b;
            if (received == length + CrcSize) {
                // A frame counts when the CRC over its payload and its two CRC bytes comes to 0;
                // either way its bytes are consumed and the scan hunts for the next sync.
                if (calculateCrc16(destination, unsigned(received)) == 0)
                    found = true;
                state = Hunting;
            }
            break;
        }
    }
    return found;
}

quint64 Budgets::eraseMs(quint32 bodySize) const
{
    // A started KiB counts whole: 1025 bytes make 2 KiB, and 65536 bytes with the default figures
    // give 10000 + 64 × 100 = 16400 ms.
    const quint64 kib = (quint64(bodySize) + 1023) / 1024;
    // Saturates: a caller's huge figures mean "no limit", not a short wait.
    if (erasePerKiBMs != 0 && kib > (std::numeric_limits<quint64>::max() - eraseBaseMs) / erasePerKiBMs)
        return std::numeric_limits<quint64>::max();
    return eraseBaseMs + kib * erasePerKiBMs;
}

Reply decodeReply(const quint8 *payload)
{
    return Reply{payload[0], readLittleEndian32(payload + 1)};
}

// A 4-byte file has an empty body and passes, 20 bytes give a 16-byte body and pass, 3 or 21 bytes
// fail.
bool bodySizeValid(qint64 fileSize)
{
    // The body's size travels as 32 bits: a larger one would be erased and loaded cut short.
    return fileSize >= HeadWordSize && fileSize - HeadWordSize <= qint64(0xFFFFFFFFu)
        && (fileSize - HeadWordSize) % BodyAlignment == 0;
}

quint32 progressPercent(quint32 filePosition, quint32 bodySize)
{
    // An empty body reads as done; otherwise integer division, so position 68 of a 128-byte body
    // gives 6800 / 128 = 53.
    return bodySize == 0 ? 100 : quint32(filePosition * 100u) / bodySize;
}

} // namespace LoaderProtocol
