/*
 * Picks a language's help folder, beside the executable first and then in the data folder, and
 * turns a folder into a file URL with a trailing slash.
 */
#include "helpfolder.h"

#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HelpFolder {

QString locate(quint8 language)
{
    const QString relative = language == 1 ? QStringLiteral("doc/zh_CN") : QStringLiteral("doc/en_US");
    const QString inAppDir = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
    if (QFileInfo(inAppDir).isDir())
        return inAppDir;
    const QString inDataFolder = QDir(ProgramFiles::dataFolder()).absoluteFilePath(relative);
    if (QFileInfo(inDataFolder).isDir())
        return inDataFolder;
    // Neither folder found: the path beside the program is still returned.
    return inAppDir;
}

QString folderUrl(const QString &folder)
{
    return QUrl::fromLocalFile(QDir::cleanPath(folder)).toString() + QLatin1Char('/');
}

} // namespace HelpFolder
