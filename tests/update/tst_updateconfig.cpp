// The update server's description, the installed package list, the version
// rule, the notes as shown and the firmware download's file, without widgets
// or network.
#include "filesizelimit.h"
#include "firmwarereceiver.h"
#include "updateconfig.h"
#include "updateserver.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Registers FirmwareReceiver::Failure with Qt's meta-type system. Without it, the typed "failure"
// column and QFETCH in the receiver test could not carry the enum.
Q_DECLARE_METATYPE(FirmwareReceiver::Failure)

class TestUpdateConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the slot of the same name plus "_data". The data slot adds the
    // rows, and the test slot then runs once for each row. serverAddress_followsEnvironment has no
    // data slot and runs once.
    void parse_data();
    void parse();
    void isNewer_data();
    void isNewer();
    void offersFirmware_data();
    void offersFirmware();
    void shownNotes_data();
    void shownNotes();
    void firmwareReceiver_keepsOnlyAnnouncedSize_data();
    void firmwareReceiver_keepsOnlyAnnouncedSize();
    void firmwareReceiver_writeRefused_nothingKept_data();
    void firmwareReceiver_writeRefused_nothingKept();
    void packagesVersion_data();
    void packagesVersion();
    void serverAddress_followsEnvironment();
};

void TestUpdateConfig::parse_data()
{
    // Each row gives raw description bytes and the fields parse must produce. The "-" and -1
    // markers let std::optional fields be compared as plain values.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("forThisProduct");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("fileName");  // "-" when absent
    QTest::addColumn<qint64>("fileSize");   // -1 when absent
    QTest::addColumn<QString>("notes");

    // Only the first f element inside files gives the name and size, so b.osdf is ignored. Each i
    // under update adds its content as one line ending in CRLF. The x between them adds nothing,
    // which gives "A\r\nB\r\n".
    QTest::newRow("full description, first files entry only")
        << QByteArray("<c name='qor-osd' version='121'><files><f name='a.osdf' size='9' path='/p'/>"
                      "<f name='b.osdf'/></files><update><i content='A'/><x/><i content='B'/></update></c>")
        << true << 121 << "a.osdf" << qint64(9) << "A\r\nB\r\n";
    // A version that is not a number reads as 0 without refusing the description: the product
    // still matches.
    QTest::newRow("version not a number reads 0")
        << QByteArray("<c name='qor-osd' version='abc'/>") << true << 0 << "-" << qint64(-1) << "";
    QTest::newRow("version missing reads 0") << QByteArray("<c name='qor-osd'/>") << true << 0 << "-" << qint64(-1)
                                             << "";
    // A files entry without a name leaves fileName absent but its size 3 is still read, so name
    // and size are kept apart.
    QTest::newRow("entry without name keeps none")
        << QByteArray("<c name='qor-osd' version='5'><files><f size='3'/></files></c>") << true << 5 << "-"
        << qint64(3) << "";
    // "4 kB" is not a whole number, so the size is absent while the name "a" is kept.
    QTest::newRow("size not a number is none")
        << QByteArray("<c name='qor-osd' version='5'><files><f name='a' size='4 kB'/></files></c>") << true << 5
        << "a" << qint64(-1) << "";
    // 4294967297 is 2^32 + 1. A 32-bit read would wrap it to 1, so the expected value shows the
    // size is read into a 64-bit field.
    QTest::newRow("size past 32 bits read whole")
        << QByteArray("<c name='qor-osd' version='5'><files><f name='a' size='4294967297'/></files></c>") << true << 5
        << "a" << qint64(4294967297) << "";
    // The product name is compared case-sensitively. With a name that does not match, every field
    // stays at its default, including the version, even though 500 is given.
    QTest::newRow("other product") << QByteArray("<c name='QOR-OSD' version='500'/>") << false << 0 << "-"
                                   << qint64(-1) << "";
    QTest::newRow("no name attribute") << QByteArray("<c version='500'/>") << false << 0 << "-" << qint64(-1) << "";
    // The root element opens but is never closed. The parse refuses the whole document rather than
    // keeping what it read before the error.
    QTest::newRow("broken xml") << QByteArray("<c name='qor-osd' version='500'>") << false << 0 << "-" << qint64(-1)
                                << "";
    // Empty input and an HTML page, such as a server may send for an error, both give the defaults
    // with forThisProduct false.
    QTest::newRow("empty") << QByteArray() << false << 0 << "-" << qint64(-1) << "";
    QTest::newRow("html error page") << QByteArray("<html><body>404</body></html>") << false << 0 << "-"
                                     << qint64(-1) << "";
}

void TestUpdateConfig::parse()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, forThisProduct);
    QFETCH(int, version);
    QFETCH(QString, fileName);
    QFETCH(qint64, fileSize);
    QFETCH(QString, notes);

    // parse is static and returns the whole description by value. The optional fields are compared
    // through value_or with the column markers.
    const UpdateConfig config = UpdateConfigReader::parse(xml);
    QCOMPARE(config.forThisProduct, forThisProduct);
    QCOMPARE(config.version, version);
    QCOMPARE(config.fileName.value_or(QStringLiteral("-")), fileName);
    QCOMPARE(config.fileSize.value_or(-1), fileSize);
    QCOMPARE(config.notes, notes);
}

void TestUpdateConfig::isNewer_data()
{
    // Server and module versions use different scales, as the row names show: 121 means 1.21,
    // while the module's 12 means 1.2.
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("newer");

    // On that scale 120 and 12 are both 1.20, so they are equal and not newer. 121 is one step
    // above, and 119 is one step below.
    QTest::newRow("1.20 against 1.2: equal") << 120 << 12 << false;
    QTest::newRow("1.21 against 1.2") << 121 << 12 << true;
    QTest::newRow("1.19 against 1.2") << 119 << 12 << false;
    // Both sides read 0, which is what an unreadable version parses to. Equal values never count
    // as newer.
    QTest::newRow("unreadable version 0") << 0 << 0 << false;
    // 65535 is the largest quint16 module version. 655351 is one step above it on the server's
    // scale, so the comparison must not wrap or truncate.
    QTest::newRow("largest module version") << 655351 << 65535 << true;
}

void TestUpdateConfig::isNewer()
{
    QFETCH(int, server);
    QFETCH(int, module);
    QFETCH(bool, newer);
    // The module version is cast to quint16, the type isNewer takes for it.
    QCOMPARE(UpdateConfigReader::isNewer(server, quint16(module)), newer);
}

void TestUpdateConfig::offersFirmware_data()
{
    // offersFirmware wraps each entry in a c element and one files element. So "</files><files>"
    // inside an entry closes that element and opens a second one.
    QTest::addColumn<QByteArray>("entry");  // inside "files"; "</files><files>" starts another one
    // "offers" is the result of offersFirmware for the parsed description; "sha256" and "disagree"
    // are the digest and disagreement flags that parse leaves in it.
    QTest::addColumn<bool>("offers");
    QTest::addColumn<QByteArray>("sha256");  // the digest read, in lower-case hex; "-" when none; "bad" when malformed
    QTest::addColumn<bool>("disagree");      // another "files" element names another file, size or digest

    // 64 hex digits, the length of a SHA-256 digest written in hex. Its content does not matter.
    const QByteArray digest = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
    QTest::newRow("name and size") << QByteArray("<f name='fw.osdf' size='4100'/>") << true << QByteArray("-") << false;
    QTest::newRow("one byte") << QByteArray("<f name='fw.osdf' size='1'/>") << true << QByteArray("-") << false;
    // The size ceiling is inclusive: 16777216 is offered and 16777217 is refused. A size of 1 is
    // the smallest offered.
    QTest::newRow("at the ceiling") << QByteArray("<f name='fw.osdf' size='16777216'/>") << true << QByteArray("-") << false;
    QTest::newRow("one past the ceiling") << QByteArray("<f name='fw.osdf' size='16777217'/>") << false
                                          << QByteArray("-") << false;
    // Zero, negative and missing sizes, and missing or empty names, all refuse the offer. None of
    // these rows gives a digest, so the digest column is "-".
    QTest::newRow("size 0") << QByteArray("<f name='fw.osdf' size='0'/>") << false << QByteArray("-") << false;
    QTest::newRow("negative size") << QByteArray("<f name='fw.osdf' size='-4100'/>") << false << QByteArray("-") << false;
    QTest::newRow("no size") << QByteArray("<f name='fw.osdf'/>") << false << QByteArray("-") << false;
    QTest::newRow("no name") << QByteArray("<f size='4100'/>") << false << QByteArray("-") << false;
    QTest::newRow("empty name") << QByteArray("<f name='' size='4100'/>") << false << QByteArray("-") << false;
    // The digest is kept decoded as bytes, and toHex always prints lower case. So capitals read
    // back equal to the lower-case digest.
    QTest::newRow("sha256 lower case") << "<f name='fw.osdf' size='4100' sha256='" + digest + "'/>" << true << digest << false;
    QTest::newRow("sha256 capitals") << "<f name='fw.osdf' size='4100' sha256='" + digest.toUpper() + "'/>" << true
                                     << digest << false;
    // Each malformed digest sets fileSha256Malformed and refuses the offer, even though the name
    // and size alone would be offered.
    QTest::newRow("sha256 of 63 digits") << "<f name='fw.osdf' size='4100' sha256='" + digest.left(63) + "'/>"
                                         << false << QByteArray("bad") << false;
    QTest::newRow("sha256 of 65 digits") << "<f name='fw.osdf' size='4100' sha256='" + digest + "0'/>" << false
                                         << QByteArray("bad") << false;
    QTest::newRow("sha256 with a non-digit") << "<f name='fw.osdf' size='4100' sha256='" + digest.left(63) + "g'/>"
                                             << false << QByteArray("bad") << false;
    QTest::newRow("sha256 with spaces") << "<f name='fw.osdf' size='4100' sha256=' " + digest.left(62) + " '/>"
                                        << false << QByteArray("bad") << false;
    QTest::newRow("sha256 empty") << QByteArray("<f name='fw.osdf' size='4100' sha256=''/>") << false
                                  << QByteArray("bad") << false;
    // The last character is a non-ASCII digit. The digest must be plain hex digits, so it counts
    // as malformed.
    QTest::newRow("sha256 of full-width digits")
        << "<f name='fw.osdf' size='4100' sha256='" + digest.left(63) + "\xef\xbc\x91'/>" << false << QByteArray("bad") << false;
    // Name, size and digest come together from the first entry that names a
    // file and its size; any other "files" element must agree with it.
    const QByteArray next = "'/></files><files><f ";
    // The second files element gives only a matching size. It agrees, and the digest from the
    // first element is kept.
    QTest::newRow("a second element without the digest does not drop it")
        << "<f name='qor_osd_130.osdf' size='4100' sha256='" + digest + next + "size='4100'/>" << true << digest << false;
    QTest::newRow("a second element repeating the file, digest in capitals")
        << "<f name='fw.osdf' size='4100' sha256='" + digest + next + "name='fw.osdf' size='4100' sha256='"
               + digest.toUpper() + "'/>"
        << true << digest << false;
    // An incomplete first entry does not stop a later one from supplying name, size and digest, as
    // long as the size 4100 agrees.
    QTest::newRow("first complete entry after an incomplete one that agrees")
        << "<f size='4100'/></files><files><f name='fw.osdf' size='4100' sha256='" + digest + "'/>" << true << digest << false;
    // Any field a later element gives that differs from the chosen entry sets filesDisagree and
    // refuses the offer. The chosen entry's digest is still reported.
    QTest::newRow("another file named: refused")
        << "<f name='old.osdf' size='4100' sha256='" + digest + next + "name='fw.osdf' size='4100'/>" << false
        << digest << true;
    QTest::newRow("another size: refused")
        << "<f name='fw.osdf' size='4100' sha256='" + digest + next + "size='4101'/>" << false << digest << true;
    QTest::newRow("another digest: refused")
        << "<f name='fw.osdf' size='4100' sha256='" + digest + next + "sha256='" + QByteArray(64, 'e') + "'/>"
        << false << digest << true;
    // The digest counts only when it comes from the entry that gave the name and size. Here
    // fileSha256 stays absent, and the later digest counts as disagreement.
    QTest::newRow("a digest only the second element gives: refused")
        << "<f name='fw.osdf' size='4100" + next + "name='fw.osdf' size='4100' sha256='" + digest + "'/>" << false
        << QByteArray("-") << true;
    // The incomplete first entry's size 9 conflicts with the 4100 of the complete entry chosen
    // after it.
    QTest::newRow("an incomplete first entry of another size: refused")
        << QByteArray("<f size='9'/></files><files><f name='fw.osdf' size='4100'/>") << false << QByteArray("-") << true;
    // A malformed digest in another element does not set fileSha256Malformed, which describes the
    // chosen entry. It still counts as disagreement.
    QTest::newRow("malformed digest of another element: refused")
        << QByteArray("<f name='fw.osdf' size='4100'/></files><files><f sha256='12'/>") << false << QByteArray("-") << true;
}

void TestUpdateConfig::offersFirmware()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, offers);
    QFETCH(QByteArray, sha256);
    QFETCH(bool, disagree);
    const UpdateConfig config =
        UpdateConfigReader::parse("<c name='qor-osd' version='121'><files>" + entry + "</files></c>");
    QCOMPARE(UpdateConfigReader::offersFirmware(config), offers);
    QCOMPARE(config.fileSha256Malformed, sha256 == "bad");
    // Expected digest column: lower-case hex when a digest was read, otherwise "bad" when it was
    // malformed, otherwise "-". No row has both a digest and the malformed flag.
    QCOMPARE(config.fileSha256 ? config.fileSha256->toHex() : QByteArray(config.fileSha256Malformed ? "bad" : "-"),
             sha256);
    QCOMPARE(config.filesDisagree, disagree);
}

// Notes as shown have every line end in CRLF. Lines are cut at 200 characters and the text at 40
// lines, and each cut is marked by an ellipsis character.
void TestUpdateConfig::shownNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("shown");

    const QString ellipsis(QChar(0x2026));
    const QString x200(200, QLatin1Char('x'));
    const auto lines = [](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        return text;
    };
    QTest::newRow("short lines unchanged") << "A\r\nB\r\n" << "A\r\nB\r\n";
    QTest::newRow("nothing") << "" << "";
    // A bare LF and a bare CR each become CRLF, and the last line gets one too. So "A\nB\rC"
    // becomes three CRLF lines.
    QTest::newRow("bare breaks") << "A\nB\rC" << "A\r\nB\r\nC\r\n";
    // Empty lines are kept as lines and count toward the 40-line limit.
    QTest::newRow("empty lines count") << "\r\n\r\nA" << "\r\n\r\nA\r\n";
    QTest::newRow("line of 200 whole") << x200 + "\r\n" << x200 + "\r\n";
    // At 201 characters the first 200 are kept and the ellipsis stands in for the rest.
    QTest::newRow("line of 201 cut") << x200 + "y\r\n" << x200 + ellipsis + "\r\n";
    QTest::newRow("40 lines whole") << lines(40) << lines(40);
    // Past 40 lines, the first 40 are kept and one line holding only the ellipsis follows.
    QTest::newRow("41 lines: 40 and a mark") << lines(41) << lines(40) + ellipsis + "\r\n";
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    // 199 x's put the emoji's surrogate pair at units 200 and 201. Keeping 200 units would split
    // it, so the cut falls after the 199th character and the emoji and "tail" go.
    QTest::newRow("no half character at the cut")
        << QString(199, QLatin1Char('x')) + smiley + "tail" << QString(199, QLatin1Char('x')) + ellipsis + "\r\n";
}

void TestUpdateConfig::shownNotes()
{
    QFETCH(QString, notes);
    QFETCH(QString, shown);
    QCOMPARE(UpdateConfigReader::shownNotes(notes), shown);
}

void TestUpdateConfig::firmwareReceiver_keepsOnlyAnnouncedSize_data()
{
    using Failure = FirmwareReceiver::Failure;
    // "announced" is the size from the description. "chunks" are the bodies handed to take in
    // order. "transferOk" is what finish is told about the network transfer.
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qint64>("contentLength");  // -1: the server sent none
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<bool>("transferOk");
    QTest::addColumn<QByteArray>("sha256");  // the announced digest; empty: none announced
    QTest::addColumn<Failure>("failure");

    const QByteArrayList twoHalves{QByteArray(50, 'a'), QByteArray(50, 'b')};
    // SHA-256 of the 100 bytes the two chunks make together: 50 'a' then 50 'b'.
    const QByteArray digest = QCryptographicHash::hash(twoHalves.join(), QCryptographicHash::Sha256);
    QByteArray otherDigest = digest;
    // Flips the lowest bit of the last of the digest's 32 bytes. This gives a digest that differs
    // in exactly one bit.
    otherDigest[31] = char(otherDigest[31] ^ 1);
    const QByteArray none;
    QTest::newRow("exact size in two chunks") << qint64(100) << qint64(-1) << twoHalves << true << none << Failure::None;
    // 100 announced bytes arrive as two 50-byte chunks. In the first row there is no
    // Content-Length; in the second it is 100 as well.
    QTest::newRow("exact size and length") << qint64(100) << qint64(100) << twoHalves << true << none << Failure::None;
    // 101 announced but 100 received gives TooShort. 99 announced means the second chunk would
    // pass it, which gives TooLong.
    QTest::newRow("one byte short") << qint64(101) << qint64(-1) << twoHalves << true << none << Failure::TooShort;
    QTest::newRow("one byte over") << qint64(99) << qint64(-1) << twoHalves << true << none << Failure::TooLong;
    // A Content-Length of 4100 against an announced 100 is refused before any chunk is taken.
    QTest::newRow("length differs") << qint64(100) << qint64(4100) << twoHalves << true << none
                                    << Failure::LengthMismatch;
    // All 100 bytes arrive, but finish(false) reports the failed transfer, and that wins over the
    // complete size.
    QTest::newRow("transfer failed") << qint64(100) << qint64(-1) << twoHalves << false << none << Failure::Transfer;
    // Sizes outside 1 to MaxFirmwareBytes are refused with SizeRefused before any data.
    QTest::newRow("announced 0") << qint64(0) << qint64(-1) << QByteArrayList() << true << none
                                 << Failure::SizeRefused;
    QTest::newRow("announced past the ceiling")
        << UpdateServer::MaxFirmwareBytes + 1 << qint64(-1) << twoHalves << true << none << Failure::SizeRefused;
    QTest::newRow("digest matches") << qint64(100) << qint64(100) << twoHalves << true << digest << Failure::None;
    // A single flipped bit in the announced digest is enough to refuse the complete, correctly
    // sized file.
    QTest::newRow("digest differs in one bit")
        << qint64(100) << qint64(100) << twoHalves << true << otherDigest << Failure::DigestMismatch;
    // The size is checked first: a short file is short, whatever its digest.
    QTest::newRow("digest of a short file") << qint64(101) << qint64(-1) << twoHalves << true << digest
                                            << Failure::TooShort;
}

// Over an earlier file of the same name and beside one of another name: the
// download replaces the first only when complete (and, when a digest was
// announced, has it), and removes it otherwise.
void TestUpdateConfig::firmwareReceiver_keepsOnlyAnnouncedSize()
{
    using Failure = FirmwareReceiver::Failure;
    QFETCH(qint64, announced);
    QFETCH(qint64, contentLength);
    QFETCH(QByteArrayList, chunks);
    QFETCH(bool, transferOk);
    QFETCH(QByteArray, sha256);
    QFETCH(Failure, failure);

    // Each row gets a fresh folder, so the listings below see only this row's files.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("fw.osdf"));
    const QString other = folder.filePath(QStringLiteral("old.osdf"));
    // Plants a 7-byte "earlier" file under the target's name and one under another name. This
    // shows what replacing and removing touch.
    for (const QString &name : {path, other}) {
        QFile earlier(name);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    }

    // An empty digest means none was announced, so only the size decides.
    FirmwareReceiver receiver(path, announced, sha256);
    // The calls follow a download's order: open, then checkContentLength only when the server sent
    // a length, then take for each chunk. After the first false, later steps are skipped.
    bool going = receiver.open();
    if (going && contentLength >= 0)
        going = receiver.checkContentLength(contentLength);
    for (const QByteArray &chunk : chunks) {
        if (going)
            going = receiver.take(chunk);
    }
    // finish is called in every case, with the transfer's result. It returns whether the file was
    // kept under its name.
    const bool kept = receiver.finish(transferOk);

    QCOMPARE(receiver.failure(), failure);
    QCOMPARE(kept, failure == Failure::None);
    // Bytes taken never pass the announced size, or 0 when that is not positive, so a long body is
    // cut off, not stored.
    QVERIFY(receiver.received() <= qMax<qint64>(announced, 0));
    QDir dir(folder.path());
    // Hidden files are listed too, so a partial file under another name would fail the check. On
    // failure the earlier fw.osdf is gone as well, and old.osdf always stays.
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden),
             kept ? QStringList({"fw.osdf", "old.osdf"}) : QStringList{"old.osdf"});
    // receivedDigest is checked only when a digest was announced and the bytes reached the digest
    // comparison: kept, or refused for DigestMismatch.
    if (!sha256.isEmpty() && (kept || failure == Failure::DigestMismatch))
        QCOMPARE(receiver.receivedDigest(), QCryptographicHash::hash(chunks.join(), QCryptographicHash::Sha256));
    if (kept) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The kept file holds exactly the downloaded bytes; the earlier 7 bytes are replaced, not
        // appended to.
        QCOMPARE(file.readAll(), chunks.join());
    }
}

void TestUpdateConfig::firmwareReceiver_writeRefused_nothingKept_data()
{
    // "target" names what sits at the download's path.
    QTest::addColumn<QString>("target");     ///< what has the file's name: "earlier file" or "fifo"
    QTest::addColumn<int>("fileSizeLimit");  ///< bytes the process may write to a file; 0: no limit
    // The expected failure is carried as an int and compared after a cast.
    QTest::addColumn<int>("failure");        ///< FirmwareReceiver::Failure
    // All 10,000 bytes fit a write buffer: a disk that is full shows only when they go out at the end.
    QTest::newRow("nearly full disk") << "earlier file" << 4096 << int(FirmwareReceiver::Failure::CannotWrite);
    // No file size limit here: the FIFO alone must make open fail.
    QTest::newRow("a FIFO of that name") << "fifo" << 0 << int(FirmwareReceiver::Failure::NotRegular);
}

void TestUpdateConfig::firmwareReceiver_writeRefused_nothingKept()
{
    QFETCH(QString, target);
    QFETCH(int, fileSizeLimit);
    QFETCH(int, failure);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("fw.osdf"));
    if (target == QLatin1String("fifo")) {
        // A FIFO with owner-only permissions takes the firmware's name before the receiver opens
        // it.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    }
    const QByteArrayList chunks{QByteArray(5000, 'a'), QByteArray(5000, 'b')};

    bool kept = false;
    // Announced 10,000 bytes, exactly the two chunks below. No digest is passed.
    FirmwareReceiver receiver(path, 10000);
    {
        // The limit holds only inside this block and is lifted when fullDisk is destroyed. The
        // listing and checks after it are therefore not limited. NoLimit keeps the FIFO row
        // unrestricted.
        FileSizeLimit fullDisk(fileSizeLimit > 0 ? fileSizeLimit : FileSizeLimit::NoLimit);
        QVERIFY(fullDisk.isSet());
        bool going = receiver.open();
        for (const QByteArray &chunk : chunks)
            going = going && receiver.take(chunk);
        // finish runs only when every step went through. In the FIFO row open already fails, so
        // the receiver's failure comes from open alone.
        kept = going && receiver.finish(true);
    }

    QVERIFY(!kept);
    QCOMPARE(int(receiver.failure()), failure);
    // Nothing of that name is taken for firmware; a FIFO stays what it was.
    const QStringList left =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A refused write leaves nothing at all, not even the earlier file. The FIFO stays, neither
    // removed nor replaced.
    QCOMPARE(left, target == QLatin1String("fifo") ? QStringList{"fw.osdf"} : QStringList());
    if (target == QLatin1String("fifo")) {
        struct stat status = {};
        // lstat inspects the entry itself without following a link. S_ISFIFO confirms it was not
        // replaced by a regular file.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
}

void TestUpdateConfig::packagesVersion_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("version");  // "-" when none

    // Every Package directly under a Packages root is read and the last Version found wins. Other
    // and Name elements are skipped.
    QTest::newRow("last version wins")
        << QByteArray("<Packages><Package><Version>1.0</Version></Package><Other/>"
                      "<Package><Name>x</Name><Version>2.1</Version></Package></Packages>")
        << "2.1";
    // The root must be Packages: a Package root gives no version even though it contains one.
    QTest::newRow("singular root is ignored")
        << QByteArray("<Package><Package><Version>1.0</Version></Package></Package>") << "-";
    // A document that does not close gives no version, even though a complete Version was read
    // before the error.
    QTest::newRow("broken") << QByteArray("<Packages><Package><Version>1.0</Version>") << "-";
    QTest::newRow("no version") << QByteArray("<Packages><Package/></Packages>") << "-";
}

void TestUpdateConfig::packagesVersion()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, version);
    // packagesVersion returns an optional string, compared through the "-" marker.
    QCOMPARE(UpdateConfigReader::packagesVersion(xml).value_or(QStringLiteral("-")), version);
}

void TestUpdateConfig::serverAddress_followsEnvironment()
{
    // QOR_UPDATE_URL replaces the server's base for the whole process until it is unset below.
    qputenv("QOR_UPDATE_URL", "http://127.0.0.1:8765");
    // The description's fixed path is appended to the base from the environment.
    QCOMPARE(UpdateServer::configUrl().toString(),
             QStringLiteral("http://127.0.0.1:8765/VORLANE/QOR_OSD/FirmwareUpdate/QOR_OSD_updateConfig.xml"));
    // path() gives the decoded path, so the subfolder and the space in the file name come back as
    // written.
    QCOMPARE(UpdateServer::firmwareUrl(QStringLiteral("sub/fw 1.osdf")).path(),
             QStringLiteral("/VORLANE/QOR_OSD/FirmwareUpdate/sub/fw 1.osdf"));
    // Without the variable the base falls back to a built-in address, which must be valid and use
    // http.
    qunsetenv("QOR_UPDATE_URL");
    QVERIFY(UpdateServer::baseUrl().isValid());
    QVERIFY(UpdateServer::baseUrl().scheme() == QLatin1String("http"));
}

// Runs the tests with a QCoreApplication and no widgets.
QTEST_GUILESS_MAIN(TestUpdateConfig)
#include "tst_updateconfig.moc"
