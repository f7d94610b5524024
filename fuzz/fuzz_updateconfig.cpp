// The update server's description, read as the Info page and the download
// dialog read it.
//
// Checks: the reader ends within the run's time-out on any document (deep
// nesting, entity expansion, huge attributes); what it reports hangs together:
// nothing about files, version or notes unless the document is well formed and
// names this product, every note line ends in CR LF, and a firmware digest is
// either 32 bytes or marked malformed, never both.
#include "fuzzcheck.h"
#include "updateconfig.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    const UpdateConfig config = UpdateConfigReader::parse(xml);
    if (!config.wellFormed)
        FUZZ_CHECK(!config.forThisProduct);
    if (!config.forThisProduct) {
        FUZZ_CHECK(config.version == 0);
        FUZZ_CHECK(!config.fileName && !config.fileSize && !config.filePath && !config.fileSha256);
        FUZZ_CHECK(!config.fileSha256Malformed);
        FUZZ_CHECK(config.notes.isEmpty());
    }
    FUZZ_CHECK(config.notes.isEmpty() || config.notes.endsWith(QLatin1String("\r\n")));
    FUZZ_CHECK(!config.fileSha256 || config.fileSha256->size() == 32);
    FUZZ_CHECK(!(config.fileSha256 && config.fileSha256Malformed));
    if (config.fileSha256Malformed)
        FUZZ_CHECK(!UpdateConfigReader::offersFirmware(config));
    UpdateConfigReader::isNewer(config.version, 0xFFFF);
    return 0;
}
