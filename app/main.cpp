#include "appsettings.h"
#include "mainwidget.h"
#include "singleinstance.h"
#include "startup.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    Startup::registerResources();

    QApplication app(argc, argv);
    SingleInstance instance(QStringLiteral("overlaydesk-QOR-OSD"));
    if (!instance.tryAcquire()) {
        QMessageBox::information(nullptr, QStringLiteral("Notice"),
                                 QStringLiteral("You have open a program!"), QMessageBox::Ok);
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
