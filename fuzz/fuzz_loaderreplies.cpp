// The loader's reply side: the reply parser over any bytes, and the status
// read of BootflashLib over a line that delivers the input.
//
// Input: the bytes the module sends while the loader waits for replies.
// Checks:
// - the parser writes only inside its 257-byte destination (ASan sees the rest);
// - whatever came before, a quiet line and a good reply are read as that reply;
// - a status other than "no valid reply" (23) or "short reply" (26) comes only
//   from 11 bytes that are exactly one reply frame with a matching CRC, and
//   the value is stored only then.
#include "bootflashlib.h"
#include "fuzzcheck.h"
#include "loaderport.h"
#include "loaderprotocol.h"

#include <QByteArray>

#include <cstring>
#include <vector>

namespace P = LoaderProtocol;

namespace {

// Hands the input over as the module's replies, and remembers the last read.
class ReplyLine final : public LoaderPort
{
public:
    explicit ReplyLine(const QByteArray &input) : input(input) {}

    QByteArray input;
    QByteArray lastRead;

    bool open() override { return true; }
    bool isOpen() const override { return true; }
    void close() override {}
    void pulseReset() override {}
    void discardInput() override {}
    void write(const quint8 *, int, const std::atomic<bool> &) override {}
    int read(quint8 *data, int count, qint64, const std::atomic<bool> &) override
    {
        const int got = int(qMin<qsizetype>(count, input.size()));
        std::memcpy(data, input.constData(), size_t(got));
        lastRead = input.left(got);
        input.remove(0, got);
        return got;
    }
};

bool parseExact(const QByteArray &bytes, std::vector<quint8> &destination)
{
    const std::vector<quint8> source(bytes.cbegin(), bytes.cend());
    return P::parseReplies(source.data(), int(source.size()), destination.data());
}

bool isWholeReply(const QByteArray &bytes, quint8 *status, quint32 *value)
{
    if (bytes.size() != P::ReplySize || !bytes.startsWith(QByteArray::fromHex("eb900505")))
        return false;
    const auto *b = reinterpret_cast<const quint8 *>(bytes.constData());
    const quint16 crc = P::calculateCrc16(b + P::HeaderSize, P::ReplyPayloadSize);
    if (crc != quint16(b[9] << 8 | b[10]))
        return false;
    *status = b[4];
    *value = P::readLittleEndian32(b + 5);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<quint8> destination(P::ParserDestinationSize);
    parseExact(input, destination);

    quint8 reply[P::ReplySize];
    P::buildReply(reply, P::LoadOk, 0x12345678);
    const QByteArray quiet(P::HeaderSize + P::ParserDestinationSize, '\0');
    FUZZ_CHECK(parseExact(input + quiet + QByteArray(reinterpret_cast<const char *>(reply), P::ReplySize),
                          destination));
    const P::Reply decoded = P::decodeReply(destination.data());
    FUZZ_CHECK(decoded.status == P::LoadOk && decoded.value == 0x12345678);

    BootflashLib lib;
    auto *line = new ReplyLine(input);
    lib.port = line;  // freed by the library
    while (!line->input.isEmpty()) {
        constexpr unsigned int Untouched = 0xA5A5A5A5;
        unsigned int value = Untouched;
        const quint8 status = lib.threadFlashLoaderGetStatus(20, &value);
        quint8 expectedStatus = 0;
        quint32 expectedValue = 0;
        if (isWholeReply(line->lastRead, &expectedStatus, &expectedValue)) {
            FUZZ_CHECK(status == expectedStatus);
            FUZZ_CHECK(value == expectedValue);
        } else {
            FUZZ_CHECK(status == P::NoValidReply || status == P::ShortReply);
            FUZZ_CHECK(value == Untouched);
        }
    }
    return 0;
}
