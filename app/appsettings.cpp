#include "appsettings.h"

#include "programfiles.h"
#include "regularfile.h"
#include "safesavefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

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

using Values = QMap<QString, QVariant>;

Values valuesOf(const QSettings &settings)
{
    Values values;
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

bool writeCopy(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// The bytes of the settings file with `key` set to `value`, as QSettings
// writes them; empty when they cannot be made whole. QSettings writes through
// a QSaveFile that takes a failure of its last flush for success (Qt 6.4), so
// its work is done on a copy and read back by a QSettings that has never seen
// that file (QSettings keeps what it wrote in a cache shared by the process).
QByteArray withValue(const QByteArray &earlier, bool earlierExists, const char *key, const QString &value)
{
    const QTemporaryDir work;
    if (!work.isValid())
        return QByteArray();
    const QString written = work.filePath(QStringLiteral("sys.ini"));
    if (earlierExists && !writeCopy(written, earlier))
        return QByteArray();
    Values expected;
    {
        QSettings settings(written, QSettings::IniFormat);
        expected = valuesOf(settings);
        expected.insert(QLatin1String(key), value);
        settings.setValue(QLatin1String(key), value);
        settings.sync();
        // A format error is about what was read; the write itself fails only with an access error.
        if (settings.status() == QSettings::AccessError)
            return QByteArray();
    }
    const QString check = work.filePath(QStringLiteral("check.ini"));
    if (!QFile::rename(written, check))
        return QByteArray();
    {
        const QSettings settings(check, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError || valuesOf(settings) != expected)
            return QByteArray();
    }
    QByteArray bytes;
    // Larger than the bound, it would be set aside at the next start.
    if (RegularFile::readWhole(check, ProgramFiles::MaxSettingsBytes, &bytes) != RegularFile::Read::Ok)
        return QByteArray();
    return bytes;
}

// QSettings rereads a file it has cached only when its size or time stamp (in
// ms) changed: each version of the file gets a later time stamp than the one
// before, even when both come within one millisecond with the same size.
void stampAfter(const QString &path, const QDateTime &earlier)
{
    if (!earlier.isValid())
        return;
    QFile file;
    if (RegularFile::openForReading(file, path) != RegularFile::Opened::Ok)
        return;
    if (file.fileTime(QFileDevice::FileModificationTime) <= earlier)
        file.setFileTime(earlier.addMSecs(1), QFileDevice::FileModificationTime);
}

// Whole or not at all: a failed write leaves the file as it was, and the
// values this process reads with it.
bool writeValue(const char *key, const QString &value)
{
    const ProgramFiles::SettingsPlace place = ProgramFiles::settingsPlace();
    if (!place.usable())
        return false;
    QByteArray earlier;
    bool earlierExists = true;
    switch (RegularFile::readWhole(place.file, ProgramFiles::MaxSettingsBytes, &earlier)) {
    case RegularFile::Read::Ok:
        break;
    case RegularFile::Read::Missing:
        earlierExists = false;
        break;
    default:
        return false;
    }
    const QDateTime earlierStamp =
        earlierExists ? QFileInfo(place.file).lastModified() : QDateTime();

    const QByteArray bytes = withValue(earlier, earlierExists, key, value);
    if (bytes.isEmpty())
        return false;
    SafeSaveFile file(place.file);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    stampAfter(place.file, earlierStamp);
    return true;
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
