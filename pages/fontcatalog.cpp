/*
 * Keeps the list of fonts that can be chosen. The constructor reads both bundled resources and
 * stops the program if either is refused, so the list always starts with them in order, the
 * default at index 0. add() reads a file in full before listing it. load() picks the PNG sheet
 * reader or the MCM reader by the source's suffix alone. indexOf() matches sources exactly, which
 * is how add() tells a new file from one already listed.
 */
#include "fontcatalog.h"

#include "fontsheet.h"
#include "mcmfontfile.h"

#include <QFileInfo>

const QString FontCatalog::DefaultSource = QStringLiteral(":/Chars/qor_osd.mcm");

FontCatalog::FontCatalog()
{
    const struct
    {
        const char *name;
        QString source;
    } bundled[] = {
        {QT_TR_NOOP("Default"), DefaultSource},
        {QT_TR_NOOP("Large bold (goggles)"), QStringLiteral(":/Chars/qor_osd_large_bold.mcm")},
    };
    for (const auto &font : bundled) {
        Entry entry;
        entry.name = tr(font.name);
        entry.source = font.source;
        entry.bundled = true;
        FontFileError error;
        // A refused bundled font ends the program here, so a running catalog never lacks its
        // default.
        if (!load(font.source, &entry.font, &error))
            qFatal("bundled font refused: %s", qPrintable(error.message()));
        entries.append(entry);
    }
}

int FontCatalog::indexOf(const QString &source) const
{
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).source == source)
            return i;
    return -1;
}

bool FontCatalog::load(const QString &source, OsdFont *font, FontFileError *error)
{
    if (source.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return FontSheet::read(source, font, error);
    return McmFontFile::read(source, font, error);
}

int FontCatalog::add(const QString &source, FontFileError *error)
{
    Entry entry;
    // The file is read before anything else, so a refusal leaves the list unchanged.
    if (!load(source, &entry.font, error))
        return -1;
    int index = indexOf(source);
    // A bundled source keeps its entry, with its translated name and bundled flag. The file is
    // read again, but only to check it, and the existing index is returned.
    if (index >= 0 && entries.at(index).bundled)
        return index;
    entry.name = QFileInfo(source).fileName();
    entry.source = source;
    if (index < 0) {
        entries.append(entry);
        return int(entries.size()) - 1;
    }
    // A file listed already is replaced by the fresh read, so its index stays the same.
    entries[index] = entry;
    return index;
}
