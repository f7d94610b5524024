#ifndef READSIZES_H
#define READSIZES_H

#include <QByteArray>
#include <QtGlobal>

// Sizes of successive reads, as a serial port hands a stream over: one seed
// byte from the input picks the largest read and the sequence, so the fuzzer
// explores splits as well as contents.
class ReadSizes
{
public:
    explicit ReadSizes(quint8 seed)
        : state(seed), largest(1 + seed % 97)
    {
    }

    qsizetype next()
    {
        state = state * 1103515245u + 12345u;
        return 1 + qsizetype((state >> 16) % largest);
    }

    // Calls feed(QByteArray) once per read, in order.
    template <typename Feed>
    void split(const QByteArray &stream, Feed &&feed)
    {
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype size = qMin(next(), stream.size() - at);
            feed(stream.mid(at, size));
            at += size;
        }
    }

private:
    quint32 state;
    quint32 largest;
};

#endif
