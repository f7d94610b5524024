/*
 * Turns the update server's XML description and the package list into plain values. Every document
 * first goes through parseShallow, a streaming scan that refuses deep nesting before the DOM
 * parser sees it. parse() collects the first child of each "files" element as a FileEntry and
 * takes one complete entry for the name, size, path and digest. It then compares that entry with
 * the others and flags any disagreement instead of choosing between them. offersFirmware() reads
 * those flags, shownNotes() bounds the release notes for display, and packagesVersion() reads the
 * installed version.
 */
#include "updateconfig.h"

#include "updateserver.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace {

// The documents are a few levels deep. The DOM parser slows down with the cube
// of the nesting depth (40,000 levels: about 20 s on the user-interface thread),
// so a document nested deeper than this is refused after a cheap streaming scan.
constexpr int MaxNestingDepth = 64;

bool parseShallow(QDomDocument &document, const QByteArray &xml)
{
    QXmlStreamReader scan(xml);
    int depth = 0;
    while (!scan.atEnd()) {
        const QXmlStreamReader::TokenType token = scan.readNext();
        // Depth counts open elements, so the 65th nested start element ends the scan with false. A
        // stream error also ends the loop, because atEnd() turns true then, and setContent below
        // rejects that document itself.
        if (token == QXmlStreamReader::StartElement && ++depth > MaxNestingDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    // Namespace processing is off, so tag and attribute names are compared exactly as written.
    return document.setContent(xml, false);
}

// What the first child of one "files" element says, attribute by attribute.
struct FileEntry
{
    std::optional<QString> name;
    std::optional<QString> size;
    std::optional<QString> path;
    std::optional<QString> sha256;

    explicit FileEntry(const QDomElement &element)
    {
        const auto attribute = [&element](const char *key) -> std::optional<QString> {
            const QString name = QLatin1String(key);
            // hasAttribute keeps "missing" apart from "empty": an empty sha256 is present, fails
            // sha256FromHex and so marks the description malformed.
            return element.hasAttribute(name) ? std::optional<QString>(element.attribute(name)) : std::nullopt;
        };
        name = attribute("name");
        size = attribute("size");
        path = attribute("path");
        sha256 = attribute("sha256");
    }

    std::optional<qint64> sizeValue() const
    {
        bool isNumber = false;
        // A missing attribute leaves isNumber false and gives no value; "-5" does parse here, and
        // only offersFirmware's range check refuses it.
        const qint64 value = size ? size->toLongLong(&isNumber) : 0;
        return isNumber ? std::optional<qint64>(value) : std::nullopt;
    }
    // sizeValue() is tested for presence, not for its value, so a size of "0" still makes an entry
    // complete.
    bool complete() const { return name && !name->isEmpty() && sizeValue(); }
};

// A digest as compared between entries: either case of the same digits is the same digest.
std::optional<QString> comparableDigest(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto digest = UpdateConfigReader::sha256FromHex(*text);
    // Well-formed digests are compared as lower-case hex, so upper- and lower-case spellings of
    // the same digits agree; a malformed text is compared as written.
    return digest ? QString::fromLatin1(digest->toHex()) : *text;
}

// An entry disagrees when it gives a name, size or digest the entry taken does not.
bool disagrees(const FileEntry &taken, const FileEntry &other)
{
    const auto differs = [](const std::optional<QString> &mine, const std::optional<QString> &theirs) {
        // Only what the other entry states counts. A taken entry with no sha256 still disagrees
        // with one that has a sha256, because nullopt differs from a present value.
        return theirs && mine != theirs;
    };
    const auto size = [](const FileEntry &entry) {
        const auto value = entry.sizeValue();
        // Sizes compare by value, so "0100" and "100" agree; a size that is not a number compares
        // as its text.
        return value ? std::optional<QString>(QString::number(*value)) : entry.size;
    };
    return differs(taken.name, other.name) || differs(size(taken), size(other))
           || differs(comparableDigest(taken.sha256), comparableDigest(other.sha256));
}

} // namespace

namespace UpdateConfigReader {

UpdateConfig parse(const QByteArray &xml)
{
    UpdateConfig config;
    QDomDocument document;
    if (!parseShallow(document, xml))
        return config;
    const QDomElement root = document.documentElement();
    if (root.isNull())
        return config;
    config.wellFormed = true;
    // A parsable document from another product returns with wellFormed true and forThisProduct
    // false.
    if (root.attribute(QStringLiteral("name")) != QLatin1String("qor-osd"))
        return config;
    config.forThisProduct = true;
    // A missing or non-numeric version gives 0, and isNewer never calls 0 newer than any module
    // version.
    config.version = root.attribute(QStringLiteral("version")).toInt();

    std::vector<FileEntry> entries;
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("files")) {
            // Only the first child element of each "files" element is read; an empty "files"
            // element adds no entry.
            const QDomElement entry = child.firstChildElement();
            if (!entry.isNull())
                entries.emplace_back(entry);
        } else if (child.tagName() == QLatin1String("update")) {
            for (QDomElement line = child.firstChildElement(); !line.isNull(); line = line.nextSiblingElement()) {
                if (line.hasAttribute(QStringLiteral("content")))
                    config.notes += line.attribute(QStringLiteral("content")) + QStringLiteral("\r\n");
            }
        }
    }
    // With no entry, fileName and fileSize stay empty and offersFirmware refuses the description.
    if (entries.empty())
        return config;

    // Name, size and digest go together: never the name of one element with
    // the digest (or no digest) of another.
    auto taken = std::find_if(entries.cbegin(), entries.cend(), [](const FileEntry &e) { return e.complete(); });
    if (taken == entries.cend())
        taken = entries.cbegin();
    config.fileName = taken->name;
    config.fileSize = taken->sizeValue();
    config.filePath = taken->path;
    if (taken->sha256) {
        config.fileSha256 = sha256FromHex(*taken->sha256);
        // This flag is set only when the attribute is present and is not 64 hex digits.
        config.fileSha256Malformed = !config.fileSha256;
    }
    for (auto other = entries.cbegin(); other != entries.cend(); ++other) {
        // Every other entry is checked against the taken one, not against each other. For example,
        // two entries with the same name and size, where only the second carries a digest, set
        // filesDisagree.
        if (other != taken && disagrees(*taken, *other))
            config.filesDisagree = true;
    }
    return config;
}

bool offersFirmware(const UpdateConfig &config)
{
    // The size must be in range. For example, 0 or 16 MiB plus one byte is refused, and exactly 16
    // MiB is accepted.
    return config.fileName && !config.fileName->isEmpty() && config.fileSize && *config.fileSize >= 1
           && *config.fileSize <= UpdateServer::MaxFirmwareBytes && !config.fileSha256Malformed
           && !config.filesDisagree;
}

std::optional<QByteArray> sha256FromHex(const QString &text)
{
    constexpr int HexDigits = 64;
    // The length is counted in UTF-16 units, so any character outside Latin-1 fails the digit
    // check below in any case.
    if (text.size() != HexDigits)
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return std::nullopt;
    }
    // After the checks above, fromHex always gets 64 valid digits and returns 32 bytes.
    return QByteArray::fromHex(text.toLatin1());
}

QString shownNotes(const QString &notes)
{
    const QChar ellipsis(0x2026);
    const QString lineEnd = QStringLiteral("\r\n");
    QString shown;
    int lines = 0;
    qsizetype start = 0;
    while (start < notes.size()) {
        // The ellipsis line is added only when text remains after 40 lines, so exactly 40 lines
        // show no ellipsis.
        if (lines == MaxNoteLines) {
            shown += ellipsis;
            shown += lineEnd;
            break;
        }
        qsizetype end = start;
        while (end < notes.size() && notes.at(end) != QLatin1Char('\n') && notes.at(end) != QLatin1Char('\r'))
            ++end;
        if (end - start > MaxNoteLineChars) {
            qsizetype cut = MaxNoteLineChars;
            // If the 200th unit is the first half of a surrogate pair, only 199 are kept, so the
            // pair is never split.
            if (notes.at(start + cut - 1).isHighSurrogate())
                --cut;  // never half a character
            shown += QStringView(notes).mid(start, cut);
            shown += ellipsis;
        } else {
            shown += QStringView(notes).mid(start, end - start);
        }
        shown += lineEnd;
        ++lines;
        const bool crlf = end + 1 < notes.size() && notes.at(end) == QLatin1Char('\r')
                          && notes.at(end + 1) == QLatin1Char('\n');
        // A CR LF pair ends one line. A lone CR or LF each ends a line too, so "a\n\nb" shows
        // three lines, one of them empty.
        start = end + (crlf ? 2 : 1);
    }
    return shown;
}

std::optional<QString> packagesVersion(const QByteArray &xml)
{
    QDomDocument document;
    if (!parseShallow(document, xml))
        return std::nullopt;
    const QDomElement root = document.documentElement();
    // A null document element has an empty tag name and fails this test too.
    if (root.tagName() != QLatin1String("Packages"))
        return std::nullopt;
    std::optional<QString> version;
    for (QDomElement package = root.firstChildElement(QStringLiteral("Package")); !package.isNull();
         package = package.nextSiblingElement(QStringLiteral("Package"))) {
        for (QDomElement element = package.firstChildElement(QStringLiteral("Version")); !element.isNull();
             element = element.nextSiblingElement(QStringLiteral("Version")))
            version = element.text();
    }
    return version;
}

} // namespace UpdateConfigReader
