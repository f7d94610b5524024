#ifndef SETTINGSCOPY_H
#define SETTINGSCOPY_H

#include <QByteArray>
#include <QString>

// A settings file as it is on disk, for a diagnostics archive: at most
// MaxBytes of it (a note says where it was cut), read only from a regular
// file and never waited on. A file that cannot be read gives one line saying
// why instead, since its absence tells a supporter something too.
namespace SettingsCopy {

constexpr qint64 MaxBytes = 64 * 1024;

QByteArray read(const QString &path, qint64 maxBytes = MaxBytes);

} // namespace SettingsCopy

#endif
