/*
 * Translates a text into a chosen language apart from the translator the program has installed,
 * loading that language's file into a fresh QTranslator on each call.
 */
#include "languagetexts.h"

#include "appsettings.h"

#include <QTranslator>

namespace LanguageTexts {

QString translatedIn(int language, const char *context, const char *source)
{
    const QString file = AppSettings::translationFile(language);
    QTranslator translator;
    if (file.isEmpty() || !translator.load(file))
        return QString::fromUtf8(source);
    const QString translated = translator.translate(context, source);
    // An empty result means the file lacks the entry; the untranslated source is shown rather than
    // nothing.
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}

Notice alreadyRunning()
{
    // Marked for the translation files; looked up in the file of the settings' language.
    static const char *const title = QT_TRANSLATE_NOOP("LanguageTexts", "Notice");
    static const char *const text = QT_TRANSLATE_NOOP("LanguageTexts", "You have open a program!");
    const int language = AppSettings::language();
    return {translatedIn(language, "LanguageTexts", title), translatedIn(language, "LanguageTexts", text)};
}

} // namespace LanguageTexts
