#include "osdparameters.h"

#include <cmath>
#include <limits>

namespace {
void putInt16(quint8 *p, qint16 v)
{
    p[0] = quint8(quint16(v) & 0xFF);
    p[1] = quint8(quint16(v) >> 8);
}

qint16 getInt16(const quint8 *p)
{
    return qint16(quint16(p[0] | (p[1] << 8)));
}
}

qint16 OsdParameters::voltageToWire(float volts)
{
    // The float nearest a tenth (0.7 read back from the module, or typed in)
    // can lie just below it, and truncating would send one tenth less. Any
    // float within one step of a tenth stands for that tenth; no value a user
    // types with two decimals is that close to the next one.
    const float nudged = std::nextafter(volts, std::copysign(std::numeric_limits<float>::infinity(), volts));
    const double tenths = std::trunc(double(nudged) * 10.0);
    // Same result as the x86 conversion the module's tools were written against:
    // out of range gives the "integer indefinite" value.
    if (!(tenths >= -32768.0 && tenths <= 32767.0))
        return qint16(-32768);
    return qint16(tenths);
}

void OsdParameters::encodeTo(quint8 *frame) const
{
    putInt16(frame + 6, voltageToWire(voltageAlarm));
    putInt16(frame + 8, distanceAlarm);
    putInt16(frame + 10, heightMaxAlarm);
    putInt16(frame + 12, heightMinAlarm);
    frame[14] = satCountAlarm;
    frame[15] = reserved1;
    frame[16] = reserved2;
    frame[17] = rightIndent;
    frame[18] = leftIndent;
    frame[19] = screenType;
}

OsdParameters OsdParameters::decodeFrom(const quint8 *frame)
{
    OsdParameters p;
    p.voltageAlarm = float(getInt16(frame + 6) / 10.0);
    p.distanceAlarm = getInt16(frame + 8);
    p.heightMaxAlarm = getInt16(frame + 10);
    p.heightMinAlarm = getInt16(frame + 12);
    p.satCountAlarm = frame[14];
    p.reserved1 = frame[15];
    p.reserved2 = frame[16];
    p.rightIndent = frame[17];
    p.leftIndent = frame[18];
    p.screenType = frame[19];
    return p;
}

bool OsdParameters::operator==(const OsdParameters &o) const
{
    return screenType == o.screenType && voltageAlarm == o.voltageAlarm
        && satCountAlarm == o.satCountAlarm && distanceAlarm == o.distanceAlarm
        && heightMaxAlarm == o.heightMaxAlarm && heightMinAlarm == o.heightMinAlarm
        && reserved1 == o.reserved1 && reserved2 == o.reserved2
        && rightIndent == o.rightIndent && leftIndent == o.leftIndent;
}
