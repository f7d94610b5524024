#include "appsettings.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
const char *const langKey = "System/lang";
const char *const portKey = "System/Port";
}

namespace AppSettings {

QString filePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/sys.ini");
}

int language()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(langKey, 0).toInt();
}

void setLanguage(int language)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(langKey, QString::number(language));
    settings.sync();
}

QString port()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(portKey).toString();
}

void setPort(const QString &port)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(portKey, port);
    settings.sync();
}

QString translationFile(int language)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/language/");
    switch (language) {
    case English:
        return dir + QStringLiteral("varora_en.qm");
    case Chinese:
        return dir + QStringLiteral("varora_zh.qm");
    default:
        return QString();
    }
}

} // namespace AppSettings
