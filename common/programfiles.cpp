#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace ProgramFiles {

QString locateBesideProgram(const QString &relativePath)
{
    // Files only: a folder of the same name (a source tree has one called
    // voxbox) must not hide the file beside the program.
    const QString inWorkingDir = QDir::current().filePath(relativePath);
    if (QFileInfo(inWorkingDir).isFile())
        return inWorkingDir;
    const QString inAppDir = QDir(QCoreApplication::applicationDirPath()).filePath(relativePath);
    if (QFileInfo(inAppDir).isFile())
        return inAppDir;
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

} // namespace ProgramFiles
