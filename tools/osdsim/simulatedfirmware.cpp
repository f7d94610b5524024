#include "simulatedfirmware.h"

#include "bootloaderresponder.h"
#include "loaderprotocol.h"
#include "moduleresponder.h"

namespace {

// The stamp, then the version byte, then its complement: a body that starts
// with the text by chance still needs the check byte to pass as stamped.
const QByteArray Stamp = QByteArrayLiteral("QOR-OSD simulated firmware, not for a module. v");
constexpr int StampedSize = 2;  ///< version byte and its complement after the stamp

} // namespace

namespace SimulatedFirmware {

QByteArray file(quint8 version, int bodySize)
{
    const int needed = int(Stamp.size()) + StampedSize;
    int size = qMax(bodySize, needed);
    size = (size + LoaderProtocol::BodyAlignment - 1) / LoaderProtocol::BodyAlignment * LoaderProtocol::BodyAlignment;
    QByteArray bytes(LoaderProtocol::HeadWordSize + size, Qt::Uninitialized);
    LoaderProtocol::writeLittleEndian32(reinterpret_cast<quint8 *>(bytes.data()), HeadWord);
    QByteArray body = Stamp;
    body.append(char(version));
    body.append(char(~version));
    for (qsizetype i = body.size(); i < size; ++i)
        body.append(char(i * 37 + version));
    bytes.replace(LoaderProtocol::HeadWordSize, size, body);
    return bytes;
}

std::optional<quint8> versionOf(const QByteArray &image)
{
    if (image.size() < Stamp.size() + StampedSize || !image.startsWith(Stamp))
        return std::nullopt;
    const quint8 version = quint8(image.at(Stamp.size()));
    if (quint8(image.at(Stamp.size() + 1)) != quint8(~version))
        return std::nullopt;
    return version;
}

void runFlashedImages(BootloaderResponder &bootloader, const std::shared_ptr<ModuleResponder> &module)
{
    const std::weak_ptr<ModuleResponder> application = module;
    bootloader.addFlashListener([application](const QByteArray &image, bool runnable) {
        if (!runnable)
            return;
        const std::optional<quint8> version = versionOf(image);
        const std::shared_ptr<ModuleResponder> running = application.lock();
        if (version && running)
            running->setFirmwareVersion(*version);
    });
}

} // namespace SimulatedFirmware
