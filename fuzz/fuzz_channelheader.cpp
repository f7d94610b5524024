// The header of an answer on the diagnostics channel, as voxbox reads it from
// whatever program listens under the channel's name: any bytes at all.
// Checks:
// - the header is decided on its first line only, never past MaxHeaderBytes:
//   every shorter prefix reads as Incomplete or as the same answer;
// - an archive is announced with a size within the bound and a plain name,
//   and the same header written again announces the same;
// - a refusal's text stays within its bound, and written again it reads as a
//   refusal without control characters.
#include "diagnosticschannelwire.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>

using namespace DiagnosticsChannelWire;

namespace {

bool sameAnswer(const Header &a, const Header &b)
{
    return a.status == b.status && a.length == b.length && a.bytes == b.bytes && a.fileName == b.fileName
        && a.message == b.message;
}

void checkAnswer(const Header &header, QByteArrayView received)
{
    switch (header.status) {
    case Header::Status::Incomplete:
        FUZZ_CHECK(received.size() < MaxHeaderBytes);
        FUZZ_CHECK(!received.contains('\n'));
        break;
    case Header::Status::Archive: {
        FUZZ_CHECK(header.bytes > 0 && header.bytes <= MaxArchiveBytes);
        FUZZ_CHECK(isArchiveFileName(header.fileName));
        FUZZ_CHECK(header.length > 0 && header.length <= MaxHeaderBytes && header.length <= received.size());
        // Written again (without leading zeros, so perhaps shorter) it announces the same.
        const Header again = readHeader(archiveHeader(header.bytes, header.fileName));
        FUZZ_CHECK(again.status == header.status && again.bytes == header.bytes && again.fileName == header.fileName);
        break;
    }
    case Header::Status::TooLarge:
        FUZZ_CHECK(header.bytes > MaxArchiveBytes);
        break;
    case Header::Status::Refused: {
        // One UTF-16 unit at most for each byte read.
        FUZZ_CHECK(header.message.size() <= MaxMessageBytes);
        const Header again = readHeader(refusalHeader(header.message));
        FUZZ_CHECK(again.status == Header::Status::Refused);
        for (const QChar c : again.message)
            FUZZ_CHECK(c.category() != QChar::Other_Control && c != QChar::LineSeparator
                       && c != QChar::ParagraphSeparator);
        break;
    }
    case Header::Status::Garbage:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView received(reinterpret_cast<const char *>(data), qsizetype(size));
    const Header whole = readHeader(received);
    checkAnswer(whole, received);

    // The answer arrives in pieces: no piece may be decided otherwise than the whole.
    for (qsizetype cut = 0; cut < received.size() && cut <= MaxHeaderBytes + 1; ++cut) {
        const Header part = readHeader(received.first(cut));
        if (part.status == Header::Status::Garbage)
            FUZZ_CHECK(whole.status == Header::Status::Garbage);
        else if (part.status != Header::Status::Incomplete)
            FUZZ_CHECK(sameAnswer(part, whole));
    }
    return 0;
}
