#ifndef BOOTFLASHLIB_H
#define BOOTFLASHLIB_H

#include "bootflash_export.h"
#include "upgradeevent.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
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

    void setCheckTimeout(unsigned long long ms);
    void setEraseFlashTimeout(unsigned long long ms);
    void setLoadDataTimeout(unsigned long long ms);
    void setAppHeadTimeout(unsigned long long ms);
    void setGoToAppTimeout(unsigned long long ms);

    // True while a run started by start() has not finished.
    bool isRunning();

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
    // Makes the run's line to the port number; unset, a serial port. A fuzzer
    // or test puts a simulated line here.
    std::function<LoaderPort *(int portNumber)> makePort;
    QFile *file = nullptr;
    UpgradeReport report;
    std::atomic<unsigned long long> checkTimeout{50};       ///< ms
    std::atomic<unsigned long long> eraseFlashTimeout{50};  ///< ms
    std::atomic<unsigned long long> loadDataTimeout{100};   ///< ms
    std::atomic<unsigned long long> appHeadTimeout{50};     ///< ms
    std::atomic<unsigned long long> goToAppTimeout{50};     ///< ms

private:
    void post(qint32 code);
    void postReport(const UpgradeReport &record);
    void releasePort();
    bool waitUntilIdle();

    static constexpr std::chrono::milliseconds IdleWait{200};

    // Whether a task started by start() is still on its worker; the destructor waits on it.
    std::mutex runLock;
    std::condition_variable runFinished;
    bool runActive = false; ///< guarded by runLock
    // Frame scratch space of this object's run. threadFlashLoaderSendData()
    // takes payloads of up to 255 bytes, so the frame buffer holds the longest frame.
    unsigned char txFrame[4 + 255 + 2] = {};
    unsigned char rxBytes[11] = {};
    unsigned char rxPayload[257] = {};
};

#endif
