#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QProcess>

static void initOverlaydeskResources()
{
    // The resource bundle lives in a static library; make sure it is linked in and registered.
    Q_INIT_RESOURCE(overlaydesk);
}

namespace Startup {

void registerResources()
{
    initOverlaydeskResources();
}

void applyLookAndIdentity(QApplication &app)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::black);
    QApplication::setPalette(palette);

    const QString icon = locateBesideProgram(QStringLiteral("qoricon.ico"));
    if (!icon.isEmpty())
        app.setWindowIcon(QIcon(icon));
    QCoreApplication::setOrganizationName(QStringLiteral("VORLANE"));
    QCoreApplication::setApplicationName(QStringLiteral("QOR-OSD"));
}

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

} // namespace Startup
