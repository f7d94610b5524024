#ifndef BOOTFLASHLIB_H
#define BOOTFLASHLIB_H

#include "bootflash_export.h"
#include "loaderprotocol.h"
#include "trafficlog.h"
#include "upgradeevent.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QFile;
class QObject;
class LoaderPort;

// Upgrades the OSD module's firmware through its bootloader. start() runs the
// upgrade on a worker of the global thread pool and returns at once; every
// report reaches the receiver as a posted UpgradeEvent, in order, and report 1
// (Exit) always comes last.
class BOOTFLASH_EXPORT BootflashLib
{
public:
    BootflashLib();
    // Stops an active run and waits for it, so nothing the worker uses is freed under it.
    ~BootflashLib();
    BootflashLib(const BootflashLib &) = delete;
    BootflashLib &operator=(const BootflashLib &) = delete;

    static BootflashLib *createClass();
    static void destroyClass(BootflashLib *lib);

    void init(QObject *receiver);
    void start(int portNumber, QString fileName);
    // Asks an active run to end; returns at once. The run notices within a few
    // milliseconds, posts report 1 and finishes with the result true.
    void stop();

    // Time-outs are taken when a run starts; one set during a run applies to the next.
    void setCheckTimeout(unsigned long long ms);
    void setEraseFlashTimeout(unsigned long long ms);
    void setLoadDataTimeout(unsigned long long ms);
    void setAppHeadTimeout(unsigned long long ms);
    void setGoToAppTimeout(unsigned long long ms);
    // How long Connect is repeated before the run ends with TimeoutError;
    // 0 (the default) repeats it until stop(), while the user powers the module up.
    void setConnectPhaseTimeout(unsigned long long ms);

    // Once the module has answered Connect, each command has a time budget
    // (LoaderProtocol::Budgets: Check 2.5 s, EraseFlash 10 s + 100 ms per KiB
    // of the body, LoadData 5 s a block, AppHead and GoToApp 2.5 s each),
    // counted from its first frame; when it is spent without the command's
    // answer the run ends with TimeoutError. Taken when a run starts.
    void setBudgets(const LoaderProtocol::Budgets &budgets);
    LoaderProtocol::Budgets budgets();

    // True while a run started by start() has not finished.
    bool isRunning();

    // What the last upgrade in this process exchanged with the module and
    // reported, kept in memory only and bounded like any TrafficRecord: each
    // frame written and the bytes of each read, the line's opening, reset,
    // failure and closing, a stop request, and every report as a note
    // "report <code> <name>, <fields>: <reason>" (TimeoutError as a time-out).
    // Cleared when a run starts, so it holds the run still going or the last
    // one, whichever object ran it; empty before the first. Any thread, any time.
    static TrafficLog lastUpgradeRecord();

    // Runs started after this build their port with the factory instead of
    // opening a serial port, so tests can put a scripted line in its place; an
    // empty factory brings the serial port back. Applies to every object.
    using PortFactory = std::function<std::unique_ptr<LoaderPort>(int portNumber)>;
    static void setPortFactoryForTest(PortFactory factory);

    unsigned short calculateCrc16(unsigned char *data, unsigned int length);
    bool recvDataProc(int count, unsigned char *source, unsigned char *destination);
    bool threadFlashLoaderSendData(unsigned char *payload, unsigned char length);
    unsigned char threadFlashLoaderGetStatus(unsigned long long timeoutMs, unsigned int *value);
    static bool threadFlashLoaderProc(BootflashLib *lib);
    bool threadFlashLoaderExit(bool stopped);

    QObject *receiver = nullptr;
    int portNumber = 0;
    QString fileName;
    std::atomic<bool> stopRequested{false};
    LoaderPort *port = nullptr;
    QFile *file = nullptr;
    UpgradeReport report;
    std::atomic<unsigned long long> checkTimeout{50};       ///< ms
    std::atomic<unsigned long long> eraseFlashTimeout{50};  ///< ms
    std::atomic<unsigned long long> loadDataTimeout{100};   ///< ms
    std::atomic<unsigned long long> appHeadTimeout{50};     ///< ms
    std::atomic<unsigned long long> goToAppTimeout{50};     ///< ms
    std::atomic<unsigned long long> connectPhaseTimeout{0}; ///< ms, 0 for none

private:
    void post(qint32 code, const QString &reason = QString());
    void postReport(const UpgradeReport &record, const QString &reason = QString());
    void releasePort();
    bool waitUntilIdle();
    // Clears the process's upgrade record and names this run's port and file in it.
    void beginRecord();

    static std::unique_ptr<LoaderPort> makePort(int portNumber);

    static constexpr std::chrono::milliseconds IdleWait{200};

    std::mutex budgetLock;
    LoaderProtocol::Budgets commandBudgets; ///< guarded by budgetLock

    // Whether a task started by start() is still on its worker; the destructor waits on it.
    std::mutex runLock;
    std::condition_variable runFinished;
    bool runActive = false; ///< guarded by runLock
};

#endif
