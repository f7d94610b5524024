#ifndef FONTCATALOG_H
#define FONTCATALOG_H

#include "fontfileerror.h"
#include "osdfont.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

// The fonts a pilot can choose from: the bundled ones first (the default at
// index 0), then the files opened or imported in this run. A font is read in
// whole when it is added, so only a font that was accepted can be chosen and
// uploaded. A source is a resource path (":/Chars/..."), an MCM file or a PNG
// sheet (by its ".png" suffix); it is what sys.ini remembers.
class FontCatalog
{
    Q_DECLARE_TR_FUNCTIONS(FontCatalog)

public:
    struct Entry
    {
        QString name;
        QString source;
        OsdFont font;
        bool bundled = false;
    };

    static const QString DefaultSource;  ///< ":/Chars/qor_osd.mcm"

    // The bundled fonts, read from the page's resources.
    FontCatalog();

    int count() const { return int(entries.size()); }
    const Entry &at(int index) const { return entries.at(index); }
    int indexOf(const QString &source) const;  ///< -1 when not listed

    // Reads the file and lists it (a source listed already is read again and
    // replaced). Its index, or -1 with the refusal and nothing listed.
    int add(const QString &source, FontFileError *error);

    // Reads a source as add() does, without listing it.
    static bool load(const QString &source, OsdFont *font, FontFileError *error);

private:
    QVector<Entry> entries;
};

#endif
