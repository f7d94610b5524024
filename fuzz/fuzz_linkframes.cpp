// The link's receive side: the byte-wise frame parser, fed a stream in reads
// of varying sizes, and the decoding of every frame it hands on.
//
// Input: byte 0 picks the read sizes, the rest is the stream from the module.
// Checks:
// - only whole frames come out, each starting AB CD with a matching CRC;
// - the parser's position is always one of its three states, the index
//   inside the frame;
// - the same stream split into other reads gives the same frames;
// - whatever came before, a quiet line and then a good frame bring that frame out;
// - a parameter record decoded and encoded again gives the bytes it came from,
//   so writing back what was read changes nothing in the module.
// What the replies mean to the link's session: fuzz_linksession.
#include "devicestate.h"
#include "frame.h"
#include "frameparser.h"
#include "fuzzcheck.h"
#include "osdparameters.h"
#include "readsizes.h"

#include <QByteArray>
#include <QList>

#include <cstring>

namespace {

bool positionValid(const FrameParser &parser)
{
    switch (parser.rxState()) {
    case 0:
    case 1:
        return parser.rxIndex() == 2;
    case 2:
        return parser.rxIndex() >= 2 && parser.rxIndex() < Frame::Size;
    default:
        return false;
    }
}

void checkFrame(const quint8 *frame)
{
    FUZZ_CHECK(frame[0] == Frame::Header0 && frame[1] == Frame::Header1);
    FUZZ_CHECK(Frame::frameCrcMatches(frame));

    const OsdParameters params = OsdParameters::decodeFrom(frame);
    DeviceState state;
    state.params = params;
    quint8 written[Frame::Size];
    Frame::buildFrame(written, Frame::CmdWriteParams, 0, state);
    FUZZ_CHECK(std::memcmp(written + 6, frame + 6, 14) == 0);
    FUZZ_CHECK(Frame::frameCrcMatches(written));
}

QList<QByteArray> feed(FrameParser &parser, const QByteArray &bytes)
{
    QList<QByteArray> frames;
    parser.feedBytes(bytes, [&frames](const quint8 *frame) {
        checkFrame(frame);
        frames.append(QByteArray(reinterpret_cast<const char *>(frame), Frame::Size));
    });
    FUZZ_CHECK(positionValid(parser));
    return frames;
}

QByteArray goodFrame()
{
    quint8 frame[Frame::Size] = {};
    frame[0] = Frame::Header0;
    frame[1] = Frame::Header1;
    frame[2] = 6;
    frame[5] = Frame::CmdPollTelemetry;
    frame[20] = 0x5A;
    Frame::sealFrame(frame);
    return QByteArray(reinterpret_cast<const char *>(frame), Frame::Size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    FrameParser whole;
    const QList<QByteArray> frames = feed(whole, stream);
    FUZZ_CHECK(frames.size() <= stream.size() / Frame::Size);

    FrameParser split;
    QList<QByteArray> splitFrames;
    ReadSizes(data[0]).split(stream, [&](const QByteArray &read) { splitFrames += feed(split, read); });
    FUZZ_CHECK(splitFrames == frames);
    FUZZ_CHECK(split.rxState() == whole.rxState() && split.rxIndex() == whole.rxIndex());

    // 62 bytes complete any frame begun; the zeros after it hold no header.
    const QByteArray good = goodFrame();
    const QList<QByteArray> after = feed(whole, QByteArray(Frame::Size - 1, '\0') + good);
    FUZZ_CHECK(!after.isEmpty() && after.last() == good);
    return 0;
}
