#ifndef SOAKRUN_H
#define SOAKRUN_H

#include "osdparameters.h"
#include "processusage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <memory>

class BasicSettingPage;
class ModuleResponder;
class OsdSimulator;
class QTemporaryDir;
class QTimer;
class VUZIVEVovadu;

// A long run of the link against the simulated module on a noisy line: every
// cycle disconnects, connects, reads the parameters, writes new ones and asks
// for the flash write; every few minutes the page uploads the whole font.
// Prints what the process holds at the start and at every report.
class SoakRun
{
public:
    struct Settings
    {
        int seconds = 60;
        int cycleSeconds = 5;      ///< one disconnect/connect cycle
        int firstFontSeconds = 20; ///< the first font upload
        int fontSeconds = 180;     ///< font uploads after the first
        int reportSeconds = 60;
        int noiseBytes = 5;        ///< before every reply
        int damageCrcEvery = 7;    ///< every k-th reply has a bad CRC
        int replyDelayMs = 0;      ///< every reply this late (above a poll period: answers to repeated requests come late)
    };

    explicit SoakRun(const Settings &settings);
    ~SoakRun();

    // Runs for the set time; false when anything got stuck or ended silently.
    bool run();

private:
    enum class Stage { Idle, Connecting, Writing, Flashing, Done };

    bool setUp();
    void cycle();
    void onStatus(quint16 code);
    void writeParameters();
    void uploadFont();
    void report(const char *when);
    void fail(const QString &what);
    double elapsedSeconds() const { return clock.elapsed() / 1000.0; }
    static const char *stageName(Stage stage);

    Settings settings;
    std::unique_ptr<QTemporaryDir> portFolder;
    std::shared_ptr<ModuleResponder> module;
    std::unique_ptr<OsdSimulator> simulator;
    std::unique_ptr<VUZIVEVovadu> link;
    std::unique_ptr<BasicSettingPage> page;
    QTimer *cycleTimer = nullptr;
    QTimer *fontTimer = nullptr;
    QTimer *reportTimer = nullptr;
    QObject context;  ///< owns the timers and connections of the run

    QElapsedTimer clock;
    QRandomGenerator random{20240601};
    Stage stage = Stage::Idle;
    OsdParameters written;
    bool uploading = false;
    bool finishing = false;
    QString lastNotice;

    ProcessUsage baseline;  ///< after the warm-up: the first report after the first upload ended
    bool warmedUp = false;
    int reports = 0;
    int cycles = 0;
    int cyclesDone = 0;
    int writesChecked = 0;
    int uploads = 0;
    int uploadsCompleted = 0;
    int uploadsFailedWithNotice = 0;
    int failures = 0;
};

#endif
