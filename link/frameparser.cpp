#include "frameparser.h"

#include <QByteArray>

#include <cstring>

void FrameParser::feedBytes(const QByteArray &data, const Dispatcher &dispatch)
{
    feedBytes(reinterpret_cast<const quint8 *>(data.constData()), data.size(), dispatch);
}

void FrameParser::feedBytes(const quint8 *data, qsizetype length, const Dispatcher &dispatch)
{
    for (qsizetype i = 0; i < length; ++i) {
        const quint8 b = data[i];
        switch (state) {
        case Hunting:
            if (b == Frame::Header0)
                state = SeenHeader0;
            break;
        case SeenHeader0:
            if (b == Frame::Header1)
                state = Collecting;
            else if (b != Frame::Header0)
                state = Hunting;
            break;
        default:
            // Header bytes inside a frame are data; they matter only if the frame fails.
            buffer[index++] = b;
            if (index >= Frame::Size) {
                buffer[0] = Frame::Header0;
                buffer[1] = Frame::Header1;
                if (Frame::frameCrcMatches(buffer)) {
                    state = Hunting;
                    index = 2;
                    if (dispatch)
                        dispatch(buffer);
                } else {
                    resynchronise();
                }
            }
            break;
        }
    }
}

void FrameParser::resynchronise()
{
    // The failed frame may have begun at a false header (line noise, a stray
    // AB CD): the real header can lie among the bytes already taken. Continue
    // from the first one found there rather than from the next byte to come.
    for (int at = 2; at < Frame::Size - 1; ++at) {
        if (buffer[at] == Frame::Header0 && buffer[at + 1] == Frame::Header1) {
            std::memmove(buffer + 2, buffer + at + 2, size_t(Frame::Size - at - 2));
            index = quint16(Frame::Size - at);
            state = Collecting;
            return;
        }
    }
    index = 2;
    state = buffer[Frame::Size - 1] == Frame::Header0 ? SeenHeader0 : Hunting;
}
