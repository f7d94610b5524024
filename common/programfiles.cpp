#include "programfiles.h"

#include <QCoreApplication>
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

QString userFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + QLatin1String(stateFolderName);
}

} // namespace

namespace ProgramFiles {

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

bool startCompanionProgram(const QString &baseName)
{
#ifdef Q_OS_WIN
    const QString program = baseName + QStringLiteral(".exe");
#else
    const QString program = baseName;
#endif
    const QString path = locateBesideProgram(program);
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

QString settingsFile(const QString &programDir)
{
    const QDir dir(programFolder(programDir));
    if (keepsStateBesideProgram(programFolderState(dir.path())))
        return dir.path() + QStringLiteral("/sys.ini");
    return userFolder(QStandardPaths::GenericConfigLocation) + QStringLiteral("/sys.ini");
}

QString firmwareHome()
{
    if (keepsStateBesideProgram(programFolderState(QString())))
        return QDir::currentPath();
    const QString folder = userFolder(QStandardPaths::GenericDataLocation);
    QDir().mkpath(folder);  // a failure shows when "firmware/" cannot be made in it
    return folder;
}

} // namespace ProgramFiles
