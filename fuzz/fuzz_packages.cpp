// The local package list (Packages.xml) that gives the software version.
//
// Checks: the reader ends within the run's time-out on any document, and
// gives a version only for a well-formed list: read again, the same bytes
// give the same answer.
#include "fuzzcheck.h"
#include "updateconfig.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> version = UpdateConfigReader::packagesVersion(xml);
    if (version) {
        FUZZ_CHECK(UpdateConfigReader::parse(xml).wellFormed);
        FUZZ_CHECK(UpdateConfigReader::packagesVersion(xml) == version);
    }
    return 0;
}
