/*
 * Finds fonts under the build-time QOR_BUNDLED_FONTS folder and reads them, ending the test
 * program if one fails to read.
 */
#include "shippedfonts.h"

#include "mcmfontfile.h"

QString shippedFont(const char *name)
{
    return QStringLiteral(QOR_BUNDLED_FONTS "/") + QLatin1String(name);
}

OsdFont readFont(const QString &path)
{
    OsdFont font;
    FontFileError error;
    if (!McmFontFile::read(path, &font, &error))
        qFatal("%s", qPrintable(error.message()));
    return font;
}
