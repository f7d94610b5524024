#include "upgradesession.h"

#include "bootflashlib.h"
#include "comportmap.h"
#include "upgradelog.h"

UpgradeSession::UpgradeSession(QObject *parent)
    : QObject(parent)
    , loader(BootflashLib::createClass())
{
}

UpgradeSession::~UpgradeSession()
{
    BootflashLib::destroyClass(loader);
}

bool UpgradeSession::start(const QString &portName, const QString &firmwarePath)
{
    loader->init(this);
    if (!portName.contains(QLatin1String("COM")))
        return false;
    loader->start(ComPortMap::portNumber(portName), firmwarePath);
    return true;
}

void UpgradeSession::stop()
{
    loader->stop();
}

bool UpgradeSession::isRunning() const
{
    return loader->isRunning();
}

bool UpgradeSession::event(QEvent *event)
{
    if (event->type() != UpgradeEvent::EventType)
        return QObject::event(event);

    const auto *report = static_cast<const UpgradeEvent *>(event);
    if (report->code == UpgradeCode::Progress) {
        emit progressReported(report->percent);
        return true;
    }
    const QString line = UpgradeLog::lineFor(report->code, report->portNumber, report->reason);
    if (!line.isEmpty())
        emit lineReported(line);
    if (report->code == UpgradeCode::Exit)
        emit ended();
    return true;
}
