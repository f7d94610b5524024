// The strict MCM reader and the writer: every refusal with its line, the line
// ends it takes, the bounds of a file it reads, and the exact round trip.
#include "mcmfontfile.h"
#include "shippedfonts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets the refusal reason be a QTest data column.
Q_DECLARE_METATYPE(FontFileError::Reason)

namespace {

// The line k of character c reads as the byte (c + k) & 0xFF.
quint8 lineValue(int dataLine)
{
    return quint8(dataLine / OsdFont::BytesPerCharacter + dataLine % OsdFont::BytesPerCharacter);
}

QByteArray digits(quint8 value)
{
    // Most significant bit first, so 5 becomes "00000101".
    QByteArray line;
    for (int bit = 7; bit >= 0; --bit)
        line.append((value >> bit) & 1 ? '1' : '0');
    return line;
}

// The head and `dataLines` data lines, each ended by `lineEnd`.
QByteArray fontText(int dataLines = McmFontFile::LineCount - 1, const QByteArray &lineEnd = "\r\n",
                    const QByteArray &head = "MAX7456")
{
    // The head, then by default every line after it (LineCount - 1 data lines), for a complete
    // font.
    QByteArray text = head + lineEnd;
    for (int i = 0; i < dataLines; ++i)
        text += digits(lineValue(i)) + lineEnd;
    return text;
}

// fontText() with line `number` (1-based, a data line) replaced.
QByteArray withLine(int number, const QByteArray &line)
{
    QList<QByteArray> lines = fontText().split('\n');
    lines[number - 1] = line + '\r';
    return lines.join('\n');
}

} // namespace

// Covers McmFontFile's strict parse, the line ends it accepts, file-system bounds, the writer's
// exact output and refusal messages.
class TestMcmFontFile : public QObject
{
    Q_OBJECT

private slots:
    void refusal_namesLineAndReason_data();
    void refusal_namesLineAndReason();
    void accepted_data();
    void accepted();
    void fileBounds_data();
    void fileBounds();
    void fileSwappedForPipe_refusedWithoutWaiting();
    void bundledFonts_roundTripExactly_data();
    void bundledFonts_roundTripExactly();
    void format_writesPaddingAsTransparent();
    void refusal_messageNamesFileLineAndReason();
};

void TestMcmFontFile::refusal_namesLineAndReason_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<FontFileError::Reason>("reason");
    QTest::addColumn<int>("line");

    const int last = McmFontFile::LineCount;
    QTest::newRow("emptyFile") << QByteArray() << FontFileError::WrongHead << 1;
    QTest::newRow("headLowerCase") << fontText(last - 1, "\r\n", "max7456") << FontFileError::WrongHead << 1;
    // The head must match exactly: a trailing blank is refused even with "\n" line ends.
    QTest::newRow("headTrailingBlank") << fontText(last - 1, "\n", "MAX7456 ") << FontFileError::WrongHead << 1;
    QTest::newRow("headOtherChip") << fontText(last - 1, "\n", "MAX7457") << FontFileError::WrongHead << 1;
    QTest::newRow("sevenDigits") << withLine(5, "0101010") << FontFileError::BadLine << 5;
    QTest::newRow("nineDigits") << withLine(70, "010101010") << FontFileError::BadLine << 70;
    QTest::newRow("digitTwo") << withLine(2, "01010102") << FontFileError::BadLine << 2;
    QTest::newRow("trailingBlank") << withLine(300, "01010101 ") << FontFileError::BadLine << 300;
    // An empty line among the data is a bad line, while empty lines after the last data line are
    // accepted.
    QTest::newRow("emptyLineBetweenData") << withLine(9000, "") << FontFileError::BadLine << 9000;
    QTest::newRow("lastLineBad") << withLine(last, "0101x101") << FontFileError::BadLine << last;
    // Only the head is present, so the first missing line, 2, is reported.
    QTest::newRow("headOnly") << fontText(0) << FontFileError::TooFewLines << 2;
    QTest::newRow("oneLineShort") << fontText(last - 2) << FontFileError::TooFewLines << last;
    QTest::newRow("partialCharacterThenEmptyLines")
        << fontText(64 * 3 + 10) + "\r\n\r\n" << FontFileError::TooFewLines << 1 + 64 * 3 + 10 + 1;
    // One data line over is reported at last + 1.
    QTest::newRow("oneLineTooMany") << fontText(last) << FontFileError::TooManyLines << last + 1;
    QTest::newRow("lineAfterEmptyLinesAtEnd")
        << fontText() + "\r\n\r\n01010101\r\n" << FontFileError::TooManyLines << last + 3;
    // A lone blank after the final line break is a line of its own at last + 1.
    QTest::newRow("blankAfterEnd") << fontText() + " " << FontFileError::TooManyLines << last + 1;
}

void TestMcmFontFile::refusal_namesLineAndReason()
{
    QFETCH(QByteArray, text);
    QFETCH(FontFileError::Reason, reason);
    QFETCH(int, line);

    OsdFont font;
    // A non-default byte is set, so any write by a refused parse would show in the comparison.
    font.character(7)[0] = 0x12;
    const OsdFont untouched = font;
    FontFileError error;
    QVERIFY(!McmFontFile::parse(text, QStringLiteral("font.mcm"), &font, &error));
    QCOMPARE(error.reason, reason);
    QCOMPARE(error.line, line);
    QCOMPARE(error.file, QStringLiteral("font.mcm"));
    QVERIFY(font == untouched);  // nothing of a refused file is kept
}

void TestMcmFontFile::accepted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("crLf") << fontText();
    QTest::newRow("lf") << fontText(McmFontFile::LineCount - 1, "\n");
    // chopped(2) removes the final CRLF.
    QTest::newRow("noLastLineBreak") << fontText().chopped(2);
    QTest::newRow("lfNoLastLineBreak") << fontText(McmFontFile::LineCount - 1, "\n").chopped(1);
    QTest::newRow("emptyLinesAtEnd") << fontText() + "\r\n\n\r\n";
    QByteArray mixed = fontText(McmFontFile::LineCount - 1, "\n");
    // Only the breaks between a line ending in 1 and one starting with 0 become CRLF, leaving the
    // others as LF.
    mixed.replace(QByteArray("1\n0"), QByteArray("1\r\n0"));
    QTest::newRow("mixedLineEnds") << mixed;
}

void TestMcmFontFile::accepted()
{
    QFETCH(QByteArray, text);
    OsdFont font;
    FontFileError error;
    QVERIFY2(McmFontFile::parse(text, QStringLiteral("font.mcm"), &font, &error), qPrintable(error.message()));
    QVERIFY(!error.isError());
    // Every data line must land at character i / 64, byte i % 64.
    for (int i = 0; i < McmFontFile::LineCount - 1; ++i)
        QCOMPARE(font.character(i / 64)[size_t(i % 64)], lineValue(i));
}

void TestMcmFontFile::fileBounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<FontFileError::Reason>("reason");
    QTest::newRow("regularFile") << "regular" << FontFileError::None;
    QTest::newRow("missing") << "missing" << FontFileError::NotAFile;
    QTest::newRow("folder") << "folder" << FontFileError::NotAFile;
    QTest::newRow("pipe") << "fifo" << FontFileError::NotAFile;
    QTest::newRow("largerThanCap") << "huge" << FontFileError::TooLarge;
    QTest::newRow("unreadable") << "unreadable" << FontFileError::Unreadable;
}

void TestMcmFontFile::fileBounds()
{
    QFETCH(QString, kind);
    QFETCH(FontFileError::Reason, reason);
    // Root ignores file permissions, so this row could not be refused and is skipped.
    if (kind == QLatin1String("unreadable") && ::geteuid() == 0)
        QSKIP("root reads any file");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("font.mcm"));
    QFile file(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("font.mcm")));
    } else if (kind == QLatin1String("fifo")) {
        // A FIFO would block a plain open until a writer appears, and it must be refused as not a
        // regular file.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind != QLatin1String("missing")) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A valid font followed by empty lines up to one byte past the cap.
        QByteArray text = fontText();
        if (kind == QLatin1String("huge"))
            text += QByteArray(McmFontFile::MaxFileSize + 1 - text.size(), '\n');
        QCOMPARE(file.write(text), text.size());
        file.close();
        if (kind == QLatin1String("unreadable"))
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
    }

    OsdFont font;
    FontFileError error;
    QCOMPARE(McmFontFile::read(path, &font, &error), reason == FontFileError::None);
    QCOMPARE(error.reason, reason);
    if (reason == FontFileError::TooLarge)
        QVERIFY2(error.message().contains(QString::number(McmFontFile::MaxFileSize)), qPrintable(error.message()));
}

void TestMcmFontFile::fileSwappedForPipe_refusedWithoutWaiting()
{
    // The name flips between a regular file and a FIFO while it is read
    // over and over: some reads must see the file pass the regular-file
    // check and then open the FIFO.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray contents("MAX7456\r\n");
    const QByteArray regular = QFile::encodeName(dir.filePath(QStringLiteral("regular.mcm")));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo.mcm")));
    const QByteArray staged = QFile::encodeName(dir.filePath(QStringLiteral("staged.mcm")));
    const QString path = dir.filePath(QStringLiteral("font.mcm"));
    QFile file(QFile::decodeName(regular));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
    file.close();
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // path is a symlink, so it can be swapped atomically between targets.
    QCOMPARE(::symlink(regular.constData(), QFile::encodeName(path).constData()), 0);

    std::atomic<bool> swapping{true};
    std::atomic<bool> reading{true};
    std::thread swapper([&] {
        // Odd turns point staged at the FIFO and even turns at the file; rename then replaces path
        // in one step.
        for (int i = 0; i < 20000; ++i) {
            ::unlink(staged.constData());
            if (::symlink(i % 2 ? fifo.constData() : regular.constData(), staged.constData()) == 0)
                ::rename(staged.constData(), QFile::encodeName(path).constData());
        }
        swapping = false;
        // A read caught waiting in open() for a writer on the FIFO is let go
        // (it then reads nothing), so a failing run ends too.
        while (reading) {
            // A non-blocking write open of a FIFO succeeds only while a reader waits, releasing
            // it; closing at once gives that reader end of file.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::yield();
        }
    });
    int read = 0;
    int refused = 0;
    QString wrong;
    while (swapping && wrong.isEmpty()) {
        QByteArray bytes;
        // Each read must return either the file's exact contents or NotAFile; any other outcome
        // stops the loop and is reported.
        const FontFileError error = FontFileError::readWholeFile(path, McmFontFile::MaxFileSize, &bytes);
        if (error.reason == FontFileError::None && bytes == contents)
            ++read;
        else if (error.reason == FontFileError::NotAFile)
            ++refused;
        else
            wrong = QStringLiteral("reason %1, %2 bytes").arg(error.reason).arg(bytes.size());
    }
    reading = false;
    swapper.join();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // At least one read must have finished either way.
    QVERIFY(read + refused > 0);
}

void TestMcmFontFile::bundledFonts_roundTripExactly_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("default") << shippedFont("qor_osd.mcm");
    QTest::newRow("largeBold") << shippedFont("qor_osd_large_bold.mcm");
}

void TestMcmFontFile::bundledFonts_roundTripExactly()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();

    OsdFont font;
    FontFileError error;
    QVERIFY2(McmFontFile::read(path, &font, &error), qPrintable(error.message()));
    // The bundled files are written by the same writer: byte for byte.
    QCOMPARE(McmFontFile::format(font), original);
    OsdFont again;
    // Parsing the writer's output gives back an equal font, padding bytes included, not just the
    // same pixels.
    QVERIFY(McmFontFile::parse(McmFontFile::format(font), path, &again, &error));
    QVERIFY(again == font);
}

void TestMcmFontFile::format_writesPaddingAsTransparent()
{
    OsdFont font;
    // Every byte, padding included, is set to the character's code.
    for (int c = 0; c < OsdFont::CharacterCount; ++c)
        font.character(c).fill(quint8(c));
    OsdFont read;
    FontFileError error;
    QVERIFY(McmFontFile::parse(McmFontFile::format(font), QString(), &read, &error));
    QVERIFY(read.samePixels(font));
    for (int c = 0; c < OsdFont::CharacterCount; ++c)
        for (int k = OsdFont::PixelBytes; k < OsdFont::BytesPerCharacter; ++k)
            QCOMPARE(read.character(c)[size_t(k)], OsdFont::Padding);
}

void TestMcmFontFile::refusal_messageNamesFileLineAndReason()
{
    FontFileError error;
    QVERIFY(!McmFontFile::parse(withLine(5, "0101010"), QStringLiteral("/home/pilot/fonts/big.mcm"), nullptr, &error));
    QCOMPARE(error.message(), QStringLiteral("big.mcm, line 5: the line is not eight binary digits"));
}

QTEST_GUILESS_MAIN(TestMcmFontFile)
#include "tst_mcmfontfile.moc"
