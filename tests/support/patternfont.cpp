/*
 * Fills each byte of each character from one linear congruential generator seeded by seed, keeping
 * bits 16 to 23 of each state.
 */
#include "patternfont.h"

OsdFont patternFont(quint32 seed)
{
    OsdFont font;
    quint32 state = seed;
    for (int c = 0; c < OsdFont::CharacterCount; ++c) {
        for (int k = 0; k < OsdFont::PixelBytes; ++k) {
            state = state * 1103515245u + 12345u;
            font.character(c)[size_t(k)] = quint8(state >> 16);
        }
    }
    return font;
}
