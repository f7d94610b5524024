// Hostile input for the pure parsers: random bytes and damaged copies of good
// input must end in an answer (a result, an error or silence), never in a
// crash, a hang or a damaged reply taken as good. Every run is seeded, so a
// failure repeats; build with -DQOR_SANITIZE=address,undefined to see every
// stray read or write.
#include "bootloaderresponder.h"
#include "frame.h"
#include "frameparser.h"
#include "loaderprotocol.h"
#include "mcmfontreader.h"
#include "moduleresponder.h"
#include "updateconfig.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace P = LoaderProtocol;

namespace {

// Rounds per seed; the font and update cases run a third as many.
constexpr int Iterations = 3000;

QByteArray randomBytes(QRandomGenerator &rng, int size)
{
    QByteArray bytes(size, '\0');
    // Each byte is drawn uniformly from 0 to 255.
    for (char &c : bytes)
        c = char(rng.bounded(256));
    return bytes;
}

// A few flips, overwrites, insertions, deletions, repeats or a cut.
QByteArray mutate(QRandomGenerator &rng, QByteArray bytes)
{
    // Between one and six edits, each picking its kind and place anew on the bytes as they now
    // are.
    const int edits = 1 + rng.bounded(6);
    for (int e = 0; e < edits; ++e) {
        const int size = int(bytes.size());
        // On empty bytes the place is 0: flips and overwrites are skipped, insertions still work,
        // and removing or cutting leaves them empty.
        const int at = size > 0 ? rng.bounded(size) : 0;
        switch (rng.bounded(6)) {
        // Flips exactly one bit of the chosen byte.
        case 0:
            if (size > 0)
                bytes[at] = char(bytes[at] ^ (1 << rng.bounded(8)));
            break;
        case 1:
            if (size > 0)
                bytes[at] = char(rng.bounded(256));
            break;
        case 2:
            bytes.insert(at, randomBytes(rng, 1 + rng.bounded(8)));
            break;
        case 3:
            bytes.remove(at, 1 + rng.bounded(8));
            break;
        case 4:
            // Repeats a slice of up to 32 bytes taken from anywhere; a start at the very end gives
            // an empty slice.
            bytes.insert(at, bytes.mid(rng.bounded(size + 1), 1 + rng.bounded(32)));
            break;
        case 5:
            // The place is below the size, so a cut on non-empty bytes always drops at least the
            // last byte.
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

QByteArray loaderReply(quint8 status, quint32 value)
{
    QByteArray reply(P::ReplySize, '\0');
    // buildReply fills the ReplySize bytes with the status and value.
    P::buildReply(reinterpret_cast<quint8 *>(reply.data()), status, value);
    return reply;
}

QByteArray loaderFrame(const QByteArray &payload)
{
    // A frame is header, payload and CRC; the payload length travels as one byte, so callers here
    // keep payloads at 255 bytes or fewer.
    QByteArray frame(P::HeaderSize + payload.size() + P::CrcSize, '\0');
    P::buildFrame(reinterpret_cast<quint8 *>(frame.data()),
                  reinterpret_cast<const quint8 *>(payload.constData()), quint8(payload.size()));
    return frame;
}

// Copies into a buffer of exactly the given size, so the sanitizer sees any read past it.
bool parseExact(const QByteArray &bytes, std::vector<quint8> &destination)
{
    const std::vector<quint8> source(bytes.cbegin(), bytes.cend());
    // True means a whole reply was found and written to destination, which must hold
    // ParserDestinationSize bytes.
    return P::parseReplies(source.data(), int(source.size()), destination.data());
}

QByteArray fontFile(QRandomGenerator &rng, int characters, QList<McmFontReader::Character> *expected)
{
    QByteArray file = "MAX7456\r\n";
    for (int c = 0; c < characters; ++c) {
        McmFontReader::Character character;
        // Each of a character's lines gets a random byte, written as eight digits high bit first
        // and ended at random by "\r\n" or "\n".
        for (quint8 &line : character) {
            line = quint8(rng.bounded(256));
            for (int bit = 7; bit >= 0; --bit)
                file.append(line & (1 << bit) ? '1' : '0');
            file.append(rng.bounded(2) ? "\r\n" : "\n");
        }
        // expected may be null when the caller wants only the text.
        if (expected)
            expected->append(character);
    }
    return file;
}

// Damage that text files meet: line ends changed or lost, a huge line, junk.
QByteArray damageFont(QRandomGenerator &rng, QByteArray file)
{
    switch (rng.bounded(6)) {
    case 0:
        // Turns every "\r\n" into "\n", which the reader must still take as good.
        return file.replace("\r\n", "\n");
    case 1:
        // Every "\n" becomes "\r", so "\r\n" ends turn into "\r\r" and no line feed is left.
        return file.replace("\n", "\r");
    case 2:
        // Inserts one run of 100000 to 100999 '1' characters at any place, a single huge line when
        // it lands between lines.
        return file.insert(rng.bounded(int(file.size()) + 1), QByteArray(100000 + rng.bounded(1000), '1'));
    case 3:
        return file.insert(rng.bounded(int(file.size()) + 1), randomBytes(rng, rng.bounded(512)));
    case 4:
        // Keeps a prefix of any length, from empty to whole.
        return file.left(rng.bounded(int(file.size()) + 1));
    default:
        return mutate(rng, file);
    }
}

// A good firmware description and, below, a good package list: the undamaged starting points for
// mutation and for the hostile shapes.
const QByteArray description =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<firmware name=\"qor-osd\" version=\"120\">\n"
    " <files><file name=\"osd.bin\" size=\"4100\" path=\"/fw/osd.bin\"/></files>\n"
    " <update><line content=\"Faster font upload\"/><line content=\"Fixes\"/></update>\n"
    "</firmware>\n";

const QByteArray packages =
    "<?xml version=\"1.0\"?>\n"
    "<Packages><Package><Name>overlaydesk</Name><Version>1.2.0</Version></Package></Packages>\n";

void verifyConsistent(const UpdateConfig &config)
{
    // A document that is not well formed never counts as for this product, and one that is not for
    // this product carries no version, file or notes.
    if (!config.wellFormed)
        QVERIFY(!config.forThisProduct);
    if (!config.forThisProduct) {
        QCOMPARE(config.version, 0);
        QVERIFY(!config.fileName && !config.fileSize && !config.filePath);
        QVERIFY(config.notes.isEmpty());
    }
}

QByteArray nested(int depth)
{
    // Puts depth levels of <a> below a firmware root of version 5: nested(2) gives <firmware
    // ...><a><a></a></a></firmware>.
    return QByteArray("<firmware name=\"qor-osd\" version=\"5\">") + QByteArray("<a>").repeated(depth)
        + QByteArray("</a>").repeated(depth) + "</firmware>";
}

QByteArray applicationFrame(QRandomGenerator &rng)
{
    QByteArray frame = randomBytes(rng, Frame::Size);
    // The two header bytes are set first, then sealFrame fills in the CRC over them and the random
    // rest.
    frame[0] = char(Frame::Header0);
    frame[1] = char(Frame::Header1);
    Frame::sealFrame(reinterpret_cast<quint8 *>(frame.data()));
    return frame;
}

// Hands a stream over in reads of random sizes, as a serial port does.
template<typename Responder>
QByteArray feedInChunks(QRandomGenerator &rng, Responder &responder, const QByteArray &stream, int maxChunk)
{
    QByteArray out;
    for (qsizetype at = 0; at < stream.size();) {
        // Chunks are 1 to maxChunk bytes, mid cuts the last one short at the end, and every answer
        // is appended in order.
        const qsizetype chunk = 1 + rng.bounded(maxChunk);
        out += responder.feed(stream.mid(at, chunk));
        at += chunk;
    }
    return out;
}

} // namespace

class TestRobustness : public QObject
{
    Q_OBJECT

private slots:
    void loaderReplies_data();
    void loaderReplies();
    void mcmFontReader_data();
    void mcmFontReader();
    void updateReaders_data();
    void updateReaders();
    void updateReadersHostileShapes_data();
    void updateReadersHostileShapes();
    void moduleResponder_data();
    void moduleResponder();
    void bootloaderResponder_data();
    void bootloaderResponder();
};

void TestRobustness::loaderReplies_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("maxSize");
    QTest::newRow("up to a reply") << 1u << P::ReplySize;
    QTest::newRow("up to 300") << 2u << 300;
    QTest::newRow("up to 600") << 3u << 600;
}

void TestRobustness::loaderReplies()
{
    QFETCH(quint32, seed);
    QFETCH(int, maxSize);
    QRandomGenerator rng(seed);
    std::vector<quint8> destination(P::ParserDestinationSize);
    // Whatever came before, this much quiet line brings the parser back to hunting.
    const QByteArray quiet(P::HeaderSize + P::ParserDestinationSize, '\0');

    for (int i = 0; i < Iterations; ++i) {
        QByteArray garbage;
        if (rng.bounded(2)) {
            // Half the rounds feed plain random bytes, up to maxSize of them.
            garbage = randomBytes(rng, rng.bounded(maxSize + 1));
        } else {
            // Frames of any length, good and bad, then damaged.
            while (garbage.size() < maxSize) {
                const QByteArray payload = randomBytes(rng, rng.bounded(256));
                // Two pieces in three are loader frames cut to maxSize, the rest replies with
                // random status and value; the joined stream is then cut to a random length and
                // mutated.
                garbage += rng.bounded(3) ? loaderFrame(payload).left(maxSize) : loaderReply(quint8(rng.bounded(256)), rng.generate());
            }
            garbage = mutate(rng, garbage.left(rng.bounded(maxSize + 1)));
        }
        // Garbage alone only has to end without a crash; a reply found in it is decoded but not
        // checked.
        if (parseExact(garbage, destination))
            P::decodeReply(destination.data());

        const quint8 status = quint8(rng.bounded(256));
        const quint32 value = rng.generate();
        const QByteArray reply = loaderReply(status, value);
        // After any garbage, the quiet run and one good reply must give back exactly that reply's
        // status and value.
        QVERIFY2(parseExact(garbage + quiet + reply, destination), qPrintable(garbage.toHex()));
        const P::Reply decoded = P::decodeReply(destination.data());
        QCOMPARE(decoded.status, status);
        QCOMPARE(decoded.value, value);

        // The status read takes exactly one reply: one wrong byte in it must not pass.
        QByteArray damaged = reply;
        const int at = rng.bounded(P::ReplySize);
        // XOR with 1 to 255 always changes the byte.
        damaged[at] = char(damaged[at] ^ (1 + rng.bounded(255)));
        QVERIFY2(!parseExact(damaged, destination), qPrintable(damaged.toHex()));
    }
}

void TestRobustness::mcmFontReader_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("characters");
    QTest::newRow("one character") << 11u << 1;
    QTest::newRow("a few") << 12u << 3;
    QTest::newRow("no character") << 13u << 0;
}

void TestRobustness::mcmFontReader()
{
    QFETCH(quint32, seed);
    QFETCH(int, characters);
    QRandomGenerator rng(seed);

    for (int i = 0; i < Iterations / 3; ++i) {
        QList<McmFontReader::Character> expected;
        QByteArray file = fontFile(rng, characters, &expected);
        // One file in four stays intact; the others are damaged once, replaced by up to 2047
        // random bytes, or damaged twice.
        const int kind = rng.bounded(4);
        if (kind == 1)
            file = damageFont(rng, file);
        else if (kind == 2)
            file = randomBytes(rng, rng.bounded(2048));
        else if (kind == 3)
            file = damageFont(rng, damageFont(rng, file));

        QBuffer buffer(&file);
        // Opened without Text mode, so the reader meets raw '\r' bytes and huge lines itself.
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        McmFontReader reader(&buffer);
        const bool head = reader.readHead();
        QList<McmFontReader::Character> read;
        McmFontReader::Character character;
        // Every character takes 64 lines of at least one byte: more means the reader stopped advancing.
        while (reader.nextCharacter(character)) {
            read.append(character);
            // A 2048-byte file, for example, can hold at most 2048 / 64 = 32 characters.
            QVERIFY(read.size() <= file.size() / McmFontReader::LinesPerCharacter);
        }
        // However bad the input, reading must go on to the end of the buffer.
        QVERIFY(buffer.atEnd());
        if (kind == 0) {
            QVERIFY(head);
            // An intact file, mixed line ends included, must read back its head and characters
            // exactly.
            QCOMPARE(read, expected);
        }
    }
}

void TestRobustness::updateReaders_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QByteArray>("valid");
    QTest::newRow("description") << 21u << description;
    QTest::newRow("package list") << 22u << packages;
}

void TestRobustness::updateReaders()
{
    QFETCH(quint32, seed);
    QFETCH(QByteArray, valid);
    QRandomGenerator rng(seed);

    for (int i = 0; i < Iterations / 3; ++i) {
        // Three rounds in four mutate the good document; the fourth reads up to 399 random bytes.
        const QByteArray xml = rng.bounded(4) ? mutate(rng, valid) : randomBytes(rng, rng.bounded(400));
        verifyConsistent(UpdateConfigReader::parse(xml));
        const std::optional<QString> version = UpdateConfigReader::packagesVersion(xml);
        // A version may come back only from text that still names Packages.
        if (version)
            QVERIFY(xml.contains("Packages"));
    }
}

void TestRobustness::updateReadersHostileShapes_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<int>("version");

    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("truncated") << description.left(description.size() / 2) << false << 0;
    QTest::newRow("unclosed root") << QByteArray("<firmware name=\"qor-osd\" version=\"130\">") << false << 0;
    // Well formed but not a firmware root, so not for this product and version 0.
    QTest::newRow("wrong root element") << QByteArray("<Packages name=\"other\" version=\"999\"/>") << true << 0;
    // Sixty levels of <a> under the root are still read, version 5 included.
    QTest::newRow("nested as deep as real documents go") << nested(60) << true << 5;
    // Refused after a streaming scan instead of stalling the DOM parser for seconds.
    QTest::newRow("deeply nested") << nested(3000) << false << 0;
    QTest::newRow("very deeply nested") << nested(40000) << false << 0;
    // A 4 << 20 = 4194304-byte attribute is read through, keeping version 7.
    QTest::newRow("huge attribute")
        << (QByteArray("<firmware name=\"qor-osd\" version=\"7\"><update><line content=\"")
            + QByteArray(4 << 20, 'x') + "\"/></update></firmware>") << true << 7;
    // The version does not fit an int; the document stays well formed but the version reads as 0.
    QTest::newRow("huge version") << QByteArray("<firmware name=\"qor-osd\" version=\"99999999999999999999\"/>")
                                  << true << 0;
    // Entity expansion past the reader's limit is refused as a whole.
    QByteArray bomb = "<!DOCTYPE f [<!ENTITY e0 \"laugh\">";
    // Each level names the one below ten times, so e9 stands for 10^9 copies of the five-letter
    // word, 5000000000 characters.
    for (int level = 1; level <= 9; ++level)
        bomb += "<!ENTITY e" + QByteArray::number(level) + " \""
            + ("&e" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    bomb += "]><firmware name=\"qor-osd\" version=\"3\"><update><line content=\"&e9;\"/></update></firmware>";
    QTest::newRow("entity expansion") << bomb << false << 0;
    // Six bytes, NUL included, given with their length so the NUL is kept.
    QTest::newRow("binary junk") << QByteArray("\x00\xff<\x01>\xfe", 6) << false << 0;
}

void TestRobustness::updateReadersHostileShapes()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, wellFormed);
    QFETCH(int, version);

    const UpdateConfig config = UpdateConfigReader::parse(xml);
    verifyConsistent(config);
    QCOMPARE(config.wellFormed, wellFormed);
    QCOMPARE(config.version, version);
    // No row names a file and none is a package list, so neither reader may return one.
    QVERIFY(!config.fileName);
    QVERIFY(!UpdateConfigReader::packagesVersion(xml));
}

void TestRobustness::moduleResponder_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("maxChunk");
    QTest::newRow("byte by byte") << 31u << 1;
    QTest::newRow("short reads") << 32u << 17;
    QTest::newRow("long reads") << 33u << 300;
}

void TestRobustness::moduleResponder()
{
    QFETCH(quint32, seed);
    QFETCH(int, maxChunk);
    QRandomGenerator rng(seed);
    ModuleResponder module;

    QByteArray stream;
    for (int i = 0; i < Iterations; ++i) {
        // Each round adds random junk of up to 79 bytes, a good frame, a damaged frame, or a
        // damaged frame sealed again.
        switch (rng.bounded(4)) {
        case 0:
            stream += randomBytes(rng, rng.bounded(80));
            break;
        case 1:
            stream += applicationFrame(rng);
            break;
        case 2:
            stream += mutate(rng, applicationFrame(rng));
            break;
        default: {
            // Damaged, then sealed again: a frame any content the CRC allows.
            QByteArray frame = mutate(rng, applicationFrame(rng)).leftJustified(Frame::Size, '\0', true);
            frame[0] = char(Frame::Header0);
            frame[1] = char(Frame::Header1);
            Frame::sealFrame(reinterpret_cast<quint8 *>(frame.data()));
            stream += frame;
            break;
        }
        }
    }

    QByteArray requestCodes;
    FrameParser reference;
    // A FrameParser fed the whole stream at once is the reference: byte 5 of every frame it
    // accepts is kept as a request code.
    reference.feedBytes(stream, [&requestCodes](const quint8 *frame) { requestCodes.append(char(frame[5])); });
    // The responder gets the same stream in random chunks and must accept the same frames in the
    // same order.
    const QByteArray out = feedInChunks(rng, module, stream, maxChunk);

    // More than 1000 of the 3000 pieces must come through as frames, so the checks below cover
    // real traffic.
    QVERIFY(requestCodes.size() > Iterations / 3);
    QCOMPARE(module.framesReceived(), int(requestCodes.size()));
    // One reply of Frame::Size for each accepted frame, echoing its request code at byte 5.
    QCOMPARE(out.size(), requestCodes.size() * Frame::Size);
    for (qsizetype at = 0; at < out.size(); at += Frame::Size) {
        const auto *reply = reinterpret_cast<const quint8 *>(out.constData() + at);
        QCOMPARE(reply[0], Frame::Header0);
        QCOMPARE(reply[1], Frame::Header1);
        QCOMPARE(reply[2], ModuleResponder::DeviceType);
        QCOMPARE(reply[5], quint8(requestCodes[at / Frame::Size]));
        QVERIFY(Frame::frameCrcMatches(reply));
    }
}

void TestRobustness::bootloaderResponder_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("maxChunk");
    QTest::newRow("byte by byte") << 41u << 1;
    QTest::newRow("short reads") << 42u << 17;
    QTest::newRow("long reads") << 43u << 300;
}

void TestRobustness::bootloaderResponder()
{
    QFETCH(quint32, seed);
    QFETCH(int, maxChunk);
    QRandomGenerator rng(seed);
    BootloaderResponder loader;

    // Any four bytes serve as the head word of the connect request.
    const quint8 headWord[P::HeadWordSize] = {1, 2, 3, 4};
    quint8 payload[P::MaxPayload + 128];
    QByteArray stream;
    for (int i = 0; i < Iterations; ++i) {
        QByteArray frame;
        // Six kinds: junk, an application frame, a connect request, a command near the edges, a
        // frame of random payload, or a damaged short frame.
        switch (rng.bounded(6)) {
        case 0:
            frame = randomBytes(rng, rng.bounded(80));
            break;
        case 1:
            frame = applicationFrame(rng);
            break;
        case 2: {
            const int length = P::connectPayload(payload, headWord);
            frame = loaderFrame(QByteArray(reinterpret_cast<const char *>(payload), length));
            break;
        }
        case 3: {
            // Offsets and sizes near the edges of what the loader takes.
            const quint32 offset = rng.bounded(2) ? rng.generate() : quint32(rng.bounded(4096));
            // One in three builds an erase request; the others build one of commands 1 to 6 with a
            // block of 0 to 128 bytes in steps of 16, or of 0 to 250 bytes.
            const int length = rng.bounded(3) == 0
                ? P::erasePayload(payload, rng.bounded(2) ? rng.generate() : quint32(rng.bounded(8192)))
                : P::offsetBlockPayload(payload, P::Command(1 + rng.bounded(6)), offset,
                                        reinterpret_cast<const quint8 *>(randomBytes(rng, 250).constData()),
                                        rng.bounded(2) ? 16 * rng.bounded(9) : rng.bounded(251));
            frame = loaderFrame(QByteArray(reinterpret_cast<const char *>(payload), length));
            break;
        }
        case 4:
            // A well-framed payload of 1 to 255 random bytes.
            frame = loaderFrame(randomBytes(rng, 1 + rng.bounded(255)));
            break;
        default:
            frame = mutate(rng, loaderFrame(randomBytes(rng, 1 + rng.bounded(20))));
            break;
        }
        stream += frame;
    }

    const QByteArray out = feedInChunks(rng, loader, stream, maxChunk);

    QVERIFY(loader.totalFramesReceived() > Iterations / 3);
    // Every received frame, good or not, must get exactly one reply of ReplySize bytes.
    QCOMPARE(out.size(), qsizetype(loader.totalFramesReceived()) * P::ReplySize);
    std::vector<quint8> destination(P::ParserDestinationSize);
    for (qsizetype at = 0; at < out.size(); at += P::ReplySize) {
        const QByteArray reply = out.mid(at, P::ReplySize);
        // Each reply must start with the fixed four bytes and pass the reply parser whole.
        QVERIFY(reply.startsWith(QByteArray::fromHex("eb900505")));
        QVERIFY(parseExact(reply, destination));
        const quint8 status = P::decodeReply(destination.data()).status;
        // The status must fall in one of the two ranges of known codes, the Ok codes or the
        // failure codes.
        QVERIFY2((status >= P::ConnectOk && status <= P::GoToAppOk)
                     || (status >= P::EraseFailed && status <= P::StateWrong),
                 QByteArray::number(status).constData());
    }
    // No mix of offsets and sizes may grow the loader's image past MaxImageSize.
    QVERIFY(loader.image().size() <= BootloaderResponder::MaxImageSize);
}

QTEST_GUILESS_MAIN(TestRobustness)
#include "tst_robustness.moc"
