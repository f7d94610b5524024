#ifndef OSDPARAMETERS_H
#define OSDPARAMETERS_H

#include <QtGlobal>

// The module's OSD parameter record. On the wire it occupies bytes 6 to 19 of a
// write-parameters (2) or read-parameters reply (18) frame.
struct OsdParameters
{
    quint8 screenType = 0;      ///< 1 attitude screen, 2 position screen
    float voltageAlarm = 0.0f;  ///< volts; travels in tenths, truncated
    quint8 satCountAlarm = 0;
    qint16 distanceAlarm = 0;   ///< metres
    qint16 heightMaxAlarm = 0;  ///< metres
    qint16 heightMinAlarm = 0;  ///< metres
    quint8 reserved1 = 0;       ///< carried through unchanged
    quint8 reserved2 = 0;       ///< carried through unchanged
    quint8 rightIndent = 0;     ///< 0xFF on, 0 off
    quint8 leftIndent = 0;      ///< 1 on, 0 off

    // Writes the record into bytes 6 to 19 of a 64-byte frame.
    void encodeTo(quint8 *frame) const;
    // Reads the record from bytes 6 to 19 of a 64-byte frame.
    static OsdParameters decodeFrom(const quint8 *frame);

    // Volts as the module receives them: times 10, truncated toward zero;
    // anything outside the 16-bit range (or not a number) becomes 0x8000.
    static qint16 voltageToWire(float volts);

    bool operator==(const OsdParameters &other) const;
};

#endif
