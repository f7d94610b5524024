#include "appsettings.h"

#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
const char *const langKey = "System/lang";
const char *const portKey = "System/Port";
const char *const fontKey = "System/Font";
}

namespace AppSettings {

QString filePath()
{
    return ProgramFiles::settingsPlace().file;
}

QString startNotice()
{
    using State = ProgramFiles::SettingsPlace::State;
    const ProgramFiles::SettingsPlace place = ProgramFiles::settingsPlace();
    const QString file = QDir::toNativeSeparators(place.file);
    switch (place.state) {
    case State::Usable:
        return QString();
    case State::SetAside:
        return QCoreApplication::translate("AppSettings", "The settings file %1 was larger than %2 bytes and is kept "
                                                          "as %3; the default settings are used.")
            .arg(file)
            .arg(ProgramFiles::MaxSettingsBytes)
            .arg(QDir::toNativeSeparators(place.setAsideAs));
    case State::TooLarge:
        return QCoreApplication::translate("AppSettings", "The settings file %1 is larger than %2 bytes and cannot be "
                                                          "moved aside (%3): the default settings are used and no "
                                                          "setting is kept. Move the file away.")
            .arg(file)
            .arg(ProgramFiles::MaxSettingsBytes)
            .arg(place.systemError);
    case State::NotRegular:
        return QCoreApplication::translate("AppSettings", "The settings file %1 is not a regular file: the default "
                                                          "settings are used and no setting is kept. Remove it.")
            .arg(file);
    case State::NoPlace:
        return QCoreApplication::translate("AppSettings", "There is no folder for the settings (HOME is not set): the "
                                                          "default settings are used and no setting is kept.");
    }
    return QString();
}

namespace {

// The value, or an invalid one when it is missing, too long, or the file cannot be used.
QVariant readValue(const char *key)
{
    const ProgramFiles::SettingsPlace place = ProgramFiles::settingsPlace();
    if (!place.usable())
        return QVariant();
    const QSettings settings(place.file, QSettings::IniFormat);
    const QVariant value = settings.value(QLatin1String(key));
    return value.toString().size() > MaxValueChars ? QVariant() : value;
}

bool writeValue(const char *key, const QString &value)
{
    const ProgramFiles::SettingsPlace place = ProgramFiles::settingsPlace();
    if (!place.usable())
        return false;
    QSettings settings(place.file, QSettings::IniFormat);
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
    return readValue(langKey).toInt();
}

bool setLanguage(int language)
{
    return writeValue(langKey, QString::number(language));
}

QString port()
{
    return readValue(portKey).toString();
}

bool setPort(const QString &port)
{
    return writeValue(portKey, port);
}

QString font()
{
    return readValue(fontKey).toString();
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
