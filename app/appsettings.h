#ifndef APPSETTINGS_H
#define APPSETTINGS_H

#include <QString>

// The program's only settings file, "sys.ini", with the keys "System/lang",
// "System/Port" and "System/Font": beside the executable, or in the user's
// configuration folder for an installed program (ProgramFiles::settingsPlace()).
// Every call opens the file, uses it and closes it again; nothing keeps it
// open across the run. Only a missing file or a regular one of at most
// ProgramFiles::MaxSettingsBytes is read or written; otherwise every value
// reads as missing and nothing is stored.
namespace AppSettings {

enum Language { English = 0, Chinese = 1 };

// A value longer than this is no setting (a path is shorter): it reads as missing.
constexpr int MaxValueChars = 4096;

// Where the file is; empty when there is no place for it (no home folder).
QString filePath();

// Checked once at start: what keeps the settings from being used or kept, as
// a notice for the user (a file past the bound is set aside here, and the
// defaults are used); empty when nothing does.
QString startNotice();

// "System/lang" as an integer: 0 when missing or not a number.
int language();
// Each write replaces the file whole, with the other keys kept, or leaves it
// as it was. False when it cannot be written (a read-only folder, a sys.ini
// that is not a writable file, a full disk, a result past the bound): then
// nothing is stored, not even for this run.
bool setLanguage(int language);

// "System/Port": empty when missing.
QString port();
bool setPort(const QString &port);

// "System/Font": the chosen character font, as the settings page names it (a
// bundled font's resource path, or an MCM or PNG file). Empty when missing:
// the bundled default.
QString font();
bool setFont(const QString &source);

// Translation file for a language number: "<data folder>/language/varora_en.qm"
// for 0, ".../varora_zh.qm" for 1, empty for any other number.
QString translationFile(int language);

} // namespace AppSettings

#endif
