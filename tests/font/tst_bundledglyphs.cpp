// The bundled fonts' printable characters stay legible on the chip: each its
// own picture, none a tile that hides the video, no white area thicker than a
// stroke (counters stay open), and none touching the characters beside it.
// The files are fontgen's output (fontgen_reproduces_bundled), so these are
// checks on what the generator draws.
#include "shippedfonts.h"

#include <QTest>

#include <algorithm>

namespace {

constexpr int FirstPrintable = 0x20;
constexpr int LastPrintable = 0x7E;
constexpr int MaxDrawnPercent = 70;  ///< of the 12 x 18 pixels, white or black
constexpr int MaxStroke = 3;         ///< pixels: the large bold font's stems

QString characterName(int code)
{
    return QStringLiteral("'%1' (0x%2)").arg(QChar(code)).arg(code, 2, 16, QLatin1Char('0'));
}

bool isWhite(const OsdFont &font, int code, int x, int y)
{
    return font.pixel(code, x, y) == OsdFont::White;
}

// What the chip shows: both transparent values look the same.
QList<int> picture(const OsdFont &font, int code)
{
    QList<int> pixels;
    for (int y = 0; y < OsdFont::Height; ++y)
        for (int x = 0; x < OsdFont::Width; ++x) {
            const OsdFont::Pixel p = font.pixel(code, x, y);
            pixels.append(p == OsdFont::AlsoTransparent ? OsdFont::Transparent : p);
        }
    return pixels;
}

int drawnPercent(const OsdFont &font, int code)
{
    int drawn = 0;
    for (int y = 0; y < OsdFont::Height; ++y)
        for (int x = 0; x < OsdFont::Width; ++x) {
            const OsdFont::Pixel p = font.pixel(code, x, y);
            if (p == OsdFont::White || p == OsdFont::Black)
                ++drawn;
        }
    return drawn * 100 / (OsdFont::Width * OsdFont::Height);
}

// The side of the largest all-white square: how thick the thickest stroke is.
int thickestWhite(const OsdFont &font, int code)
{
    int side[OsdFont::Height][OsdFont::Width] = {};
    int thickest = 0;
    for (int y = 0; y < OsdFont::Height; ++y)
        for (int x = 0; x < OsdFont::Width; ++x) {
            if (!isWhite(font, code, x, y))
                continue;
            side[y][x] = 1 + (x > 0 && y > 0 ? std::min({side[y - 1][x], side[y][x - 1], side[y - 1][x - 1]}) : 0);
            thickest = std::max(thickest, side[y][x]);
        }
    return thickest;
}

} // namespace

class TestBundledGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void printable_eachItsOwnPicture_data() { fonts(); }
    void printable_eachItsOwnPicture();
    void printable_atMostSeventyPercentDrawn_data() { fonts(); }
    void printable_atMostSeventyPercentDrawn();
    void printable_noWhiteThickerThanAStroke_data() { fonts(); }
    void printable_noWhiteThickerThanAStroke();
    void printable_clearOfTheCellSides_data() { fonts(); }
    void printable_clearOfTheCellSides();

private:
    static void fonts()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("default") << shippedFont("qor_osd.mcm");
        QTest::newRow("largeBold") << shippedFont("qor_osd_large_bold.mcm");
    }
};

void TestBundledGlyphs::printable_eachItsOwnPicture()
{
    QFETCH(QString, path);
    const OsdFont font = readFont(path);
    QStringList same;
    for (int a = FirstPrintable; a <= LastPrintable; ++a)
        for (int b = a + 1; b <= LastPrintable; ++b)
            if (picture(font, a) == picture(font, b))
                same << characterName(a) + QStringLiteral(" = ") + characterName(b);
    QVERIFY2(same.isEmpty(), qPrintable(same.join(QStringLiteral(", "))));
}

void TestBundledGlyphs::printable_atMostSeventyPercentDrawn()
{
    QFETCH(QString, path);
    const OsdFont font = readFont(path);
    QStringList tiles;
    for (int code = FirstPrintable; code <= LastPrintable; ++code)
        if (const int percent = drawnPercent(font, code); percent > MaxDrawnPercent)
            tiles << QStringLiteral("%1: %2 %").arg(characterName(code)).arg(percent);
    QVERIFY2(tiles.isEmpty(), qPrintable(tiles.join(QStringLiteral(", "))));
}

void TestBundledGlyphs::printable_noWhiteThickerThanAStroke()
{
    QFETCH(QString, path);
    const OsdFont font = readFont(path);
    QStringList blocks;
    for (int code = FirstPrintable; code <= LastPrintable; ++code)
        if (const int side = thickestWhite(font, code); side > MaxStroke)
            blocks << QStringLiteral("%1: %2 x %2 white").arg(characterName(code)).arg(side);
    QVERIFY2(blocks.isEmpty(), qPrintable(blocks.join(QStringLiteral(", "))));
}

void TestBundledGlyphs::printable_clearOfTheCellSides()
{
    QFETCH(QString, path);
    const OsdFont font = readFont(path);
    QStringList touching;
    for (int code = FirstPrintable; code <= LastPrintable; ++code)
        for (int y = 0; y < OsdFont::Height; ++y)
            if (isWhite(font, code, 0, y) || isWhite(font, code, OsdFont::Width - 1, y)) {
                touching << QStringLiteral("%1, row %2").arg(characterName(code)).arg(y);
                break;
            }
    QVERIFY2(touching.isEmpty(), qPrintable(touching.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestBundledGlyphs)
#include "tst_bundledglyphs.moc"
