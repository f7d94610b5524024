#include "appsettings.h"

#include "programfiles.h"

#include <QSettings>

namespace {
const char *const langKey = "System/lang";
const char *const portKey = "System/Port";
const char *const fontKey = "System/Font";
}

namespace AppSettings {

QString filePath()
{
    return ProgramFiles::settingsFile();
}

namespace {

bool writeValue(const char *key, const QString &value)
{
    QSettings settings(filePath(), QSettings::IniFormat);
    // QSettings keeps a value it could not write in a cache shared by the
    // whole process, where later reads would find it as if saved: try not to
    // set one that cannot be written, and take it back when the write fails.
    if (!settings.isWritable())
        return false;
    const QVariant previous = settings.value(QLatin1String(key));
    settings.setValue(QLatin1String(key), value);
    settings.sync();
    // A format error is about what was read; the write itself fails only with an access error.
    if (settings.status() != QSettings::AccessError)
        return true;
    if (previous.isValid())
        settings.setValue(QLatin1String(key), previous);
    else
        settings.remove(QLatin1String(key));
    return false;
}

} // namespace

int language()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(langKey, 0).toInt();
}

bool setLanguage(int language)
{
    return writeValue(langKey, QString::number(language));
}

QString port()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(portKey).toString();
}

bool setPort(const QString &port)
{
    return writeValue(portKey, port);
}

QString font()
{
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(fontKey).toString();
}

bool setFont(const QString &source)
{
    return writeValue(fontKey, source);
}

QString translationFile(int language)
{
    const QString dir = ProgramFiles::dataFolder() + QStringLiteral("/language/");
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
