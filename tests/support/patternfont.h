#ifndef PATTERNFONT_H
#define PATTERNFONT_H

#include "osdfont.h"

// A font whose characters all differ and use all four pixel values and every
// padding bit, so that a conversion or an upload cannot pass by chance.
// Different seeds give different fonts.
OsdFont patternFont(quint32 seed);

#endif
