#ifndef LANGUAGETEXTS_H
#define LANGUAGETEXTS_H

#include <QString>

// Texts in a language other than the one the program runs in: the notice of
// a second start (before any window has loaded a translation) and the
// restart notice, in the language just chosen.
namespace LanguageTexts {

// `source` of `context` as the translation of `language` (an AppSettings
// language number) has it; the source itself where there is none.
QString translatedIn(int language, const char *context, const char *source);

struct Notice
{
    QString title;
    QString text;
};

// What a second start says before it ends, in the language of the settings.
Notice alreadyRunning();

} // namespace LanguageTexts

#endif
