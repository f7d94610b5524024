/*
 * Builds the offscreen basic settings page on a real link to a simulated module. The constructor
 * seeds the module with moduleStart(). start() opens the module on port 4, starts the link,
 * creates and shows the page, and connects two link signals to it with queued connections. It then
 * begins recording noticeStatusChanged. connectLink() dereferences the page, so it needs a
 * successful start() first. The destructor drops the spy and deletes the page while the rig
 * member, and so the link, still exist.
 */
#include "basicsettingpagerig.h"

namespace {
constexpr int ModulePort = 4;
}

OsdParameters BasicSettingPageRig::moduleStart()
{
    OsdParameters p;
    p.screenType = 1;
    p.voltageAlarm = 10.5f;
    p.satCountAlarm = 6;
    p.distanceAlarm = 100;
    p.heightMaxAlarm = 500;
    p.heightMinAlarm = 10;
    return p;
}

BasicSettingPageRig::BasicSettingPageRig()
    : rig(SimulatedModule::Application, moduleStart(), 12)
{
}

BasicSettingPageRig::~BasicSettingPageRig()
{
    noticeSpy.reset();
    // If a test already deleted the page, the QPointer reads null and this delete does nothing.
    delete shown.data();
}

bool BasicSettingPageRig::start()
{
    if (!rig.startModule(ModulePort))
        return false;
    rig.startLink();
    shown = new BasicSettingPage(nullptr, &rig.link(), 0);
    // As the main window wires them.
    QObject::connect(&rig.link(), &VUZIVEVovadu::parametersUploadedOk, shown.data(),
                     &BasicSettingPage::clearSpinBoxStyle, Qt::QueuedConnection);
    QObject::connect(&rig.link(), &VUZIVEVovadu::telemetryChanged, shown.data(),
                     &BasicSettingPage::updateTelemetryInfo, Qt::QueuedConnection);
    shown->show();
    noticeSpy = std::make_unique<QSignalSpy>(shown.data(), &BasicSettingPage::noticeStatusChanged);
    // False when the spy could not attach to noticeStatusChanged, which would leave notices() with
    // nothing to read.
    return noticeSpy->isValid();
}

bool BasicSettingPageRig::connectLink(int patienceMs)
{
    if (!rig.connectLink(patienceMs))
        return false;
    shown->refreshFromDevice();
    return true;
}

QStringList BasicSettingPageRig::notices() const
{
    QStringList texts;
    for (const QList<QVariant> &args : *noticeSpy)
        texts.append(args.at(0).toString());
    return texts;
}
