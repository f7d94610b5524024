// The PNG font sheet: the sizes it takes, where its colour thresholds lie,
// reading each cell at the centre of its blocks, refusing pictures before they
// are decoded, and the exact round trip from MCM to picture and back.
#include "fontsheet.h"
#include "mcmfontfile.h"
#include "patternfont.h"
#include "shippedfonts.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// Registers the pixel type so it can be a QTest data column.
Q_DECLARE_METATYPE(OsdFont::Pixel)

namespace {

// Bitwise CRC-32 as PNG uses it for chunks. The register starts at all ones, each byte is shifted
// through one bit at a time with the reflected polynomial, and the result is inverted.
quint32 pngCrc(const char *data, int size)
{
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

// The PNG bytes of a tiny picture whose header claims width x height.
QByteArray pngClaiming(int width, int height)
{
    // A real 1 x 1 PNG is saved first, so the signature, the IHDR layout and the image data are
    // well formed; only the claimed size is then rewritten.
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tiny.save(&buffer, "png");
    // IHDR: length (4) "IHDR" (4) width (4) height (4) ... CRC over type and data.
    const int ihdr = png.indexOf("IHDR");
    // ihdr points at the chunk type, so the width starts 4 bytes after it and the height 8.
    qToBigEndian(quint32(width), png.data() + ihdr + 4);
    qToBigEndian(quint32(height), png.data() + ihdr + 8);
    // The CRC covers the type (4 bytes) and the 13 data bytes and follows them directly.
    // Recomputing it keeps the chunk well formed, so only its size is wrong.
    const quint32 crc = pngCrc(png.constData() + ihdr, 4 + 13);
    qToBigEndian(crc, png.data() + ihdr + 4 + 13);
    return png;
}

// Builds one chunk: the length (counting data only), the type, the data, then the CRC over type
// and data, skipping the 4 length bytes. For example, "quRk" with "data" gives 16 bytes.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(pngCrc(chunk.constData() + 4, int(chunk.size() - 4)), crc.data());
    return chunk + crc;
}

// Encodes the sheet of the font as PNG bytes in memory through Qt's writer.
QByteArray sheetPng(const OsdFont &font)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    FontSheet::toImage(font).save(&buffer, "png");
    return png;
}

// `chunks` placed right after the IHDR chunk (signature 8 bytes, IHDR 25).
QByteArray sheetWithChunks(const OsdFont &font, const QByteArray &chunks)
{
    // 25 is 4 length + 4 type + 13 data + 4 CRC, so the inserted chunks land right after IHDR and
    // ahead of the image data.
    return sheetPng(font).insert(8 + 25, chunks);
}

// `count` copies of a compressed text chunk of about 7 MB of text each.
QByteArray textBomb(const QByteArray &type, int count)
{
    // qCompress puts a 4-byte big-endian length before the zlib stream; mid(4) drops it. 7,000,000
    // identical bytes at level 9 shrink to a small stream.
    const QByteArray deflated = qCompress(QByteArray(7 * 1000 * 1000, 'A'), 9).mid(4);  // zlib stream, no Qt prefix
    QByteArray chunks;
    for (int i = 0; i < count; ++i) {
        // Each copy gets its own keyword, "Comment0", "Comment1" and so on.
        const QByteArray keyword = "Comment" + QByteArray::number(i);
        // zTXt: keyword, 0, method 0, data; iTXt: keyword, 0, compressed 1, method 0, language, 0, keyword, 0, data.
        chunks += pngChunk(type, type == "zTXt" ? keyword + QByteArray("\0\0", 2) + deflated
                                                : keyword + QByteArray("\0\1\0\0\0", 5) + deflated);
    }
    return chunks;
}

} // namespace

// Covers FontSheet's size rule, colour thresholds, block-centre sampling, refusals by size, file
// and chunk, and the MCM to PNG to MCM round trip.
class TestFontSheet : public QObject
{
    Q_OBJECT

private slots:
    void scaleOf_data();
    void scaleOf();
    void pixelOf_thresholds_data();
    void pixelOf_thresholds();
    void roundTrip_exact_data();
    void roundTrip_exact();
    void scaledSheet_readsBlockCentres();
    void wrongSize_refusedWithSizeFoundAndSizesAccepted();
    void hugePictureHeader_refusedBeforeDecoding();
    void fileBounds_data();
    void fileBounds();
    void chunks_data();
    void chunks();
};

void TestFontSheet::scaleOf_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    // A scale is given only when both sides are the same whole multiple, 1 to 8, of 192 x 288.
    // 1728 x 2592 is 9 times, so it gives 0, and so does 384 x 288 (2 wide, 1 tall).
    QTest::newRow("sheet") << QSize(192, 288) << 1;
    QTest::newRow("double") << QSize(384, 576) << 2;
    QTest::newRow("threeTimes") << QSize(576, 864) << 3;
    QTest::newRow("largest") << QSize(1536, 2304) << 8;
    QTest::newRow("oneTooLarge") << QSize(1728, 2592) << 0;
    QTest::newRow("onePixelNarrow") << QSize(191, 288) << 0;
    QTest::newRow("onePixelTall") << QSize(192, 289) << 0;
    QTest::newRow("mixedScales") << QSize(384, 288) << 0;
    QTest::newRow("portraitSwapped") << QSize(288, 192) << 0;
    QTest::newRow("empty") << QSize(0, 0) << 0;
}

void TestFontSheet::scaleOf()
{
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QCOMPARE(FontSheet::scaleOf(size), scale);
}

void TestFontSheet::pixelOf_thresholds_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<OsdFont::Pixel>("pixel");
    // The alpha defaults to opaque, so only the alpha rows test transparency.
    const auto grey = [](int value, int alpha = 255) { return qRgba(value, value, value, alpha); };
    // By grey level: below 64 is black, 64 to 191 is transparent, 192 and above is white.
    QTest::newRow("black") << grey(0) << OsdFont::Black;
    QTest::newRow("darkGrey63") << grey(63) << OsdFont::Black;
    QTest::newRow("grey64") << grey(64) << OsdFont::Transparent;
    QTest::newRow("midGrey128") << grey(128) << OsdFont::Transparent;
    QTest::newRow("grey191") << grey(191) << OsdFont::Transparent;
    QTest::newRow("lightGrey192") << grey(192) << OsdFont::White;
    QTest::newRow("white") << grey(255) << OsdFont::White;
    QTest::newRow("whiteAlpha128") << grey(255, 128) << OsdFont::White;
    // An alpha below 128 gives AlsoTransparent even for pure white, and an alpha of 128 still
    // counts as opaque.
    QTest::newRow("whiteAlpha127") << grey(255, 127) << OsdFont::AlsoTransparent;
    QTest::newRow("blackAlpha0") << grey(0, 0) << OsdFont::AlsoTransparent;
    // Colours count by qGray() = (11 R + 16 G + 5 B) / 32.
    QTest::newRow("pureRedGrey87") << qRgb(255, 0, 0) << OsdFont::Transparent;
    // Blue alone is 5 * 255 / 32 = 39, below 64, so black. Red alone is 11 * 255 / 32 = 87, so
    // transparent.
    QTest::newRow("darkBlueGrey39") << qRgb(0, 0, 255) << OsdFont::Black;
    // (11 + 16) * 255 / 32 = 215, at least 192, so white.
    QTest::newRow("yellowGrey215") << qRgb(255, 255, 0) << OsdFont::White;
}

void TestFontSheet::pixelOf_thresholds()
{
    QFETCH(QRgb, colour);
    QFETCH(OsdFont::Pixel, pixel);
    QCOMPARE(FontSheet::pixelOf(colour), pixel);
    // The colour written for each of the four values must read back as the same value.
    QCOMPARE(FontSheet::pixelOf(FontSheet::colourOf(pixel)), pixel);
}

void TestFontSheet::roundTrip_exact_data()
{
    QTest::addColumn<QString>("mcm");  ///< empty: the four-value pattern font
    QTest::addColumn<int>("scale");
    QTest::newRow("defaultFont") << shippedFont("qor_osd.mcm") << 1;
    QTest::newRow("defaultFontScaled3") << shippedFont("qor_osd.mcm") << 3;
    QTest::newRow("largeBoldFont") << shippedFont("qor_osd_large_bold.mcm") << 1;
    QTest::newRow("largeBoldFontScaled2") << shippedFont("qor_osd_large_bold.mcm") << 2;
    QTest::newRow("allFourPixelValues") << QString() << 1;
    QTest::newRow("allFourPixelValuesScaled8") << QString() << 8;
}

void TestFontSheet::roundTrip_exact()
{
    QFETCH(QString, mcm);
    QFETCH(int, scale);

    // The pattern font is the input for rows with no MCM path. For the others, McmFontFile::read
    // fills font from the file.
    OsdFont font = patternFont(12345);
    FontFileError error;
    if (!mcm.isEmpty())
        QVERIFY2(McmFontFile::read(mcm, &font, &error), qPrintable(error.message()));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("sheet.png"));
    const QString back = dir.filePath(QStringLiteral("back.mcm"));
    // The chain is font to PNG at the row's scale, PNG back to a font, that font to an MCM file,
    // and the file back to a font.
    QVERIFY2(FontSheet::write(png, font, scale, &error), qPrintable(error.message()));
    OsdFont fromPicture;
    QVERIFY2(FontSheet::read(png, &fromPicture, &error), qPrintable(error.message()));
    QVERIFY(McmFontFile::write(back, fromPicture, &error));
    OsdFont again;
    QVERIFY(McmFontFile::read(back, &again, &error));

    QVERIFY(again.samePixels(font));
    // For a real file the rewritten MCM must also equal the shipped bytes; for the pattern font
    // only pixels are compared.
    if (!mcm.isEmpty()) {
        QFile original(mcm);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QFile written(back);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), original.readAll());
    }
}

void TestFontSheet::scaledSheet_readsBlockCentres()
{
    const OsdFont font = patternFont(12345);
    // At scale 3 each font pixel is a 3 x 3 block, and its centre sits at offset 1 in both
    // directions.
    QImage sheet = FontSheet::toImage(font, 3);
    // Smudge every pixel off a block's centre: only the centres may count.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            if (x % 3 != 1 || y % 3 != 1)
                sheet.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgba(0, 0, 0, 0));
    OsdFont read;
    FontFileError error;
    QVERIFY(FontSheet::fromImage(sheet, QStringLiteral("sheet.png"), &read, &error));
    QVERIFY(read.samePixels(font));
}

void TestFontSheet::wrongSize_refusedWithSizeFoundAndSizesAccepted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sheet.png"));
    // 200 x 300 is not a whole multiple of 192 x 288 on either side.
    QImage picture(200, 300, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(path));

    OsdFont font;
    FontFileError error;
    QVERIFY(!FontSheet::read(path, &font, &error));
    QCOMPARE(error.reason, FontFileError::WrongPictureSize);
    QCOMPARE(error.pictureSize, QSize(200, 300));
    // The message gives the size found and the accepted range; 1536 x 2304 is 8 times the sheet.
    QCOMPARE(error.message(),
             QStringLiteral("sheet.png: the picture is 200 x 300 pixels; a font sheet is 192 x 288 pixels, or that "
                            "size times a whole number from 2 to 8 (384 x 576 to 1536 x 2304)"));
}

void TestFontSheet::hugePictureHeader_refusedBeforeDecoding()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bomb.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 60000 x 90000 is 5.4 billion pixels, about 21.6 GB at four bytes a pixel. It must be refused
    // from the header's size alone.
    file.write(pngClaiming(60000, 90000));
    file.close();

    OsdFont font;
    FontFileError error;
    QVERIFY(!FontSheet::read(path, &font, &error));
    QCOMPARE(error.reason, FontFileError::WrongPictureSize);
    QCOMPARE(error.pictureSize, QSize(60000, 90000));

    // A header of an accepted size over data that does not decode: refused, not half read.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The size is accepted, but the image data still holds one pixel, so decoding fails.
    file.write(pngClaiming(192, 288));
    file.close();
    QVERIFY(!FontSheet::read(path, &font, &error));
    QCOMPARE(error.reason, FontFileError::NotAPicture);
}

void TestFontSheet::fileBounds_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<FontFileError::Reason>("reason");
    // MCM text saved under a PNG name is not a picture.
    QTest::newRow("textFile") << QByteArray("MAX7456\r\n") << false << FontFileError::NotAPicture;
    QTest::newRow("emptyFile") << QByteArray() << false << FontFileError::NotAPicture;
    QTest::newRow("folder") << QByteArray() << true << FontFileError::NotAFile;
    QByteArray sheet;
    QBuffer buffer(&sheet);
    buffer.open(QIODevice::WriteOnly);
    FontSheet::toImage(patternFont(12345)).save(&buffer, "png");
    // Half of a valid sheet: the header is intact but the data stops.
    QTest::newRow("truncatedSheet") << sheet.left(sheet.size() / 2) << false << FontFileError::NotAPicture;
    // One byte over the cap gives TooLarge, whatever the contents.
    QTest::newRow("largerThanCap") << QByteArray(FontSheet::MaxFileSize + 1, '\0') << false << FontFileError::TooLarge;
}

void TestFontSheet::fileBounds()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, folder);
    QFETCH(FontFileError::Reason, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sheet.png"));
    if (folder) {
        // A folder with the sheet's name takes the path's place.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sheet.png")));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    FontFileError error;
    // A null font pointer is passed, since every row here is refused.
    QVERIFY(!FontSheet::read(path, nullptr, &error));
    QCOMPARE(error.reason, reason);
}

void TestFontSheet::chunks_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<FontFileError::Reason>("reason");
    const OsdFont font = patternFont(12345);
    // Each of these inflated whole would take gigabytes: left out, the sheet reads as drawn.
    QTest::newRow("manyCompressedTextChunks") << sheetWithChunks(font, textBomb("zTXt", 80)) << FontFileError::None;
    QTest::newRow("manyInternationalTextChunks") << sheetWithChunks(font, textBomb("iTXt", 80)) << FontFileError::None;
    QTest::newRow("plainTextAndUnknownAncillary")
        << sheetWithChunks(font, pngChunk("tEXt", QByteArray("Title\0sheet", 11)) + pngChunk("quRk", "data"))
        << FontFileError::None;
    // An upper-case first letter marks a PNG chunk as critical, and an unknown critical chunk
    // cannot be skipped. The lower-case "quRk" above is ancillary and is passed over.
    QTest::newRow("unknownCriticalChunk") << sheetWithChunks(font, pngChunk("QURK", "data"))
                                          << FontFileError::NotAPicture;
    // A length of 0x7fffffff with no data or CRC after it runs far past the end of the bytes.
    QTest::newRow("chunkLengthPastEnd")
        << sheetWithChunks(font, QByteArray::fromHex("7fffffff") + "tEXt") << FontFileError::NotAPicture;
    // The rows of a blank sheet and then 20 MB more in one stream: the decoder would inflate it all.
    const QByteArray rows(FontSheet::Height * (1 + 4 * FontSheet::Width), '\0');
    // The 13 IHDR bytes are width, height, bit depth and colour type, then compression, filter and
    // interlace, all left at 0.
    QByteArray header(13, '\0');
    qToBigEndian(quint32(FontSheet::Width), header.data());
    qToBigEndian(quint32(FontSheet::Height), header.data() + 4);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    QTest::newRow("imageDataPastLastRow")
        << QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
               + pngChunk("IDAT", qCompress(rows + QByteArray(20 * 1000 * 1000, '\0'), 9).mid(4))
               + pngChunk("IEND", QByteArray())
        << FontFileError::NotAPicture;
    // IEND is 12 bytes (zero length, type, CRC) and comes last, so this drops exactly the end
    // chunk.
    QTest::newRow("noEndChunk") << sheetPng(font).chopped(12) << FontFileError::NotAPicture;
    // 70000 chunks of 15 bytes each (3 data + 12), about 1 MB in all, refused for their number.
    QByteArray tooMany = pngChunk("tEXt", QByteArray("a\0b", 3)).repeated(70000);
    QTest::newRow("tooManyChunks") << sheetWithChunks(font, tooMany) << FontFileError::NotAPicture;
}

void TestFontSheet::chunks()
{
    QFETCH(QByteArray, png);
    QFETCH(FontFileError::Reason, reason);
    OsdFont font;
    FontFileError error;
    // parse returns true exactly when the expected reason is None.
    QCOMPARE(FontSheet::parse(png, QStringLiteral("sheet.png"), &font, &error), reason == FontFileError::None);
    QCOMPARE(error.reason, reason);
    if (reason == FontFileError::None)
        QVERIFY(font.samePixels(patternFont(12345)));
}

QTEST_GUILESS_MAIN(TestFontSheet)
#include "tst_fontsheet.moc"
