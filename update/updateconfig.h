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
    // The firmware file: name, size, path and digest all from one entry, the
    // first child of a "files" element: the first such entry that names a file
    // and its size (or, when none does, the first entry). Each only when the
    // entry carries it.
    std::optional<QString> fileName;
    std::optional<qint64> fileSize;  ///< bytes; only when the attribute is a decimal number
    std::optional<QString> filePath;
    // The entry's "sha256": the file's SHA-256 digest (32 bytes) when the
    // attribute is 64 hexadecimal digits; a malformed one spoils the description.
    std::optional<QByteArray> fileSha256;
    bool fileSha256Malformed = false;
    // Another "files" element names another file, size or digest than the
    // entry taken: which file to fetch, and what to check it against, is unclear.
    bool filesDisagree = false;
    QString notes;                ///< one line per "content" attribute under "update", each ending in "\r\n"
};

namespace UpdateConfigReader {

UpdateConfig parse(const QByteArray &xml);

// Newer firmware can be offered only when the entry taken names the file and
// announces a size a firmware file can have (1 byte to
// UpdateServer::MaxFirmwareBytes), with no malformed digest, and no other
// "files" element disagrees; a description that does not is refused.
bool offersFirmware(const UpdateConfig &config);

// 64 hexadecimal digits, either case, and nothing else.
std::optional<QByteArray> sha256FromHex(const QString &text);

// Release notes as they are shown: at most MaxNoteLines lines of at most
// MaxNoteLineChars characters, each ending in "\r\n"; a shortened line ends in
// "…", and "…" on a line of its own stands for lines left out. Laying out
// megabytes of one line would hold up the window for minutes.
constexpr int MaxNoteLines = 40;
constexpr int MaxNoteLineChars = 200;
QString shownNotes(const QString &notes);

// The module counts in tenths, the server in hundredths; equal is not newer.
inline bool isNewer(int serverVersion, quint16 moduleVersion)
{
    return serverVersion > int(moduleVersion) * 10;
}

// The installed software version from a package list ("Packages" root,
// "Package" children, "Version" grandchildren; the last one wins). Empty when
// the list is broken, has another root or names no version.
std::optional<QString> packagesVersion(const QByteArray &xml);

// A package list is a few hundred bytes; a larger file is not read at all.
constexpr qint64 MaxPackagesBytes = 256 << 10;

} // namespace UpdateConfigReader

#endif
