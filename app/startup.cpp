#include "startup.h"

#include "programfiles.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>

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

void applyLookAndIdentity(QApplication &)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::black);
    QApplication::setPalette(palette);

    QCoreApplication::setOrganizationName(QStringLiteral("VORLANE"));
    QCoreApplication::setApplicationName(QStringLiteral("QOR-OSD"));
    QGuiApplication::setDesktopFileName(QStringLiteral("overlaydesk"));  // the desktop's icon and name
}

void applyWindowIcon(QApplication &app)
{
    const QString icon = ProgramFiles::locateBesideProgram(QStringLiteral("qoricon.ico"));
    if (!icon.isEmpty())
        app.setWindowIcon(QIcon(icon));
}

} // namespace Startup
