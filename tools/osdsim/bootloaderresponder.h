#ifndef BOOTLOADERRESPONDER_H
#define BOOTLOADERRESPONDER_H

#include "simresponder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <functional>

// The module's bootloader as bytes in, reply bytes out. It picks the loader's
// frames (EB 90 ...) out of the port's traffic, steps over application frames
// (AB CD + 62 bytes), keeps what LoadData writes, and injects faults on demand.
// Read image() and headWord() once the simulator's thread has stopped.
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
    // Called with the image on the simulator's thread each time GoToApp is
    // answered with success; set before the simulator starts.
    void setOnGoToApp(std::function<void(const QByteArray &image)> handler) { onGoToApp = std::move(handler); }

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

    enum class State { Hunting, SeenSync0, SeenAppHeader0, SkippingAppFrame, Length, RepeatLength, Payload };
    State state = State::Hunting;
    int length = 0;
    int collected = 0;
    int skip = 0;
    std::array<quint8, 257> frame{};

    quint32 bootloaderVersion = DefaultVersion;
    QList<FaultRule> faults;
    int paceBaud = 0;
    bool connected = false;
    bool unplug = false;
    qint64 erasedSize = 0;
    quint32 connectHeadWord = 0;
    QByteArray written;
    std::function<void(const QByteArray &)> onGoToApp;
    std::array<std::atomic<int>, 256> received{};
};

#endif
