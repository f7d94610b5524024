#ifndef FRAMEPARSER_H
#define FRAMEPARSER_H

#include "frame.h"

#include <QtGlobal>
#include <functional>

// Byte-wise receiver of link frames. Its position survives between reads (and
// between connections), so a frame may arrive split over any number of reads.
// A frame whose CRC fails is searched for the next header before more bytes
// are taken, so a false header costs no real frame.
class FrameParser
{
public:
    using Dispatcher = std::function<void(const quint8 *frame)>;

    // Feeds the bytes of one read in order; calls dispatch once per complete
    // frame whose CRC matches, with the 64-byte receive buffer. Damaged frames
    // and bytes outside frames are dropped silently.
    void feedBytes(const quint8 *data, qsizetype length, const Dispatcher &dispatch);
    void feedBytes(const QByteArray &data, const Dispatcher &dispatch);

    quint16 rxState() const { return state; }
    quint16 rxIndex() const { return index; }

private:
    void resynchronise();

    enum : quint16 { Hunting = 0, SeenHeader0 = 1, Collecting = 2 };

    quint16 state = Hunting;
    quint16 index = 2;
    quint8 buffer[Frame::Size] = {};
};

#endif
