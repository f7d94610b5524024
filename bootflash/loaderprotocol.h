#ifndef LOADERPROTOCOL_H
#define LOADERPROTOCOL_H

#include <QtGlobal>

// The bootloader's wire format, with no port, file or thread: frames from the
// host, the 11-byte replies, and the arithmetic of the firmware file.
namespace LoaderProtocol {

enum : quint8 { Sync0 = 0xEB, Sync1 = 0x90 };

enum Command : quint8 {
    Connect = 1,
    Check = 2,
    EraseFlash = 3,
    LoadData = 4,
    AppHead = 5,
    GoToApp = 6,
};

// Device statuses, plus the two the host makes up itself (NoValidReply, ShortReply).
enum Status : quint8 {
    ConnectOk = 1,
    CheckOk = 2,
    EraseOk = 3,
    LoadOk = 4,
    AppHeadOk = 5,
    GoToAppOk = 6,
    EraseFailed = 17,
    DeviceMismatch = 18,
    FileSizeWrong = 19,
    LengthWrong = 20,
    FlashFailed = 21,
    FrameDamaged = 22,
    NoValidReply = 23,
    HeadFailed = 24,
    AddressWrong = 25,
    ShortReply = 26,
    GoToAppFailed = 27,
    StateWrong = 28,
};

constexpr int HeaderSize = 4;          // sync, sync, length, length
constexpr int CrcSize = 2;
constexpr int ReplyPayloadSize = 5;    // status + 32-bit value
constexpr int ReplySize = HeaderSize + ReplyPayloadSize + CrcSize;
constexpr int MaxBlock = 128;
constexpr int OffsetPayloadSize = 5;   // command + 32-bit offset or size
constexpr int MaxPayload = OffsetPayloadSize + MaxBlock;
constexpr int MaxFrameSize = HeaderSize + MaxPayload + CrcSize;
constexpr int ParserDestinationSize = 257; // largest payload plus its CRC
constexpr int HeadWordSize = 4;
constexpr int BodyAlignment = 16;
constexpr quint32 ExpectedVersion = 11;
constexpr char ConnectMagic[] = "@QOR$";
constexpr int ConnectPayloadSize = 1 + 5 + HeadWordSize;

// How long the host waits for a command's answer, counted from its first
// frame, resends and damaged replies included, before it gives up (ms). An
// erase takes longer the larger the body: page by page, slow flash erases a
// few dozen KiB a second, so the margin is wide. LoadData's budget is per block.
constexpr quint64 CheckBudgetMs = 2500;
constexpr quint64 EraseBudgetBaseMs = 10000;
constexpr quint64 EraseBudgetPerKiBMs = 100;
constexpr quint64 LoadDataBudgetMs = 5000;
constexpr quint64 AppHeadBudgetMs = 2500;
constexpr quint64 GoToAppBudgetMs = 2500;

struct Budgets
{
    quint64 checkMs = CheckBudgetMs;
    quint64 eraseBaseMs = EraseBudgetBaseMs;
    quint64 erasePerKiBMs = EraseBudgetPerKiBMs;
    quint64 loadDataMs = LoadDataBudgetMs;  ///< each block
    quint64 appHeadMs = AppHeadBudgetMs;
    quint64 goToAppMs = GoToAppBudgetMs;

    // The erase's budget for a body of this size (a started KiB counts whole).
    quint64 eraseMs(quint32 bodySize) const;
};

quint16 calculateCrc16(const quint8 *data, unsigned int length);

// Wraps a payload (1 to 255 bytes) into a frame; returns the frame size.
int buildFrame(quint8 *frame, const quint8 *payload, quint8 length);

// Payload builders; each returns the payload length.
int connectPayload(quint8 *payload, const quint8 headWord[HeadWordSize]);
int offsetBlockPayload(quint8 *payload, Command command, quint32 offset,
                       const quint8 *block, int blockLength);
int erasePayload(quint8 *payload, quint32 bodySize);
int bareCommandPayload(quint8 *payload, Command command);

// Builds the device's 11-byte reply.
int buildReply(quint8 *frame, quint8 status, quint32 value);

// Scans count bytes for reply frames; the payload and CRC bytes of each frame
// found are copied to destination from index 0, so a later frame overwrites an
// earlier one. True if at least one frame had a correct CRC.
bool parseReplies(const quint8 *source, int count, quint8 *destination);

struct Reply
{
    quint8 status = 0;
    quint32 value = 0;
};
Reply decodeReply(const quint8 *payload);

// A firmware file is a 4-byte head word followed by a body whose size is a
// multiple of 16 and fits the 32-bit size field.
bool bodySizeValid(qint64 fileSize);
// Percent reported after a block, counting the head word in the position.
quint32 progressPercent(quint32 filePosition, quint32 bodySize);

quint32 readLittleEndian32(const quint8 *bytes);
void writeLittleEndian32(quint8 *bytes, quint32 value);

} // namespace LoaderProtocol

#endif
