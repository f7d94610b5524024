// The floor of a start: a bare Qt window with one label, of the program's
// window size. startupbench measures overlaydesk against it.
#include "firstframestamp.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("QOR-OSD"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(850, 600);
    label.show();
    FirstFrameStamp::watch(&label);
    return app.exec();
}
