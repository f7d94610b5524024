#ifndef SIMULATEDFIRMWARE_H
#define SIMULATEDFIRMWARE_H

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

class BootloaderResponder;
class ModuleResponder;

// Firmware files for the simulated module, never for a real one: a valid .osdf
// file (head word, body a multiple of 16 bytes) whose body opens with a stamp
// that names the version the simulated application reports once it runs.
namespace SimulatedFirmware {

constexpr quint32 HeadWord = 0x4644534F;  ///< "OSDF" as stored in the file
constexpr int DefaultBodySize = 4096;     ///< bytes

// A whole .osdf file for the version in tenths (13 = 1.30); `bodySize` is
// rounded up to a multiple of 16 that holds the stamp.
QByteArray file(quint8 version, int bodySize = DefaultBodySize);
// The version an image stamped by file() names (the body, as flashed); none
// for any other image.
std::optional<quint8> versionOf(const QByteArray &image);

// After GoToApp the module runs what was flashed: a stamped image makes it
// report that image's version; any other image leaves the version as it was.
void runFlashedImages(BootloaderResponder &bootloader, const std::shared_ptr<ModuleResponder> &module);

} // namespace SimulatedFirmware

#endif
