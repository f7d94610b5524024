#ifndef OSDCHARSET_H
#define OSDCHARSET_H

#include <QtGlobal>

// Where the shipped font keeps its characters. Printable ASCII sits at its own
// code, so the module can write text as it is; 0x00 is blank; the OSD symbols
// live from 0x80 on.
namespace OsdCharset {

constexpr int GlyphWidth = 12;   ///< pixels
constexpr int GlyphHeight = 18;  ///< pixels
constexpr int CharacterCount = 256;

enum Symbol : quint8 {
    Blank = 0x00,
    BatteryEmpty = 0x80,
    BatteryLow = 0x81,
    BatteryHalf = 0x82,
    BatteryHigh = 0x83,
    BatteryFull = 0x84,
    Satellite = 0x85,
    Altitude = 0x86,
    Distance = 0x87,
    Home = 0x88,
    Speed = 0x89,
    Clock = 0x8A,
    Current = 0x8B,
    Rssi = 0x8C,
    Latitude = 0x8D,
    Longitude = 0x8E,
    Heading = 0x8F,
    UnitMetre = 0x90,
    UnitKmh = 0x91,
    UnitVolt = 0x92,
    UnitAmp = 0x93,
    UnitMah = 0x94,
    Degree = 0x95,
    CraftLeft = 0x96,   ///< the attitude screen's aircraft mark, three characters
    CraftCentre = 0x97,
    CraftRight = 0x98,
    LadderLeft = 0x99,
    LadderRight = 0x9A,
    ClimbUp = 0x9B,
    ClimbDown = 0x9C,
    Warning = 0x9D,
    CompassTick = 0x9E,
    CompassMark = 0x9F,
    HomeArrowFirst = 0xA0,  ///< 16 arrows, 22.5 degrees apart, clockwise from up
    HorizonFirst = 0xB0,    ///< 9 horizon pieces, the line 2 pixels lower each
    HorizonCount = 9,
    BoxFirst = 0xC0,        ///< frame pieces: corners and edges
};

constexpr int HomeArrowCount = 16;

} // namespace OsdCharset

#endif
