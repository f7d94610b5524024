/*
 * Starts the feedback program: answers information-only command-line requests, then shows the main
 * window in the Fusion style and runs the event loop.
 */
#include "commandline.h"
#include "glmainwidget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    CommandLine commandLine(
        QStringLiteral("Sends feedback on the QOR on-screen display, with pictures and files, to its maker."));
    // Called before QApplication is created, with the raw argc and argv.
    commandLine.answerInformationRequests(argc, argv, QStringLiteral("voxbox"), QLatin1String(QOR_VERSION));
    QApplication app(argc, argv);
    commandLine.process(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("voxbox"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    GLMainWidget window;
    window.show();
    return app.exec();
}
