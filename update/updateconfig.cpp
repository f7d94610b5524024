#include "updateconfig.h"

#include "updateserver.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>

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
        if (token == QXmlStreamReader::StartElement && ++depth > MaxNestingDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return document.setContent(xml, false);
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
    if (root.attribute(QStringLiteral("name")) != QLatin1String("qor-osd"))
        return config;
    config.forThisProduct = true;
    config.version = root.attribute(QStringLiteral("version")).toInt();

    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("files")) {
            const QDomElement entry = child.firstChildElement();
            if (entry.isNull())
                continue;
            if (entry.hasAttribute(QStringLiteral("name")))
                config.fileName = entry.attribute(QStringLiteral("name"));
            if (entry.hasAttribute(QStringLiteral("size"))) {
                bool isNumber = false;
                const qint64 size = entry.attribute(QStringLiteral("size")).toLongLong(&isNumber);
                if (isNumber)
                    config.fileSize = size;
            }
            if (entry.hasAttribute(QStringLiteral("path")))
                config.filePath = entry.attribute(QStringLiteral("path"));
            // The digest belongs to this entry's file only: never one of an earlier element.
            config.fileSha256.reset();
            config.fileSha256Malformed = false;
            if (entry.hasAttribute(QStringLiteral("sha256"))) {
                config.fileSha256 = sha256FromHex(entry.attribute(QStringLiteral("sha256")));
                config.fileSha256Malformed = !config.fileSha256;
            }
        } else if (child.tagName() == QLatin1String("update")) {
            for (QDomElement line = child.firstChildElement(); !line.isNull(); line = line.nextSiblingElement()) {
                if (line.hasAttribute(QStringLiteral("content")))
                    config.notes += line.attribute(QStringLiteral("content")) + QStringLiteral("\r\n");
            }
        }
    }
    return config;
}

bool offersFirmware(const UpdateConfig &config)
{
    return config.fileName && !config.fileName->isEmpty() && config.fileSize && *config.fileSize >= 1
           && *config.fileSize <= UpdateServer::MaxFirmwareBytes && !config.fileSha256Malformed;
}

std::optional<QByteArray> sha256FromHex(const QString &text)
{
    constexpr int HexDigits = 64;
    if (text.size() != HexDigits)
        return std::nullopt;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return std::nullopt;
    }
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
