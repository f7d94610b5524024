#include "updateconfig.h"

#include <QDomDocument>
#include <QDomElement>

namespace UpdateConfigReader {

UpdateConfig parse(const QByteArray &xml)
{
    UpdateConfig config;
    QDomDocument document;
    if (!document.setContent(xml, false))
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
            if (entry.hasAttribute(QStringLiteral("size")))
                config.fileSize = entry.attribute(QStringLiteral("size")).toInt();
            if (entry.hasAttribute(QStringLiteral("path")))
                config.filePath = entry.attribute(QStringLiteral("path"));
        } else if (child.tagName() == QLatin1String("update")) {
            for (QDomElement line = child.firstChildElement(); !line.isNull(); line = line.nextSiblingElement()) {
                if (line.hasAttribute(QStringLiteral("content")))
                    config.notes += line.attribute(QStringLiteral("content")) + QStringLiteral("\r\n");
            }
        }
    }
    return config;
}

std::optional<QString> packagesVersion(const QByteArray &xml)
{
    QDomDocument document;
    if (!document.setContent(xml, false))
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
