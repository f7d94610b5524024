#ifndef BOOTLOADERPROBE_H
#define BOOTLOADERPROBE_H

#include <QtGlobal>
#include <array>

// The one question the link asks a module whose application does not answer:
// the bootloader's Connect. A module that an unfinished upgrade left in its
// bootloader answers it with an 11-byte loader reply, whatever its status;
// the application never sends one. Bytes in, an answer out: no port, no clock.
//
// The link needs only these two frames of the loader's protocol, so it keeps
// them here rather than depend on the flash loader's library.
class BootloaderProbe
{
public:
    static constexpr int FrameSize = 16;  ///< sync, sync, length, length, 10-byte payload, CRC
    static constexpr int ReplySize = 11;  ///< sync, sync, 5, 5, status, 32-bit value, CRC

    // The Connect frame: "@QOR$" and a head word of zeros, as no firmware
    // file is at hand (the bootloader answers it all the same).
    static std::array<quint8, FrameSize> connectFrame();

    // Takes received bytes, split anywhere, among link frames and noise; true
    // once a whole loader reply with a good CRC has come since reset().
    bool feed(const quint8 *data, qsizetype length);
    bool answered() const { return found; }
    void reset();

private:
    enum class State { Hunting, SeenSync0, Length, RepeatLength, Payload };

    State state = State::Hunting;
    int collected = 0;
    std::array<quint8, ReplySize - 4> payload{};  ///< status, value and CRC
    bool found = false;
};

#endif
