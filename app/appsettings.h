#ifndef APPSETTINGS_H
#define APPSETTINGS_H

#include <QString>

// The program's only settings file, "sys.ini", with the keys "System/lang",
// "System/Port" and "System/Font": beside the executable, or in the user's
// configuration folder for an installed program (ProgramFiles::settingsFile()).
// Every call opens the file, uses it and
// closes it again; nothing keeps it open across the run.
namespace AppSettings {

enum Language { English = 0, Chinese = 1 };

QString filePath();

// "System/lang" as an integer: 0 when missing or not a number.
int language();
// False when the file cannot be written (a read-only folder, a sys.ini that
// is not a writable file): then nothing is stored, not even for this run.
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
