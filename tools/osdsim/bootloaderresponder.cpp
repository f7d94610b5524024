/*
 * Simulates the module's bootloader on a byte stream. feed() scans incoming bytes with a small
 * state machine and steps over application frames. For each complete loader frame it calls
 * frameComplete(), which counts the frame, applies the shared mode gate and the first matching
 * fault rule, and otherwise lets answer() act as a healthy bootloader. answer() keeps the flash
 * state (connection, erased size, written image, loaded units and the Check block), which
 * imageRunnable() and the flash listeners read. pace() then holds the reply back for its wire
 * time, and a nonzero busyMs from an erase or write ends the chunk early until takeBusyMs()
 * collects it.
 */
#include "bootloaderresponder.h"

#include "loaderprotocol.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace P = LoaderProtocol;

namespace {

// The two bytes that open an application frame; feed() skips such frames so their contents are
// never taken for loader sync bytes.
constexpr quint8 AppHeader0 = 0xAB;
constexpr quint8 AppHeader1 = 0xCD;
constexpr int AppFrameRest = 62; // an application frame is 64 bytes with its header
constexpr int BitsPerByte = 10;  // start, 8 data, stop

// Maps a command word of a --boot-fault text to its loader command byte; the caller trims and
// lowercases first, so " Load" matches too. An unknown word returns false and leaves *command
// untouched.
bool commandByName(const QString &name, quint8 *command)
{
    static const struct { const char *name; quint8 command; } names[] = {
        {"connect", P::Connect}, {"check", P::Check}, {"erase", P::EraseFlash},
        {"load", P::LoadData}, {"apphead", P::AppHead}, {"gotoapp", P::GoToApp},
    };
    for (const auto &entry : names) {
        if (name == QLatin1String(entry.name)) {
            *command = entry.command;
            return true;
        }
    }
    return false;
}

} // namespace

// Rules stay in the order added, and frameComplete() uses the first one for the command that still
// has uses left, so a later rule for the same command takes over only once an earlier counted one
// runs out.
void BootloaderResponder::addFault(quint8 command, Fault fault, int times, quint8 status)
{
    faults.append(FaultRule{command, fault, times, status});
}

// Parses e.g. "erase=27*all" into command EraseFlash, status 27, times -1 so every erase gets it;
// "load=noreply" gives one silent LoadData. A missing '=', an unknown command, a bad count or an
// unknown fault returns false and adds nothing.
bool BootloaderResponder::addFaultFromText(const QString &text)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    quint8 command = 0;
    if (equals < 0 || !commandByName(text.left(equals).trimmed().toLower(), &command))
        return false;
    QString what = text.mid(equals + 1).trimmed().toLower();
    int times = 1;
    const qsizetype star = what.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        const QString count = what.mid(star + 1).trimmed();
        // "all" becomes -1, which is never used up; any other count must be an integer, and "*0"
        // gives a rule that never fires because frameComplete() skips rules at zero.
        bool ok = count == QLatin1String("all");
        times = ok ? -1 : count.toInt(&ok);
        if (!ok)
            return false;
        what.truncate(star);
    }
    // A number is tried first, so only 0 to 255 becomes a Status fault; a larger number falls
    // through to the words and is rejected. "sameoffset" is accepted for load only.
    bool isNumber = false;
    const uint status = what.toUInt(&isNumber);
    if (isNumber && status <= 255)
        addFault(command, Fault::Status, times, quint8(status));
    else if (what == QLatin1String("noreply"))
        addFault(command, Fault::NoReply, times);
    else if (what == QLatin1String("damaged"))
        addFault(command, Fault::DamagedReply, times);
    else if (what == QLatin1String("sameoffset") && command == P::LoadData)
        addFault(command, Fault::ValueEqualsOffset, times);
    else if (what == QLatin1String("stray"))
        addFault(command, Fault::StrayByte, times);
    else if (what == QLatin1String("vanish"))
        addFault(command, Fault::Vanish, times);
    else
        return false;
    return true;
}

// Loads each per-command counter separately, so while the simulator runs the total may combine
// counts taken at slightly different moments.
int BootloaderResponder::totalFramesReceived() const
{
    int total = 0;
    for (const std::atomic<int> &count : received)
        total += count.load();
    return total;
}

// The parser state persists between calls, so a frame split across chunks is still assembled. A
// loader frame is Sync0 Sync1, a length byte, the same length again, then that many payload bytes
// and the CRC.
QByteArray BootloaderResponder::feed(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        switch (state) {
        case State::Hunting:
            if (b == P::Sync0)
                state = State::SeenSync0;
            else if (b == AppHeader0)
                state = State::SeenAppHeader0;
            break;
        // A repeated AB keeps waiting for CD, and a loader sync byte switches to the loader path,
        // so a stray AB right before a loader frame does not lose it.
        case State::SeenAppHeader0:
            if (b == AppHeader1) {
                // AB CD are already consumed, so 62 more bytes complete the 64-byte application
                // frame.
                skip = AppFrameRest;
                state = State::SkippingAppFrame;
            } else if (b == P::Sync0) {
                state = State::SeenSync0;
            } else if (b != AppHeader0) {
                state = State::Hunting;
            }
            break;
        case State::SkippingAppFrame:
            if (--skip == 0)
                state = State::Hunting;
            break;
        // A repeated Sync0 keeps waiting for Sync1 rather than restarting the hunt.
        case State::SeenSync0:
            if (b == P::Sync1)
                state = State::Length;
            else if (b == AppHeader0)
                state = State::SeenAppHeader0;
            else if (b != P::Sync0)
                state = State::Hunting;
            break;
        case State::Length:
            length = b;
            state = State::RepeatLength;
            break;
        // The length must be sent twice and be nonzero; a pair such as 05 06 or 00 00 drops back
        // to hunting and discards what was read.
        case State::RepeatLength:
            collected = 0;
            state = b == length && length > 0 ? State::Payload : State::Hunting;
            break;
        case State::Payload:
            frame[size_t(collected++)] = b;
            // collected counts payload and CRC bytes together, so the frame is done after length +
            // CrcSize of them.
            if (collected == length + P::CrcSize) {
                state = State::Hunting;
                // out may already hold replies to earlier frames of this chunk, so only the bytes
                // frameComplete() adds now are charged to this frame's pacing, together with its
                // header, payload and CRC.
                const qsizetype before = out.size();
                frameComplete(out);
                pace(P::HeaderSize + length + P::CrcSize + (out.size() - before));
                // The flash stalls the controller: what came with the frame is not heard.
                if (busyMs > 0)
                    return out;
            }
            break;
        }
    }
    return out;
}

// Hands the busy time over once and clears it, so one erase or write is waited out only once.
int BootloaderResponder::takeBusyMs()
{
    const int ms = busyMs;
    busyMs = 0;
    return ms;
}

// Sets the flash as a restart would find it: the image is cut to MaxImageSize, counts as erased to
// its own size, and its runnable flag stands until an EraseFlash in this run sets erasedHere.
void BootloaderResponder::restoreFlash(const QByteArray &image, bool runnable)
{
    written = image.left(MaxImageSize);
    erasedSize = written.size();
    restoredRunnable = runnable;
    erasedHere = false;
}

// Before any erase in this run the answer is the restored flag. After one, every alignment unit of
// the erased size must have been written, rounding up, and the image must begin with the block
// Check was given; with an alignment of 16, 4096 erased bytes need all 256 units.
bool BootloaderResponder::imageRunnable() const
{
    if (!erasedHere)
        return restoredRunnable;
    const qint64 units = (erasedSize + P::BodyAlignment - 1) / P::BodyAlignment;
    return unitsLoaded == units && written.startsWith(checkedBlock);
}

// Passes the current image and the flag to every listener, in the order they were added, on the
// calling thread.
void BootloaderResponder::flashChanged(bool runnable)
{
    for (const FlashListener &listener : flashListeners)
        listener(written, runnable);
}

// frame holds the payload and its CRC, and the command is the payload's first byte.
void BootloaderResponder::frameComplete(QByteArray &out)
{
    const quint8 command = frame[0];
    // Counted before the mode gate and any fault, so frames the application ignores and frames
    // later found damaged are included.
    ++received[command];
    // The application hears only the loader's Connect, which brings the module
    // into its bootloader (on hardware the loader's DTR pulse restarts it there).
    if (mode && !mode->inBootloader()) {
        // Only a Connect whose CRC check over payload and CRC gives 0 gets through; it switches
        // the shared mode to the bootloader and is then answered below like any loader frame.
        if (command != P::Connect || P::calculateCrc16(frame.data(), unsigned(length + P::CrcSize)) != 0)
            return;
        mode->set(ModuleMode::Running::Bootloader);
    }

    // Takes the first rule for this command with uses left; a negative times is never decremented,
    // so such a rule applies to every frame of that command.
    FaultRule *rule = nullptr;
    for (FaultRule &candidate : faults) {
        if (candidate.command == command && candidate.times != 0) {
            rule = &candidate;
            break;
        }
    }
    if (rule && rule->times > 0)
        --rule->times;

    const Fault *fault = rule ? &rule->fault : nullptr;
    const auto injected = [fault](Fault kind) { return fault && *fault == kind; };
    quint8 reply[P::ReplySize];
    // Vanish sets unplug for good: this frame and every later one go unanswered, and
    // unplugRequested() reports it.
    if (injected(Fault::Vanish))
        unplug = true;
    if (injected(Fault::NoReply) || unplug)
        return;
    // A Status or ValueEqualsOffset fault replies without the CRC check and without answer(), so
    // the frame changes no state. ValueEqualsOffset echoes the block's offset where a healthy
    // LoadOk gives offset plus length.
    if (injected(Fault::Status)) {
        P::buildReply(reply, rule->status, 0);
    } else if (injected(Fault::ValueEqualsOffset)) {
        P::buildReply(reply, P::LoadOk, P::readLittleEndian32(frame.data() + 1));
    } else if (P::calculateCrc16(frame.data(), unsigned(length + P::CrcSize)) != 0) {
        P::buildReply(reply, P::FrameDamaged, 0);
    } else {
        answer(frame.data(), length, reply);
    }
    // Damage and the stray byte are applied on top of whatever reply was built, a genuine one
    // included.
    if (injected(Fault::DamagedReply))
        reply[P::ReplySize - 1] ^= 0x5A;
    if (injected(Fault::StrayByte))
        out.append(char(0x00));
    out.append(reinterpret_cast<const char *>(reply), P::ReplySize);
}

// What a healthy bootloader answers to a frame that passed its CRC check.
void BootloaderResponder::answer(const quint8 *payload, int payloadLength, quint8 *reply)
{
    // A command byte that no case matches keeps this status, with value 0.
    quint8 status = P::FrameDamaged;
    quint32 value = 0;
    // The bytes after the command and the offset field, which for Check and LoadData are the block
    // itself.
    const int dataLength = payloadLength - P::OffsetPayloadSize;
    switch (payload[0]) {
    case P::Connect:
        // Connect must be exactly ConnectPayloadSize bytes with ConnectMagic in bytes 1 to 5;
        // bytes 6 to 9 hold the head word kept for headWord(), and the reply's value is the
        // bootloader version.
        if (payloadLength != P::ConnectPayloadSize || std::memcmp(payload + 1, P::ConnectMagic, 5) != 0) {
            status = P::LengthWrong;
            break;
        }
        connected = true;
        connectHeadWord = P::readLittleEndian32(payload + 6);
        status = P::ConnectOk;
        value = bootloaderVersion;
        break;
    // Check accepts one block at offset 0 and keeps it as the start imageRunnable() demands of the
    // image; a refused Check keeps the previous block.
    case P::Check:
        if (!connected)
            status = P::StateWrong;
        else if (dataLength <= 0 || dataLength > P::MaxBlock || dataLength % P::BodyAlignment != 0)
            status = P::LengthWrong;
        else if (P::readLittleEndian32(payload + 1) != 0)
            status = P::AddressWrong;
        else
            status = P::CheckOk;
        if (status == P::CheckOk)
            checkedBlock = QByteArray(reinterpret_cast<const char *>(payload + P::OffsetPayloadSize), dataLength);
        break;
    // EraseFlash carries only the image size, in its offset field. It resets the image to that
    // many 0xFF bytes, clears the unit map and the count, and tells listeners the flash is not
    // runnable.
    case P::EraseFlash:
        if (!connected) {
            status = P::StateWrong;
        } else if (payloadLength != P::OffsetPayloadSize) {
            status = P::LengthWrong;
        } else if (P::readLittleEndian32(payload + 1) > quint32(MaxImageSize)) {
            status = P::FileSizeWrong;
        } else {
            erasedSize = P::readLittleEndian32(payload + 1);
            written = QByteArray(erasedSize, char(0xFF));
            loadedUnits.assign(size_t((erasedSize + P::BodyAlignment - 1) / P::BodyAlignment), false);
            unitsLoaded = 0;
            erasedHere = true;
            status = P::EraseOk;
            // Rounds up per KiB: 1000 bytes at 3 ms/KiB gives (3000 + 1023) / 1024 = 3 ms.
            busyMs = int((erasedSize * eraseMsPerKiB.load() + 1023) / 1024);
            flashChanged(false);
        }
        break;
    // LoadData copies a block into the erased image, which it must fit entirely. The reply's value
    // is where the next block goes: offset 256 with 128 bytes answers 384.
    case P::LoadData: {
        const quint32 offset = P::readLittleEndian32(payload + 1);
        if (!connected) {
            status = P::StateWrong;
        } else if (dataLength <= 0 || dataLength > P::MaxBlock || dataLength % P::BodyAlignment != 0) {
            status = P::LengthWrong;
        } else if (qint64(offset) + dataLength > erasedSize) {
            status = P::AddressWrong;
        } else {
            std::memcpy(written.data() + offset, payload + P::OffsetPayloadSize, size_t(dataLength));
            // Marks the units from offset / alignment up to (offset + length) / alignment,
            // exclusive, and no further than the map; a unit written again is not counted twice,
            // so unitsLoaded counts distinct units.
            const quint32 end = (offset + quint32(dataLength)) / P::BodyAlignment;
            for (quint32 unit = offset / P::BodyAlignment; unit < end && unit < loadedUnits.size(); ++unit) {
                if (!loadedUnits[unit]) {
                    loadedUnits[unit] = true;
                    ++unitsLoaded;
                }
            }
            status = P::LoadOk;
            value = offset + quint32(dataLength);
            // Unlike an erase, a write costs the same fixed time whatever its block size.
            busyMs = writeMsPerBlock;
        }
        break;
    }
    case P::AppHead:
        status = connected ? P::AppHeadOk : P::StateWrong;
        break;
    // With a mode, an incomplete image gets GoToAppFailed. Otherwise GoToApp succeeds, switches
    // the mode to the application so that later loader frames other than Connect go unanswered,
    // and tells listeners the image is runnable.
    case P::GoToApp:
        if (!connected) {
            status = P::StateWrong;
        } else if (mode && !imageRunnable()) {
            // Nothing whole to start: the module stays in its bootloader.
            status = P::GoToAppFailed;
        } else {
            // Without modes it stays answerable, as the host repeats GoToApp when the reply was lost.
            status = P::GoToAppOk;
            if (mode)
                mode->set(ModuleMode::Running::Application);
            flashChanged(true);
        }
        break;
    }
    P::buildReply(reply, status, value);
}

// Sleeps in short steps and yields for the last fraction: one long sleep can
// overshoot by a millisecond, which at 13 ms a block would distort the pace.
void BootloaderResponder::pace(qsizetype bytes) const
{
    using namespace std::chrono;
    // A baud of zero or below answers at once.
    if (paceBaud <= 0)
        return;
    // At 10 bits a byte, 11 bytes at 115200 baud wait 110000000 / 115200 = 954 µs.
    const auto deadline = steady_clock::now() + microseconds(bytes * BitsPerByte * 1000000 / paceBaud);
    for (;;) {
        const auto left = deadline - steady_clock::now();
        if (left <= nanoseconds(0))
            break;
        // Above 1.3 ms left it sleeps 1 ms; between 0.3 and 1.3 ms it sleeps all but 250 µs; the
        // rest is spent yielding, so the deadline is met closely.
        if (left > microseconds(1300))
            std::this_thread::sleep_for(milliseconds(1));
        else if (left > microseconds(300))
            std::this_thread::sleep_for(left - microseconds(250));
        else
            std::this_thread::yield();
    }
}
