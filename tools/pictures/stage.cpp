#include "stage.h"

#include "devicestate.h"
#include "mainwidget.h"
#include "portfolder.h"
#include "programfiles.h"
#include "simulatedmodule.h"
#include "updateserverprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTimer>

namespace {

const char portName[] = "COM1";
// Nothing listens there: a check without the update server is refused at once.
const char refusedUpdateUrl[] = "http://127.0.0.1:9/";

} // namespace

OsdParameters Stage::demoParameters()
{
    OsdParameters parameters;
    parameters.screenType = 1;
    parameters.voltageAlarm = 11.1f;
    parameters.satCountAlarm = 6;
    parameters.distanceAlarm = 2000;
    parameters.heightMaxAlarm = 500;
    parameters.heightMinAlarm = 10;
    parameters.rightIndent = 0;
    parameters.leftIndent = 1;
    return parameters;
}

QStringList Stage::demoReleaseNotes()
{
    return {
        QStringLiteral("Firmware 1.30 for the simulated module: a demo file made by osdsim, it runs on nothing else."),
        QStringLiteral("Once flashed, the simulated module reports version 1.30 and the check finds no newer firmware."),
        QStringLiteral("Served from a local folder: no network needed."),
    };
}

Stage::Stage(const Setup &setup, AppSettings::Language language)
    : settings(setup)
    , lang(language)
    , previousUpdateUrl(qgetenv("QOR_UPDATE_URL"))
    , hadUpdateUrl(qEnvironmentVariableIsSet("QOR_UPDATE_URL"))
{
}

Stage::~Stage()
{
    desk.reset();  // stops and waits for the link before its port goes
    server.reset();
    sim.reset();
    ports.reset();
    if (hadUpdateUrl)
        qputenv("QOR_UPDATE_URL", previousUpdateUrl);
    else
        qunsetenv("QOR_UPDATE_URL");
}

bool Stage::fail(const QString &why)
{
    error = why;
    return false;
}

bool Stage::setUp()
{
    // sys.ini must be this program's own, never the user's.
    if (!ProgramFiles::keepsStateBesideProgram(ProgramFiles::programFolderState(QString()))) {
        return fail(QStringLiteral("the settings would not stay beside the program: %1 must be a writable folder")
                        .arg(QCoreApplication::applicationDirPath()));
    }
    ports = std::make_unique<PortFolder>();
    if (!ports->isValid())
        return fail(QStringLiteral("no temporary port folder"));
    sim = std::make_unique<SimulatedModule>(SimulatedModule::Application | SimulatedModule::Bootloader,
                                            settings.parameters, settings.firmwareVersion);
    if (settings.inBootloader)
        sim->runOneAtATime(ModuleMode::Running::Bootloader);
    if (!sim->start(1))
        return fail(QStringLiteral("simulated module: %1").arg(sim->errorString()));

    QByteArray updateUrl(refusedUpdateUrl);
    if (settings.updateServer) {
        server = std::make_unique<UpdateServerProcess>();
        if (!server->start(settings.offeredVersion, settings.releaseNotes))
            return fail(server->errorString());
        updateUrl = server->baseUrl().toString().toUtf8();
    }
    qputenv("QOR_UPDATE_URL", updateUrl);

    // A fresh start: what an earlier scene left in the settings or the device state plays no part.
    const QFileInfo settingsFile(AppSettings::filePath());
    if (settingsFile.exists() && !QFile::remove(settingsFile.filePath()))
        return fail(QStringLiteral("cannot remove %1").arg(settingsFile.filePath()));
    if (!AppSettings::setLanguage(lang) || !AppSettings::setPort(QLatin1String(portName)))
        return fail(QStringLiteral("cannot write %1").arg(settingsFile.filePath()));
    deviceState().modify([](DeviceState &state) { state = DeviceState(); });

    desk = std::make_unique<mainWidget>();
    desk->setObjectName(QStringLiteral("mainWidget"));
    desk->setWindowTitle(QStringLiteral("QOR-OSD"));
    desk->show();
    // The picture shows the window as started: the rest of its start, which
    // otherwise follows its first paint, is not left to race the first step.
    desk->completeStart();
    return checkLanguage();
}

bool Stage::checkLanguage()
{
    if (lang != AppSettings::Chinese)
        return true;
    // Without these the picture would show English or empty boxes and still look like a success.
    if (QCoreApplication::translate("toolWidget", "Connect") == QLatin1String("Connect")) {
        return fail(QStringLiteral("no Chinese translation: %1 is missing or incomplete")
                        .arg(QDir::toNativeSeparators(AppSettings::translationFile(AppSettings::Chinese))));
    }
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        return fail(QStringLiteral("no font that draws Chinese (setup.sh installs fonts-wqy-microhei)"));
    return true;
}

void Stage::post(std::function<void()> input)
{
    ++pendingInputs;
    QTimer::singleShot(0, &inputs, [this, input = std::move(input)] {
        input();
        --pendingInputs;
    });
}
