// The firmware file check and the whole upgrade run over it, against the
// simulated bootloader on an in-process line (no port, no thread).
//
// Input: the content of the .osdf file.
// Checks:
// - a file whose size is not 4 plus a multiple of 16 ends the run with
//   "File Error" before a single byte reaches the module;
// - any other file upgrades: the module holds exactly the body, got the head
//   word with Connect, and the run ends with "Go to App" done at 100 %.
#include "bootflashlib.h"
#include "bootloaderresponder.h"
#include "fuzzcheck.h"
#include "loaderport.h"
#include "loaderprotocol.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace P = LoaderProtocol;

namespace {

// The loader's line wired straight to the simulated bootloader: what is
// written is answered at once, and the answer waits to be read.
class SimulatedLine final : public LoaderPort
{
public:
    explicit SimulatedLine(BootloaderResponder &loader) : loader(loader) {}

    bool open() override { return opened = true; }
    bool isOpen() const override { return opened; }
    void close() override { opened = false; }
    void pulseReset() override {}
    void discardInput() override { pending.clear(); }
    void write(const quint8 *data, int length, const std::atomic<bool> &) override
    {
        pending += loader.feed(QByteArray(reinterpret_cast<const char *>(data), length));
    }
    int read(quint8 *data, int count, qint64, const std::atomic<bool> &) override
    {
        const int got = int(qMin<qsizetype>(count, pending.size()));
        std::memcpy(data, pending.constData(), size_t(got));
        pending.remove(0, got);
        return got;
    }

private:
    BootloaderResponder &loader;
    QByteArray pending;
    bool opened = false;
};

const QString &firmwarePath()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("fuzz.osdf"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(firmwarePath());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(content) == content.size());
    }

    BootloaderResponder loader;
    BootflashLib lib;
    lib.fileName = firmwarePath();
    lib.portNumber = 1;
    BootflashLib::setPortFactoryForTest(
        [&loader](int) { return std::unique_ptr<LoaderPort>(new SimulatedLine(loader)); });
    const bool stopped = BootflashLib::threadFlashLoaderProc(&lib);
    BootflashLib::setPortFactoryForTest({});
    FUZZ_CHECK(!stopped);

    if (!P::bodySizeValid(content.size())) {
        FUZZ_CHECK(lib.report.code == UpgradeCode::FileError);
        FUZZ_CHECK(loader.totalFramesReceived() == 0);
        return 0;
    }
    const QByteArray body = content.mid(P::HeadWordSize);
    FUZZ_CHECK(lib.report.code == UpgradeCode::GoToAppOk);
    FUZZ_CHECK(lib.report.percent == 100);
    FUZZ_CHECK(lib.report.bodySize == body.size());
    FUZZ_CHECK(quint32(lib.report.headWord) == P::readLittleEndian32(data));
    FUZZ_CHECK(loader.headWord() == P::readLittleEndian32(data));
    FUZZ_CHECK(loader.image() == body);
    FUZZ_CHECK(loader.framesReceived(P::LoadData) == (body.size() + P::MaxBlock - 1) / P::MaxBlock);
    return 0;
}
