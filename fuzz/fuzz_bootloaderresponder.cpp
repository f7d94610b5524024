// The simulated bootloader, which the flash tests trust, with the fault
// options osdsim takes on its command line.
//
// Input: byte 0 picks the read sizes; byte 1 is the length n (mod 64) of the
// fault text that follows ("load=noreply*2,check=25" as --boot-fault takes
// it, comma separated); the rest is what the host sends.
// Checks:
// - it answers the same bytes whatever the split of the stream;
// - its output is a row of 11-byte replies (each behind one stray byte when
//   that fault is on), each read as a reply by the host's parser unless a
//   damaged reply was asked for, with a status the bootloader knows unless a
//   status was injected;
// - it counts no more frames than the stream can hold and keeps an image no
//   larger than its flash;
// - without faults it answers every frame once.
#include "bootloaderresponder.h"
#include "fuzzcheck.h"
#include "loaderprotocol.h"
#include "readsizes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace P = LoaderProtocol;

namespace {

struct Setup
{
    bool faults = false;
    bool damaged = false;
    bool stray = false;
    bool status = false;
};

Setup configure(BootloaderResponder &loader, const QByteArray &text)
{
    Setup setup;
    const QStringList rules = QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &rule : rules) {
        if (!loader.addFaultFromText(rule))
            continue;
        setup.faults = true;
        const QString what = rule.mid(rule.indexOf(QLatin1Char('=')) + 1).section(QLatin1Char('*'), 0, 0).trimmed().toLower();
        bool isNumber = false;
        what.toUInt(&isNumber);  // as the option reads it: "+11" is status 11 too
        setup.damaged = setup.damaged || what == QLatin1String("damaged");
        setup.stray = setup.stray || what == QLatin1String("stray");
        setup.status = setup.status || isNumber;
    }
    return setup;
}

bool knownStatus(quint8 status)
{
    return (status >= P::ConnectOk && status <= P::GoToAppOk) || (status >= P::EraseFailed && status <= P::StateWrong);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype textLength = qMin<qsizetype>(data[1] % 64, qsizetype(size) - 2);
    const QByteArray faultText(reinterpret_cast<const char *>(data + 2), textLength);
    const QByteArray stream(reinterpret_cast<const char *>(data + 2 + textLength), qsizetype(size) - 2 - textLength);

    BootloaderResponder loader;
    const Setup setup = configure(loader, faultText);
    QByteArray out;
    ReadSizes(data[0]).split(stream, [&](const QByteArray &read) { out += loader.feed(read); });

    BootloaderResponder twin;
    configure(twin, faultText);
    FUZZ_CHECK(twin.feed(stream) == out);

    constexpr int SmallestFrame = P::HeaderSize + 1 + P::CrcSize;
    FUZZ_CHECK(loader.totalFramesReceived() <= stream.size() / SmallestFrame);
    FUZZ_CHECK(loader.image().size() <= BootloaderResponder::MaxImageSize);

    std::vector<quint8> destination(P::ParserDestinationSize);
    int replies = 0;
    for (qsizetype at = 0; at < out.size(); at += P::ReplySize, ++replies) {
        if (setup.stray && out.at(at) == '\0')
            ++at;
        const QByteArray reply = out.mid(at, P::ReplySize);
        FUZZ_CHECK(reply.size() == P::ReplySize && reply.startsWith(QByteArray::fromHex("eb900505")));
        const std::vector<quint8> source(reply.cbegin(), reply.cend());
        const bool valid = P::parseReplies(source.data(), P::ReplySize, destination.data());
        FUZZ_CHECK(valid || setup.damaged);
        if (valid)
            FUZZ_CHECK(knownStatus(P::decodeReply(destination.data()).status) || setup.status);
    }
    FUZZ_CHECK(replies <= loader.totalFramesReceived());
    if (!setup.faults)
        FUZZ_CHECK(replies == loader.totalFramesReceived());
    return 0;
}
