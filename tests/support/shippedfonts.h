#ifndef SHIPPEDFONTS_H
#define SHIPPEDFONTS_H

#include "osdfont.h"

#include <QString>

// The path of a font the program ships ("qor_osd.mcm"), in the source tree.
QString shippedFont(const char *name);

// The font file at `path`, read whole. One that does not read ends the test
// program with the reader's message: every test of it would fail anyway.
OsdFont readFont(const QString &path);

#endif
