// The font file reader, without any widget or port.
#include "mcmfontreader.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

namespace {

// A file of `characters` characters whose line k of character c reads as the byte (c + k) & 0xFF.
QByteArray fontText(const QByteArray &head, int dataLines, const char *lineEnd = "\r\n")
{
    // The head gets the same line end as the data lines, so each row tests one line-end style
    // throughout.
    QByteArray text = head + lineEnd;
    for (int i = 0; i < dataLines; ++i) {
        const quint8 value = quint8(i / McmFontReader::LinesPerCharacter + i % McmFontReader::LinesPerCharacter);
        // Digits go out most significant bit first, the order binaryLineToByte reads them in.
        for (int bit = 7; bit >= 0; --bit)
            text.append((value >> bit) & 1 ? '1' : '0');
        text.append(lineEnd);
    }
    return text;
}

QList<McmFontReader::Character> readAll(QIODevice *device, bool *headOk)
{
    // The head is read first, and characters are asked for only when it was accepted; the loop
    // ends at the first call that fills no whole character.
    McmFontReader reader(device);
    QList<McmFontReader::Character> characters;
    *headOk = reader.readHead();
    McmFontReader::Character character;
    if (*headOk)
        while (reader.nextCharacter(character))
            characters.append(character);
    return characters;
}

} // namespace

class TestMcmFontReader : public QObject
{
    Q_OBJECT

private slots:
    void binaryLineToByte_data();
    void binaryLineToByte();
    void file_data();
    void file();
    void shippedFont_holds256CharactersWithTransparentPadding();
};

void TestMcmFontReader::binaryLineToByte_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");
    QTest::newRow("firstDigitIsBit7") << QByteArray("10000001") << 0x81;
    QTest::newRow("transparentPadding") << QByteArray("01010101") << 0x55;
    QTest::newRow("allOnes") << QByteArray("11111111") << 0xFF;
    // Missing digits count as zero: "111" sets bits 7 to 5, giving 0xE0.
    QTest::newRow("shortLineLeavesLowBitsClear") << QByteArray("111") << 0xE0;
    // Only '1' sets a bit: the ones at places 0, 4, 6 and 7 give bits 7, 3, 1 and 0, so 0x80 +
    // 0x08 + 0x02 + 0x01 = 0x8B.
    QTest::newRow("otherCharactersCountAsZero") << QByteArray("1x2 1o11") << 0x8B;
    // Only the first eight digits are read, so the trailing "11" changes nothing.
    QTest::newRow("extraCharactersIgnored") << QByteArray("0000000111") << 0x01;
    QTest::newRow("empty") << QByteArray() << 0x00;
}

void TestMcmFontReader::binaryLineToByte()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    QCOMPARE(int(McmFontReader::binaryLineToByte(line)), expected);
}

void TestMcmFontReader::file_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("headOk");
    QTest::addColumn<int>("characters");

    QTest::newRow("twoCharactersCrLf") << fontText("MAX7456", 128) << true << 2;
    QTest::newRow("twoCharactersLf") << fontText("MAX7456", 128, "\n") << true << 2;
    // 191 data lines are two full characters plus 63 lines; the incomplete third character is not
    // returned.
    QTest::newRow("partialLastCharacterDropped") << fontText("MAX7456", 64 * 3 - 1) << true << 2;
    QTest::newRow("oneLineOverDropped") << fontText("MAX7456", 64 * 2 + 1) << true << 2;
    QTest::newRow("headOnly") << fontText("MAX7456", 0) << true << 0;
    QTest::newRow("headLowerCase") << fontText("max7456", 128) << false << 0;
    // The head must match exactly: case, trailing blanks and chip number all count.
    QTest::newRow("headTrailingBlank") << fontText("MAX7456 ", 128) << false << 0;
    QTest::newRow("headOtherChip") << fontText("MAX7457", 128) << false << 0;
    QTest::newRow("emptyFile") << QByteArray() << false << 0;
}

void TestMcmFontReader::file()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, headOk);
    QFETCH(int, characters);

    QBuffer buffer(&text);
    // In Text mode QIODevice turns "\r\n" into "\n" as it reads, so both line-end rows reach the
    // reader alike.
    QVERIFY(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    bool gotHeadOk = false;
    const QList<McmFontReader::Character> got = readAll(&buffer, &gotHeadOk);
    QCOMPARE(gotHeadOk, headOk);
    QCOMPARE(got.size(), characters);
    // Line k of character c must hold c + k, the value fontText wrote for it.
    for (int c = 0; c < got.size(); ++c)
        for (int k = 0; k < McmFontReader::LinesPerCharacter; ++k)
            QCOMPARE(got[c][k], quint8(c + k));
}

void TestMcmFontReader::shippedFont_holds256CharactersWithTransparentPadding()
{
    // The font's path comes from the QOR_SHIPPED_FONT macro; the file is opened without Text mode,
    // so the checks below see the real line ends.
    QFile file(QStringLiteral(QOR_SHIPPED_FONT));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QVERIFY(raw.startsWith("MAX7456\r\n"));
    QVERIFY(raw.endsWith("\r\n"));
    // One head line plus 256 characters of 64 lines makes 16385 line ends, and there must be as
    // many '\r' as '\n'.
    QCOMPARE(raw.count('\n'), 1 + 256 * 64);
    QCOMPARE(raw.count('\r'), raw.count('\n'));

    // readAll needs the file back at its head, since readAll() above left it at the end.
    QVERIFY(file.seek(0));
    bool headOk = false;
    const QList<McmFontReader::Character> font = readAll(&file, &headOk);
    QVERIFY(headOk);
    QCOMPARE(font.size(), 256);
    int drawn = 0;
    for (const McmFontReader::Character &character : font) {
        for (int k = 54; k < 64; ++k)
            QCOMPARE(character[k], quint8(0x55));
        // Some pixel other than transparent (01 / 11) is set: the glyph is drawn.
        bool visible = false;
        // Bit 0 of each 2-bit pair, at shifts 0, 2, 4 and 6, is clear only for the pairs 00 and
        // 10, the ones that draw.
        for (int k = 0; k < 54 && !visible; ++k)
            for (int shift = 0; shift < 8; shift += 2)
                visible = visible || ((character[k] >> shift) & 0x1) == 0;
        drawn += visible ? 1 : 0;
    }
    // Digits, letters and the OSD symbols are drawn; blanks are not.
    QVERIFY2(drawn > 150, qPrintable(QString::number(drawn)));
    // Characters are indexed by code, so these are the glyphs for '0' and '8'; they must differ.
    QVERIFY(font.at('0') != font.at('8'));
}

QTEST_GUILESS_MAIN(TestMcmFontReader)
#include "tst_mcmfontreader.moc"
