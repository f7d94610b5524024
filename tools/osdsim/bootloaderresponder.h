#ifndef BOOTLOADERRESPONDER_H
#define BOOTLOADERRESPONDER_H

#include "modulemode.h"
#include "simresponder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// The module's bootloader as bytes in, reply bytes out. It picks the loader's
// frames (EB 90 ...) out of the port's traffic, steps over application frames
// (AB CD + 62 bytes), keeps what LoadData writes, and injects faults on demand.
// With flash timing set, an erase or a block write keeps the module busy (see
// SimResponder::takeBusyMs()); the rest of the chunk that brought the frame is
// not heard. With a ModuleMode it answers only while the module runs its
// bootloader, except for the Connect that brings it there, and GoToApp starts
// the application only from a whole image. Read image() and headWord() once
// the simulator's thread has stopped.
class BootloaderResponder final : public SimResponder
{
public:
    enum class Fault {
        Status,            // reply with the given status instead
        NoReply,           // stay silent
        DamagedReply,      // reply with a wrong CRC
        ValueEqualsOffset, // LoadData: status 4 with the block's offset, block not taken
        StrayByte,         // one byte of noise ahead of the reply
        Vanish,            // no reply: the line goes away, as an adapter pulled out
    };

    static constexpr quint32 DefaultVersion = 11;
    static constexpr int MaxImageSize = 1 << 20;

    QByteArray feed(const QByteArray &bytes) override;
    bool unplugRequested() const override { return unplug; }

    void setVersion(quint32 version) { bootloaderVersion = version; }
    // Applies the fault to the next `times` frames of the command (negative: to all of them).
    void addFault(quint8 command, Fault fault, int times = 1, quint8 status = 0);
    // "<command>=<fault>[*<times>]", command one of connect, check, erase, load,
    // apphead, gotoapp; fault a status number, noreply, damaged, sameoffset,
    // stray or vanish; times a count or "all".
    bool addFaultFromText(const QString &text);
    // Answers only after the time the request and the reply would take on a
    // wire of this speed (10 bits a byte); 0 answers at once.
    void setPaceBaud(int baud) { paceBaud = baud; }
    // Flash timing, 0 for none: an EraseFlash takes this long per KiB of the
    // body, a LoadData this long per block, before the reply. Safe to set
    // while the simulator runs.
    void setEraseMsPerKiB(int ms) { eraseMsPerKiB = ms; }
    void setWriteMsPerBlock(int ms) { writeMsPerBlock = ms; }
    // Answers as one of the module's two programs; before the simulator starts.
    void setMode(std::shared_ptr<ModuleMode> shared) { mode = std::move(shared); }
    // The flash as a restart finds it: the image, and whether it holds a whole
    // application. Before the simulator starts.
    void restoreFlash(const QByteArray &image, bool runnable);
    // Called on the simulator's thread when the flash changes what it holds:
    // after an erase (not runnable) and when GoToApp starts the application
    // (runnable). Before the simulator starts.
    using FlashListener = std::function<void(const QByteArray &image, bool runnable)>;
    void addFlashListener(FlashListener listener) { flashListeners.push_back(std::move(listener)); }
    // Whether GoToApp would start the application now.
    bool imageRunnable() const;
    int takeBusyMs() override;

    // The image as written by LoadData, sized by the last EraseFlash.
    QByteArray image() const { return written; }
    // Complete loader frames received per command byte, damaged ones included;
    // safe to read while the simulator runs.
    int framesReceived(quint8 command) const { return received[command].load(); }
    int totalFramesReceived() const;
    quint32 headWord() const { return connectHeadWord; }

private:
    struct FaultRule
    {
        quint8 command;
        Fault fault;
        int times;
        quint8 status;
    };

    void frameComplete(QByteArray &out);
    void answer(const quint8 *payload, int length, quint8 *reply);
    void pace(qsizetype bytes) const;
    void flashChanged(bool runnable);

    enum class State { Hunting, SeenSync0, SeenAppHeader0, SkippingAppFrame, Length, RepeatLength, Payload };
    State state = State::Hunting;
    int length = 0;
    int collected = 0;
    int skip = 0;
    std::array<quint8, 257> frame{};

    quint32 bootloaderVersion = DefaultVersion;
    QList<FaultRule> faults;
    int paceBaud = 0;
    std::atomic<int> eraseMsPerKiB{0};
    std::atomic<int> writeMsPerBlock{0};
    int busyMs = 0;
    std::shared_ptr<ModuleMode> mode;
    bool connected = false;
    bool unplug = false;
    qint64 erasedSize = 0;
    quint32 connectHeadWord = 0;
    QByteArray written;
    QByteArray checkedBlock;          ///< the block Check was given, which the image must start with
    std::vector<bool> loadedUnits;    ///< per 16 bytes of the erased size: written since the erase
    qint64 unitsLoaded = 0;
    bool erasedHere = false;          ///< erased since the start (else the flash is as restored)
    bool restoredRunnable = true;     ///< a module ships with a whole application
    std::vector<FlashListener> flashListeners;
    std::array<std::atomic<int>, 256> received{};
};

#endif
