#include "upgradesession.h"

#include "bootflashlib.h"
#include "comportmap.h"
#include "firmwarefile.h"
#include "upgradelog.h"

namespace {
constexpr int WaitTickMs = 250;
} // namespace

UpgradeSession::UpgradeSession(QObject *parent)
    : QObject(parent)
    , loader(BootflashLib::createClass())
{
    clock.start();
    waitTicker.setInterval(WaitTickMs);
    connect(&waitTicker, &QTimer::timeout, this, [this] {
        if (state.isWaiting())
            emit progressChanged();
    });
}

UpgradeSession::~UpgradeSession()
{
    BootflashLib::destroyClass(loader);
}

void UpgradeSession::setVersions(int module, int target)
{
    moduleVersion = module;
    targetVersion = target;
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
    const QString reason = FirmwareFile::refusal(inspection);
    emit lineReported(UpgradeLog::lineFor(FirmwareFile::reportCode(inspection.verdict), 0, reason));
    state.refuse(moduleVersion, UpgradeProgress::Refusal::NotFirmware, reason);
    endWithSummary();
    return true;
}

void UpgradeSession::refuse(UpgradeProgress::Refusal why)
{
    state.refuse(moduleVersion, why);
    endWithSummary();
}

bool UpgradeSession::start(const QString &portName, const QString &firmwarePath)
{
    loader->init(this);
    if (!acceptsPortName(portName))
        return false;
    state.begin(moduleVersion, targetVersion, loader->budgets(), clock.elapsed());
    runBegun = true;
    loader->start(ComPortMap::portNumber(portName), firmwarePath);
    waitTicker.start();
    emit progressChanged();
    return true;
}

void UpgradeSession::stop()
{
    state.stopAsked();
    loader->stop();
}

bool UpgradeSession::isRunning() const
{
    return loader->isRunning();
}

void UpgradeSession::endWithSummary()
{
    waitTicker.stop();
    emit lineReported(UpgradeLog::summaryLine(state.summary(), state.upgraded()));
    emit progressChanged();
}

bool UpgradeSession::event(QEvent *event)
{
    if (event->type() != UpgradeEvent::EventType)
        return QObject::event(event);

    const auto *report = static_cast<const UpgradeEvent *>(event);
    UpgradeReport record;
    record.code = report->code;
    record.portNumber = report->portNumber;
    record.expectedVersion = report->expectedVersion;
    record.deviceVersion = report->deviceVersion;
    record.bodySize = report->bodySize;
    record.headWord = report->headWord;
    record.percent = report->percent;
    state.take(record, report->reason, clock.elapsed());
    if (report->code == UpgradeCode::Progress) {
        emit progressReported(report->percent);
        emit progressChanged();
        return true;
    }
    const QString line = UpgradeLog::lineFor(report->code, report->portNumber, report->reason);
    if (!line.isEmpty())
        emit lineReported(line);
    if (report->code == UpgradeCode::Exit) {
        // Only a run this session started has a summary to give.
        if (runBegun)
            endWithSummary();
        runBegun = false;
        emit ended();
    } else {
        emit progressChanged();
    }
    return true;
}
