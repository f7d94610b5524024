#ifndef UPDATECONFIG_H
#define UPDATECONFIG_H

#include <QByteArray>
#include <QString>
#include <optional>

// What the update server's XML description says about the newest firmware.
struct UpdateConfig
{
    bool wellFormed = false;      ///< the bytes are an XML document with a root element
    bool forThisProduct = false;  ///< the root's "name" attribute is "qor-osd"
    int version = 0;              ///< newest firmware in hundredths (120 = 1.20); 0 when missing or not a number
    // The first entry under "files"; each only when the entry carries it.
    std::optional<QString> fileName;
    std::optional<int> fileSize;
    std::optional<QString> filePath;
    QString notes;                ///< one line per "content" attribute under "update", each ending in "\r\n"
};

namespace UpdateConfigReader {

UpdateConfig parse(const QByteArray &xml);

// The module counts in tenths, the server in hundredths; equal is not newer.
inline bool isNewer(int serverVersion, quint16 moduleVersion)
{
    return serverVersion > int(moduleVersion) * 10;
}

// The installed software version from a package list ("Packages" root,
// "Package" children, "Version" grandchildren; the last one wins). Empty when
// the list is broken, has another root or names no version.
std::optional<QString> packagesVersion(const QByteArray &xml);

} // namespace UpdateConfigReader

#endif
