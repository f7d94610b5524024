#include "glmainwidget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    GLMainWidget window;
    window.show();
    return app.exec();
}
