#include "programfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

const char *const stateFolderName = "overlaydesk";
const char *const sharedDataPath = "../share/overlaydesk";

QString programFolder(const QString &programDir)
{
    return programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
}

// The name a settings file past the bound is given, beside it.
QString setAsideName(const QString &file)
{
    const QString stem = file + QStringLiteral(".too-large-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    return name;
}

} // namespace

namespace ProgramFiles {

QString userFolder(UserFolder kind)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const bool config = kind == UserFolder::Config;
    const QString variable = qEnvironmentVariable(config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME");
    QString base;
    if (QDir::isAbsolutePath(variable)) {
        base = variable;
    } else {
        const QString home = qEnvironmentVariable("HOME");
        if (!QDir::isAbsolutePath(home))
            return QString();
        base = home + (config ? QStringLiteral("/.config") : QStringLiteral("/.local/share"));
    }
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(stateFolderName));
#else
    const QString base = QStandardPaths::writableLocation(kind == UserFolder::Config
                                                              ? QStandardPaths::GenericConfigLocation
                                                              : QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + QLatin1String(stateFolderName);
#endif
}

bool isInstalledLayout(const QString &programDir)
{
    const QDir dir(programFolder(programDir));
    return !QFileInfo(dir.filePath(QStringLiteral("language"))).isDir()
           && QFileInfo(dir.filePath(QLatin1String(sharedDataPath))).isDir();
}

QString dataFolder(const QString &programDir)
{
    const QDir dir(programFolder(programDir));
    if (isInstalledLayout(dir.path()))
        return QDir::cleanPath(dir.absoluteFilePath(QLatin1String(sharedDataPath)));
    return dir.path();
}

QString locateBesideProgram(const QString &relativePath)
{
    // Never the working directory: a folder the user happens to be in (Downloads,
    // a mounted stick) must not supply the programs we start or the files we read.
    // Files only: a folder of the same name must not hide a file further on.
    const QString inAppDir = QDir(QCoreApplication::applicationDirPath()).filePath(relativePath);
    if (QFileInfo(inAppDir).isFile())
        return inAppDir;
    const QString inDataFolder = QDir(dataFolder()).filePath(relativePath);
    if (QFileInfo(inDataFolder).isFile())
        return inDataFolder;
    return QString();
}

QString locateCompanionProgram(const QString &baseName)
{
#ifdef Q_OS_WIN
    return locateBesideProgram(baseName + QStringLiteral(".exe"));
#else
    return locateBesideProgram(baseName);
#endif
}

bool startCompanionProgram(const QString &baseName)
{
    const QString path = locateCompanionProgram(baseName);
    return !path.isEmpty() && QProcess::startDetached(QFileInfo(path).absoluteFilePath(), QStringList());
}

ProgramFolderState programFolderState(const QString &programDir)
{
    const QDir dir(programFolder(programDir));
    const QFileInfo folder(dir.path());
    const QFileInfo settings(dir.filePath(QStringLiteral("sys.ini")));
    ProgramFolderState state;
    state.folderWritable = folder.isDir() && folder.isWritable();
    state.settingsWritable = settings.isFile() && settings.isWritable();
    state.installedLayout = isInstalledLayout(dir.path());
    return state;
}

bool keepsStateBesideProgram(const ProgramFolderState &state)
{
    // The file is replaced as a whole on every write, so the folder must take a new file too.
    if (!state.folderWritable)
        return false;
    if (state.settingsWritable)
        return true;
    return !state.installedLayout;
}

SettingsPlace settingsPlace(const QString &programDir)
{
    SettingsPlace place;
    const QDir dir(programFolder(programDir));
    if (keepsStateBesideProgram(programFolderState(dir.path()))) {
        place.file = dir.path() + QStringLiteral("/sys.ini");
    } else {
        const QString folder = userFolder(UserFolder::Config);
        if (folder.isEmpty()) {
            place.state = SettingsPlace::State::NoPlace;
            return place;
        }
        place.file = folder + QStringLiteral("/sys.ini");
    }
    // Decided on the name, never by opening it: opening a FIFO waits for a writer.
    const QFileInfo info(place.file);
    if (!info.exists())
        return place;  // made by the first write (a dangling link fails that write)
    if (!info.isFile()) {
        place.state = SettingsPlace::State::NotRegular;
        return place;
    }
    if (info.size() <= MaxSettingsBytes)
        return place;
    // Too large to be settings: kept for the user under another name, and the defaults are used.
    const QString aside = setAsideName(place.file);
    QFile file(place.file);
    if (file.rename(aside)) {
        place.state = SettingsPlace::State::SetAside;
        place.setAsideAs = aside;
    } else {
        place.state = SettingsPlace::State::TooLarge;
        place.systemError = file.errorString();
    }
    return place;
}

QString settingsFile(const QString &programDir)
{
    const SettingsPlace place = settingsPlace(programDir);
    return place.usable() ? place.file : QString();
}

QString firmwareHome()
{
    if (keepsStateBesideProgram(programFolderState(QString())))
        return QDir::currentPath();
    const QString folder = userFolder(UserFolder::Data);
    if (!folder.isEmpty())
        QDir().mkpath(folder);  // a failure shows when "firmware/" cannot be made in it
    return folder;
}

} // namespace ProgramFiles
