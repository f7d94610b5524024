// The settings page's preview drawn from a font: from the bundled default it
// is the shipped preview pictures pixel for pixel, so those pictures stay true.
#include "fontpreview.h"
#include "shippedfonts.h"

#include <QTest>

// Checks FontPreview::render against the preview pictures shipped with the settings page, and
// checks that the drawing changes with the font it is given.
class TestFontPreview : public QObject
{
    Q_OBJECT

private slots:
    void defaultFont_drawsTheShippedPictures_data();
    void defaultFont_drawsTheShippedPictures();
    void otherFont_drawsItsOwnCharacters();
};

void TestFontPreview::defaultFont_drawsTheShippedPictures_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("picture");
    // Eight rows: screens 1 and 2, each with four indent tags. The row name is also the picture's
    // file name, so screen 2 with "l" gives s2_l.png.
    for (int type = 1; type <= 2; ++type) {
        for (const char *indent : {"lr", "l", "r", "no"}) {
            const QString name = QStringLiteral("s%1_%2.png").arg(type).arg(QLatin1String(indent));
            // Left is set when the tag starts with 'l' and right when it contains 'r': "lr" sets
            // both, "l" only left, "r" only right, "no" neither.
            QTest::newRow(qPrintable(name)) << type << (indent[0] == 'l') << (QByteArray(indent).contains('r'))
                                            << QStringLiteral(QOR_PREVIEW_PICTURES "/") + name;
        }
    }
}

void TestFontPreview::defaultFont_drawsTheShippedPictures()
{
    QFETCH(int, screen);
    QFETCH(bool, left);
    QFETCH(bool, right);
    QFETCH(QString, picture);

    // Static, so the font file is read once and reused by all eight rows.
    static const OsdFont font = readFont(shippedFont("qor_osd.mcm"));
    const QImage drawn = FontPreview::render(
        font, screen == 1 ? FontPreview::Screen::Attitude : FontPreview::Screen::Position, left, right);
    const QImage shipped(picture);
    QVERIFY(!shipped.isNull());
    QCOMPARE(drawn.size(), shipped.size());
    // Both images are brought to one format first, so only pixel values are compared and the
    // format the PNG was stored in does not matter.
    QVERIFY(drawn.convertToFormat(QImage::Format_RGB32) == shipped.convertToFormat(QImage::Format_RGB32));
}

void TestFontPreview::otherFont_drawsItsOwnCharacters()
{
    const OsdFont regular = readFont(shippedFont("qor_osd.mcm"));
    const OsdFont bold = readFont(shippedFont("qor_osd_large_bold.mcm"));
    OsdFont blank;
    for (const auto screen : {FontPreview::Screen::Attitude, FontPreview::Screen::Position}) {
        const QImage withRegular = FontPreview::render(regular, screen, false, false);
        // The bold font and the default-constructed font must each give a different picture from
        // the regular one on both screens.
        QVERIFY(FontPreview::render(bold, screen, false, false) != withRegular);
        QVERIFY(FontPreview::render(blank, screen, false, false) != withRegular);
    }
}

QTEST_GUILESS_MAIN(TestFontPreview)
#include "tst_fontpreview.moc"
