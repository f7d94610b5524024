#include "appsettings.h"
#include "mainwidget.h"
#include "singleinstance.h"
#include "startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char *argv[])
{
    Startup::registerResources();

    QApplication app(argc, argv);
    SingleInstance instance(QStringLiteral("overlaydesk-QOR-OSD"));
    if (!instance.tryAcquire()) {
        QMessageBox notice(QMessageBox::Information, QStringLiteral("Notice"),
                           QStringLiteral("You have open a program!"), QMessageBox::Ok);
        // Scripted and unattended runs set QOR_UNATTENDED to a time in ms after
        // which the notice closes by itself.
        bool unattended = false;
        const int closeAfterMs = qEnvironmentVariableIntValue("QOR_UNATTENDED", &unattended);
        if (unattended)
            QTimer::singleShot(closeAfterMs, &notice, &QMessageBox::accept);
        notice.exec();
        return 0;
    }

    Startup::applyLookAndIdentity(app);

    auto *window = new mainWidget;
    window->setWindowTitle(QStringLiteral("QOR-OSD"));
    window->show();

    const int result = app.exec();
    delete window;  // saves "System/Port" and stops the link
    return result;
}
