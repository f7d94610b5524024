/*
 * Copies an UpgradeReport's seven fields into a QEvent of type 1000, with a reason when one is
 * given, and maps report codes to their names.
 */
#include "upgradeevent.h"

static_assert(QEvent::User == 1000, "receivers identify upgrade reports by type 1000");

UpgradeEvent::UpgradeEvent(const UpgradeReport &report)
    : QEvent(EventType)
    , code(report.code)
    , portNumber(report.portNumber)
    , expectedVersion(report.expectedVersion)
    , deviceVersion(report.deviceVersion)
    , bodySize(report.bodySize)
    , headWord(report.headWord)
    , percent(report.percent)
{
}

UpgradeEvent::UpgradeEvent(const UpgradeReport &report, const QString &why)
    : UpgradeEvent(report)
{
    reason = why;
}

UpgradeEvent::~UpgradeEvent() = default;

const char *UpgradeCode::name(qint32 code)
{
    // Indexed by code, so entry 33 is PortError and entry 0 is never returned; codes outside 1 to
    // PortError get an empty string.
    static const char *const names[] = {
        "", "Exit", "UnexpectedStatus", "PortOpenOk", "PortOpenError", "FileReady", "VersionOk",
        "VersionError", "SendCheckError", "RecvCheckError", "TimeoutError", "Progress", "FileError",
        "FileOpenOk", "FileOpenError", "FileInfo", "EraseStart", "EraseOk", "EraseError",
        "FileSizeError", "LengthError", "LoadStart", "LoadDone", "AddressError", "FlashError",
        "AppHeadOk", "HeadError", "GoToAppOk", "GoToAppError", "CheckStart", "CheckOk",
        "DeviceError", "StateError", "PortError",
    };
    return code >= 1 && code <= PortError ? names[code] : "";
}
