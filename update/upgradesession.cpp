#include "upgradesession.h"

#include "bootflashlib.h"
#include "comportmap.h"
#include "firmwarefile.h"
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

bool UpgradeSession::acceptsPortName(const QString &portName)
{
    return portName.contains(QLatin1String("COM"));
}

bool UpgradeSession::refusesFirmware(const QString &firmwarePath)
{
    const FirmwareFile::Inspection inspection = FirmwareFile::inspect(firmwarePath);
    if (!inspection.refused())
        return false;
    emit lineReported(UpgradeLog::lineFor(FirmwareFile::reportCode(inspection.verdict), 0,
                                          FirmwareFile::refusal(inspection)));
    return true;
}

bool UpgradeSession::start(const QString &portName, const QString &firmwarePath)
{
    loader->init(this);
    if (!acceptsPortName(portName))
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
