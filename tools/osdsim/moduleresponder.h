#ifndef MODULERESPONDER_H
#define MODULERESPONDER_H

#include "frameparser.h"
#include "modulemode.h"
#include "osdparameters.h"
#include "simresponder.h"

#include <QMutex>
#include <array>
#include <memory>

// What the simulated module does wrong on purpose.
struct ModuleFaults
{
    int silentAfterFrames = -1;  ///< answer no frame after this many; 0 silent from the start, -1 never
    int damageCrcEvery = 0;      ///< every k-th reply carries a wrong CRC; 0 never
    int noiseBytes = 0;          ///< bytes of line noise before every reply
    int falseHeaderBytes = -1;   ///< a false header (AB CD) and this many bytes before every reply; -1 none
    int rejectCharIndex = -1;    ///< answer this character with status 0; -1 none
    bool neverAckChars = false;  ///< no reply at all to a character frame
    bool wrongAckIndex = false;  ///< acknowledge characters with the next index
    bool failFlash = false;      ///< answer a flash request with 0x81 instead of 1
    int ignoredCommand = -1;     ///< never answer this command code; -1 none
};

// The module's application firmware, byte for byte: answers every valid frame
// with a reply of the same code (device type 6, the firmware version, the
// flash answer), keeps the parameter record (18 returns it, 2 stores it) and
// the 256 characters of the font (1 stores and acknowledges). Thread-safe: the
// simulator's thread feeds it while a test reads and adjusts it.
class ModuleResponder : public SimResponder
{
public:
    static constexpr quint8 DeviceType = 6;
    static constexpr int CharCount = 256;

    explicit ModuleResponder(const OsdParameters &initial = OsdParameters(), quint8 firmwareVersion = 12);

    QByteArray feed(const QByteArray &bytes) override;

    // Answers only while the module runs its application; before the simulator starts.
    void setMode(std::shared_ptr<const ModuleMode> shared);
    void setFaults(const ModuleFaults &faults);
    ModuleFaults faults() const;
    void setFirmwareVersion(quint8 version);
    void setParameters(const OsdParameters &params);
    OsdParameters parameters() const;

    // What the host has sent so far.
    int framesReceived() const;
    int commandCount(quint8 code) const;  ///< frames that carried this command code
    quint8 lastCommand() const;
    quint8 lastFlashRequest() const;
    int flashRequestsReceived() const;  ///< frames that asked to save to flash
    QByteArray commandsSinceFaults() const;  ///< codes of the frames since the last setFaults(), in order (first 4096)
    QByteArray character(int index) const;  ///< the 54 bytes stored last, empty if none
    int charactersStored() const;           ///< distinct characters stored

    // A reply frame as this module builds it (CRC sealed).
    static QByteArray replyFrame(quint8 code, quint8 firmwareVersion, quint8 flashAnswer,
                                 const QByteArray &payload = QByteArray());

private:
    QByteArray answer(const quint8 *frame);  ///< under lock

    mutable QMutex lock;  ///< guards everything below
    FrameParser parser;
    ModuleFaults activeFaults;
    std::shared_ptr<const ModuleMode> mode;
    OsdParameters params;
    quint8 version;
    int frames = 0;
    int framesUnderFaults = 0;  ///< counted from the last setFaults()
    int replies = 0;
    std::array<int, 256> perCommand{};
    quint8 previousCommand = 0;
    quint8 previousFlashRequest = 0;
    int flashRequests = 0;
    QByteArray recentCommands;  ///< since the last setFaults()
    std::array<QByteArray, CharCount> characters;
};

#endif
