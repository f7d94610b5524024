/*
 * Simulates the module's application firmware: feed() runs received bytes through the frame parser
 * and gives each complete frame to answer(), which records what the host sent, decides whether the
 * module stays silent, updates the stored parameters and characters, and builds a sealed reply.
 * The configured faults then distort that reply. Every public method takes the same mutex, so the
 * simulator thread can feed frames while a test changes faults or reads counters.
 */
#include "moduleresponder.h"

#include "frame.h"

#include <QMutexLocker>

ModuleResponder::ModuleResponder(const OsdParameters &initial, quint8 firmwareVersion)
    : params(initial), version(firmwareVersion)
{
}

QByteArray ModuleResponder::replyFrame(quint8 code, quint8 firmwareVersion, quint8 flashAnswer,
                                       const QByteArray &payload)
{
    // The frame starts zeroed, so payload bytes that are not supplied stay zero before sealing.
    QByteArray frame(Frame::Size, '\0');
    auto *bytes = reinterpret_cast<quint8 *>(frame.data());
    bytes[0] = Frame::Header0;
    bytes[1] = Frame::Header1;
    bytes[2] = DeviceType;
    bytes[3] = firmwareVersion;
    bytes[4] = flashAnswer;
    bytes[5] = code;
    // At most 56 payload bytes are copied, starting at offset 6, and anything longer is cut.
    std::copy_n(payload.constBegin(), std::min<qsizetype>(payload.size(), 56), frame.begin() + 6);
    // Sealing comes last so that it covers every byte written above.
    Frame::sealFrame(bytes);
    return frame;
}

QByteArray ModuleResponder::feed(const QByteArray &bytes)
{
    QMutexLocker locker(&lock);
    QByteArray out;
    // One chunk may complete several frames, and their replies are joined in order; a chunk that
    // completes none returns empty.
    parser.feedBytes(bytes, [this, &out](const quint8 *frame) { out += answer(frame); });
    return out;
}

QByteArray ModuleResponder::answer(const quint8 *frame)
{
    // Counters are updated before any decision to stay silent, so frames the module ignores, even
    // in bootloader mode, still show up in the statistics.
    ++frames;
    ++framesUnderFaults;
    const quint8 code = frame[5];
    ++perCommand[code];
    previousCommand = code;
    previousFlashRequest = frame[4];
    if (frame[4] != 0)
        ++flashRequests;
    if (recentCommands.size() < 4096)
        recentCommands.append(char(code));

    // The bootloader answers no link frame.
    if (mode && mode->inBootloader())
        return QByteArray();
    const ModuleFaults &f = activeFaults;
    // framesUnderFaults already counts this frame: with silentAfterFrames 2, frames 1 and 2 are
    // answered and frame 3 onward is not; with 0 even the first frame is unanswered.
    if (f.silentAfterFrames >= 0 && framesUnderFaults > f.silentAfterFrames)
        return QByteArray();
    if (f.ignoredCommand == code)
        return QByteArray();

    QByteArray payload;
    switch (code) {
    case Frame::CmdWriteChar: {
        if (f.neverAckChars)
            return QByteArray();
        const quint8 index = frame[6];
        const bool rejected = f.rejectCharIndex == index;
        if (!rejected)
            characters[index] = QByteArray(reinterpret_cast<const char *>(frame + 8), Frame::CharPayloadSize);
        // The acknowledgement carries the index and a status: 1 if stored, 0 if rejected.
        payload.append(char(f.wrongAckIndex ? quint8(index + 1) : index));
        payload.append(char(rejected ? 0 : 1));
        break;
    }
    case Frame::CmdWriteParams:
        params = OsdParameters::decodeFrom(frame);
        break;
    case Frame::CmdReadParams: {
        QByteArray record(Frame::Size, '\0');
        params.encodeTo(reinterpret_cast<quint8 *>(record.data()));
        // The reply carries bytes 6 to 19 of the encoded record, the 14 bytes after the header
        // fields.
        payload = record.mid(6, 14);
        break;
    }
    default:
        break;
    }

    quint8 flashAnswer = 0;
    // Only a flash request of exactly 1 gets a flash answer; other nonzero values are counted
    // above but answered with 0.
    if (frame[4] == 1)
        flashAnswer = f.failFlash ? Frame::FlashFailed : Frame::FlashSaved;
    QByteArray reply = replyFrame(code, version, flashAnswer, payload);

    ++replies;
    // With damageCrcEvery 3, replies 3, 6, 9 and so on have byte 62 XORed with 0x5A after sealing.
    if (f.damageCrcEvery > 0 && replies % f.damageCrcEvery == 0)
        reply[62] = char(reply[62] ^ 0x5A);
    if (f.noiseBytes > 0) {
        // Never 0xAB: noise must not swallow the header that follows.
        static const char noise[] = {0x00, char(0xCD), 0x55, char(0xFF), 0x12, char(0x90)};
        QByteArray prefix;
        for (int i = 0; i < f.noiseBytes; ++i)
            prefix.append(noise[i % int(sizeof noise)]);
        reply.prepend(prefix);
    }
    if (f.falseHeaderBytes >= 0) {
        // Header bytes that begin no frame: a receiver that trusts them takes
        // the real reply's first bytes as the rest of a frame.
        QByteArray prefix = QByteArray::fromHex("abcd");
        for (int i = 0; i < f.falseHeaderBytes; ++i)
            prefix.append(char(0x11 * (i % 10)));
        // Prepended after the noise, so the false header comes first; with falseHeaderBytes 3 the
        // prefix is AB CD 00 11 22, and with 0 it is just AB CD.
        reply.prepend(prefix);
    }
    return reply;
}

void ModuleResponder::setMode(std::shared_ptr<const ModuleMode> shared)
{
    QMutexLocker locker(&lock);
    mode = std::move(shared);
}

void ModuleResponder::setFaults(const ModuleFaults &faults)
{
    QMutexLocker locker(&lock);
    activeFaults = faults;
    // Counting for "silent after N" restarts with the new faults.
    framesUnderFaults = 0;
    // The command history is tied to the faults now in force.
    recentCommands.clear();
}

ModuleFaults ModuleResponder::faults() const
{
    QMutexLocker locker(&lock);
    return activeFaults;
}

void ModuleResponder::setFirmwareVersion(quint8 firmwareVersion)
{
    QMutexLocker locker(&lock);
    version = firmwareVersion;
}

void ModuleResponder::setParameters(const OsdParameters &newParams)
{
    QMutexLocker locker(&lock);
    params = newParams;
}

OsdParameters ModuleResponder::parameters() const
{
    QMutexLocker locker(&lock);
    return params;
}

QByteArray ModuleResponder::commandsSinceFaults() const
{
    QMutexLocker locker(&lock);
    return recentCommands;
}

int ModuleResponder::framesReceived() const
{
    QMutexLocker locker(&lock);
    return frames;
}

int ModuleResponder::commandCount(quint8 code) const
{
    QMutexLocker locker(&lock);
    return perCommand[code];
}

quint8 ModuleResponder::lastCommand() const
{
    QMutexLocker locker(&lock);
    return previousCommand;
}

quint8 ModuleResponder::lastFlashRequest() const
{
    QMutexLocker locker(&lock);
    return previousFlashRequest;
}

int ModuleResponder::flashRequestsReceived() const
{
    QMutexLocker locker(&lock);
    return flashRequests;
}

QByteArray ModuleResponder::character(int index) const
{
    QMutexLocker locker(&lock);
    // An index outside 0..255 gives an empty result, just as a character that was never stored
    // does.
    return index >= 0 && index < CharCount ? characters[size_t(index)] : QByteArray();
}

int ModuleResponder::charactersStored() const
{
    QMutexLocker locker(&lock);
    // Rejected characters were never stored, so they are not counted.
    return int(std::count_if(characters.cbegin(), characters.cend(),
                             [](const QByteArray &c) { return !c.isEmpty(); }));
}
