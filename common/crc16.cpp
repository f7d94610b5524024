/*
 * Table-driven CRC, four bits per step; crc16 is crc16Update started from 0, so updating crc16(a)
 * with b equals crc16 over a then b.
 */
#include "crc16.h"

namespace {
const quint16 nibbleTable[16] = {
    0x0000, 0x1021, 0x2042, 0x3063, 0x4084, 0x50A5, 0x60C6, 0x70E7,
    0x8108, 0x9129, 0xA14A, 0xB16B, 0xC18C, 0xD1AD, 0xE1CE, 0xF1EF,
};
}

quint16 crc16Update(quint16 crc, const quint8 *data, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 b = data[i];
        // The crc's top four bits XOR the data nibble index the table; the high nibble goes first,
        // then the low one.
        crc = quint16(crc << 4) ^ nibbleTable[(crc >> 12) ^ (b >> 4)];
        crc = quint16(crc << 4) ^ nibbleTable[(crc >> 12) ^ (b & 0x0F)];
    }
    return crc;
}

quint16 crc16(const quint8 *data, qsizetype length)
{
    return crc16Update(0, data, length);
}
