#include "frameparser.h"

#include <QByteArray>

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
            // Once collecting, take exactly 62 bytes whatever they hold.
            buffer[index++] = b;
            if (index >= Frame::Size) {
                state = Hunting;
                index = 2;
                buffer[0] = Frame::Header0;
                buffer[1] = Frame::Header1;
                if (Frame::frameCrcMatches(buffer) && dispatch)
                    dispatch(buffer);
            }
            break;
        }
    }
}
