#ifndef TESTFIRMWARE_H
#define TESTFIRMWARE_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Firmware files (.osdf) as the tests write them: the head word, then the body.
namespace TestFirmware {

// Read little-endian from the file's first four bytes 11 22 33 44.
constexpr quint32 HeadWord = 0x44332211;

// A body of `size` bytes in a fixed pattern, so a changed or shifted byte shows.
QByteArray body(int size);
// The file's bytes: the head word, little-endian, then the body.
QByteArray file(const QByteArray &body, quint32 headWord = HeadWord);
// Writes `bytes` to `path` (its folder made if need be), replacing what was
// there; false unless every byte was written.
bool write(const QString &path, const QByteArray &bytes);

} // namespace TestFirmware

#endif
