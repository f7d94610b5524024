#ifndef CRC16_H
#define CRC16_H

#include <QtGlobal>

// CRC-16/XMODEM (polynomial 0x1021, initial 0, not reflected, no final XOR),
// computed a nibble at a time. Shared by the link frames and the bootloader frames.
quint16 crc16(const quint8 *data, qsizetype length);

// Continues a CRC over more bytes, for data that arrives in pieces.
quint16 crc16Update(quint16 crc, const quint8 *data, qsizetype length);

#endif
