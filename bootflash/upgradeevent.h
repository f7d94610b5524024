#ifndef UPGRADEEVENT_H
#define UPGRADEEVENT_H

#include "bootflash_export.h"

#include <QEvent>
#include <QString>

// Report codes of an upgrade run; Exit always comes last.
namespace UpgradeCode {
enum : qint32 {
    Exit = 1,
    UnexpectedStatus = 2,
    PortOpenOk = 3,
    PortOpenError = 4,
    FileReady = 5,
    VersionOk = 6,
    VersionError = 7,
    SendCheckError = 8,
    RecvCheckError = 9,
    TimeoutError = 10,
    Progress = 11,
    FileError = 12,
    FileOpenOk = 13,
    FileOpenError = 14,
    FileInfo = 15,
    EraseStart = 16,
    EraseOk = 17,
    EraseError = 18,
    FileSizeError = 19,
    LengthError = 20,
    LoadStart = 21,
    LoadDone = 22,
    AddressError = 23,
    FlashError = 24,
    AppHeadOk = 25,
    HeadError = 26,
    GoToAppOk = 27,
    GoToAppError = 28,
    CheckStart = 29,
    CheckOk = 30,
    DeviceError = 31,
    StateError = 32,
    // The serial port failed during the run: it went away, or a read or a write failed.
    PortError = 33,
};
// The name of a code ("Progress"), or an empty string for an unknown one.
BOOTFLASH_EXPORT const char *name(qint32 code);
} // namespace UpgradeCode

// One report of an upgrade run. Receivers recognise it by its type alone and
// read the fields directly, so the layout is part of the library's interface.
struct UpgradeReport
{
    qint32 code = 0;
    qint32 portNumber = 0;
    qint32 expectedVersion = 0;
    qint32 deviceVersion = 0;
    qint32 bodySize = 0;
    qint32 headWord = 0;
    qint32 percent = 0;
};

class BOOTFLASH_EXPORT UpgradeEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(1000);

    explicit UpgradeEvent(const UpgradeReport &report);
    UpgradeEvent(const UpgradeReport &report, const QString &reason);
    ~UpgradeEvent() override;

    qint32 code;
    qint32 portNumber;
    qint32 expectedVersion;
    qint32 deviceVersion;
    qint32 bodySize;
    qint32 headWord;
    qint32 percent;
    // Why, in the system's words, for PortOpenError and PortError; what went
    // unanswered for TimeoutError; why the file is refused for FileError and
    // FileOpenError ("not a regular file"); empty otherwise. After the seven fields, so
    // receivers that read only those see the layout they know.
    QString reason;
};

#endif
