// The character font upload from the basic settings page, offscreen, against
// the simulated module over a pseudo-terminal: whole fonts, rejected and
// unanswered characters, bad font files, and uploads cut short by a
// disconnect, a parameter write, the page going or the program quitting.
#include "basicsettingpagerig.h"
#include "fontdialog.h"
#include "frame.h"
#include "mcmfontreader.h"
#include "namedchild.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

Q_DECLARE_METATYPE(ModuleFaults)

namespace {

constexpr int Patience = 10000;  ///< ms; an upper bound for "it happened", never a speed goal

const QString uploadedOk = QStringLiteral("All characters uploaded OK!");
const QString uploadError = QStringLiteral("Characters uploaded error!");
const QString uploadTimeout = QStringLiteral("Character upload timeout!");

// The progress number after `acknowledged` characters of the 256.
int progressAfter(int acknowledged)
{
    return qMin(acknowledged, 255) * 100 / 255;
}

bool isProgress(const QString &notice)
{
    return notice.endsWith(QLatin1String("% chars uploaded!"));
}

} // namespace

class TestFontUpload : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fontUpload_data();
    void fontUpload();
    void fontFile_data();
    void fontFile();
    void fontUploadDisconnected_doesNothing();
    void disconnectMidUpload_endsWithoutNotice();
    void parameterWriteMidUpload_endsInTimeout();
    void pageDestroyedMidUpload_endsCleanly();
    void pageDestroyedByEndingNotice_endsCleanly();
    void applicationQuitMidUpload_endsCleanly();  // last: the quit stays in force

private:
    void connectLink();
    // The page's progress bar and line, and the Fonts dialog's, which is opened.
    QList<QProgressBar *> progressBars();
    QList<QLabel *> progressLines();
    // Both show `acknowledged` characters taken and the line `text`, red when `failed`.
    void verifyProgressShown(int acknowledged, const QString &text, bool failed);
    QList<int> progressNumbers() const;
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(page, name);
    }

    std::unique_ptr<BasicSettingPageRig> rig;
    ModuleResponder *module = nullptr;
    VUZIVEVovadu *link = nullptr;
    QPointer<BasicSettingPage> page;
};

void TestFontUpload::init()
{
    rig = std::make_unique<BasicSettingPageRig>();
    QVERIFY2(rig->start(), qPrintable(rig->errorString()));
    module = &rig->module();
    link = &rig->link();
    page = rig->page();
}

void TestFontUpload::cleanup()
{
    rig.reset();  // the page first, then the link, the module and the port folder
}

void TestFontUpload::connectLink()
{
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
}

QList<QProgressBar *> TestFontUpload::progressBars()
{
    return {child<QProgressBar>("progressBarFontUpload"),
            namedChild<QProgressBar>(page->showFontDialog(), "progressBarFontUpload")};
}

QList<QLabel *> TestFontUpload::progressLines()
{
    return {child<QLabel>("labelFontUpload"), namedChild<QLabel>(page->showFontDialog(), "labelFontUpload")};
}

void TestFontUpload::verifyProgressShown(int acknowledged, const QString &text, bool failed)
{
    for (QProgressBar *bar : progressBars()) {
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), acknowledged);
    }
    for (QLabel *line : progressLines()) {
        QCOMPARE(line->text(), text);
        QCOMPARE(line->palette().color(QPalette::WindowText).red() > 150
                     && line->palette().color(QPalette::WindowText).green() < 60,
                 failed);
    }
}

QList<int> TestFontUpload::progressNumbers() const
{
    QList<int> numbers;
    for (const QString &notice : rig->notices())
        if (isProgress(notice))
            numbers.append(notice.section(QLatin1Char('%'), 0, 0).toInt());
    return numbers;
}

void TestFontUpload::fontUpload_data()
{
    QTest::addColumn<ModuleFaults>("faults");
    QTest::addColumn<int>("acknowledged");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("shownEnd");  ///< the line under the progress bars

    QTest::newRow("wholeFont") << ModuleFaults() << 256 << uploadedOk << "Font uploaded: all 256 characters.";
    ModuleFaults reject;
    reject.rejectCharIndex = 0;
    const QString refused = QStringLiteral("Upload failed: the module refused character %1. Upload the font again.");
    QTest::newRow("firstRejected") << reject << 0 << uploadError << refused.arg("0 (0x00)");
    reject.rejectCharIndex = 100;
    QTest::newRow("middleRejected") << reject << 100 << uploadError << refused.arg("100 (0x64)");
    reject.rejectCharIndex = 255;
    QTest::newRow("lastRejected") << reject << 255 << uploadError << refused.arg("255 (0xFF)");
    ModuleFaults silent;
    silent.neverAckChars = true;
    QTest::newRow("silentModule")
        << silent << 0 << uploadTimeout
        << "Upload failed: no answer for character 0 (0x00). Check the connection, then upload the font again.";
}

void TestFontUpload::fontUpload()
{
    QFETCH(ModuleFaults, faults);
    QFETCH(int, acknowledged);
    QFETCH(QString, ending);
    QFETCH(QString, shownEnd);

    connectLink();
    module->setFaults(faults);
    auto *button = child<QPushButton>("pushButtonWriteFont");
    // The Fonts dialog is open: the page and the dialog both follow the upload.
    page->showFontDialog();
    int progressChecks = 0;
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (!isProgress(notice) || ++progressChecks % 50 != 1)
            return;
        verifyProgressShown(progressChecks, QStringLiteral("Uploading the font: %1 of 256 characters").arg(progressChecks),
                            false);
    });
    QElapsedTimer clock;
    qint64 endedAfter = -1;
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (!isProgress(notice))
            endedAfter = clock.elapsed();
    });
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (isProgress(notice))
            QVERIFY(!button->isEnabled());
    });

    clock.start();
    button->click();  // returns when the upload has ended

    QCOMPARE(rig->notices().last(), ending);
    QCOMPARE(rig->notices().count(ending), 1);
    QVERIFY(button->isEnabled());
    QCOMPARE(progressChecks, acknowledged);
    verifyProgressShown(acknowledged, shownEnd, ending != uploadedOk);
    QList<int> expected;
    for (int i = 1; i <= acknowledged; ++i)
        expected.append(progressAfter(i));
    QCOMPARE(progressNumbers(), expected);
    if (acknowledged == 256) {
        QCOMPARE(expected.mid(0, 3), QList<int>({0, 0, 1}));
        QCOMPARE(expected.last(), 100);
    }

    // Exactly the acknowledged characters reached the module, as the shipped font holds them.
    QCOMPARE(module->charactersStored(), acknowledged);
    QFile file(QStringLiteral(":/Chars/qor_osd.mcm"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    McmFontReader reader(&file);
    QVERIFY(reader.readHead());
    McmFontReader::Character character;
    for (int index = 0; index < acknowledged; ++index) {
        QVERIFY(reader.nextCharacter(character));
        QCOMPARE(module->character(index),
                 QByteArray(reinterpret_cast<const char *>(character.data()), Frame::CharPayloadSize));
    }
    if (ending == uploadTimeout)
        QVERIFY2(endedAfter >= 1000, qPrintable(QString::number(endedAfter)));  // 51 ticks of 20 ms
}

void TestFontUpload::fontFile_data()
{
    QTest::addColumn<QByteArray>("text");  ///< empty: no such file
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("shownEnd");

    const auto lines = [](const QByteArray &head, int count) {
        QByteArray text = head + "\r\n";
        for (int i = 0; i < count; ++i)
            text += (i % 2 ? "10000001\r\n" : "01010101\r\n");
        return text;
    };
    const QString badHead = QStringLiteral("Font not uploaded: the font file does not begin with MAX7456.");
    QTest::newRow("missingFile") << QByteArray() << "File open failed!" << 0
                                 << "Font not uploaded: the font file cannot be opened.";
    QTest::newRow("headLowerCase") << lines("max7456", 128) << "File head error!" << 0 << badHead;
    QTest::newRow("headTrailingBlank") << lines("MAX7456 ", 128) << "File head error!" << 0 << badHead;
    QTest::newRow("partialCharacterDropped") << lines("MAX7456", 64 * 2 + 10) << uploadedOk << 2
                                             << "Font uploaded: all 2 characters.";
}

void TestFontUpload::fontFile()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, ending);
    QFETCH(int, sent);
    QFETCH(QString, shownEnd);

    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString path = files.filePath(QStringLiteral("font.mcm"));
    if (!text.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    page->setFontFile(path);
    connectLink();
    auto *button = child<QPushButton>("pushButtonWriteFont");
    button->click();

    QCOMPARE(rig->notices().last(), ending);
    QCOMPARE(progressNumbers().size(), sent);
    QCOMPARE(module->charactersStored(), sent);
    QVERIFY(button->isEnabled());
    if (sent > 0)
        QCOMPARE(module->character(1).left(2), QByteArray("\x55\x81"));
    verifyProgressShown(sent, shownEnd, ending != uploadedOk);
}

void TestFontUpload::fontUploadDisconnected_doesNothing()
{
    auto *button = child<QPushButton>("pushButtonWriteFont");
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Connect to the module first"));
    button->click();
    QVERIFY(rig->notices().isEmpty());
    QCOMPARE(module->commandCount(Frame::CmdWriteChar), 0);
}

void TestFontUpload::disconnectMidUpload_endsWithoutNotice()
{
    connectLink();
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (notice == QLatin1String("3% chars uploaded!") && link->isConnected())
            link->disconnectCom();
    });
    auto *button = child<QPushButton>("pushButtonWriteFont");
    button->click();

    QVERIFY(!button->isEnabled());  // until the module is connected again
    QVERIFY(!rig->notices().isEmpty());
    for (const QString &notice : rig->notices())
        QVERIFY2(isProgress(notice), qPrintable(notice));
    QVERIFY(module->charactersStored() < 256);
    // The status bar stays silent; where the upload is followed, it says why it stopped.
    const int taken = progressNumbers().size();
    verifyProgressShown(taken,
                        QStringLiteral("Upload stopped: the module was disconnected at character %1 (0x%2). Connect, "
                                       "then upload the font again.")
                            .arg(taken)
                            .arg(QString::number(taken, 16).toUpper().rightJustified(2, QLatin1Char('0'))),
                        true);
    connectLink();
    QVERIFY(button->isEnabled());
}

void TestFontUpload::parameterWriteMidUpload_endsInTimeout()
{
    connectLink();
    auto *distance = child<QSpinBox>("spinBoxDistance");
    bool pressed = false;
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (notice != QLatin1String("1% chars uploaded!") || pressed)
            return;
        pressed = true;
        // The poll loop may build one frame for the next character before Return
        // takes its place; left unanswered, such a frame cannot carry the upload on.
        ModuleFaults faults;
        faults.neverAckChars = true;
        module->setFaults(faults);
        // Once the next character has been requested: Return replaces it in the link.
        QTimer::singleShot(0, distance, [distance] { QTest::keyClick(distance, Qt::Key_Return); });
    });
    // Every character frame that went out before the write has reached the
    // module by the time the write is acknowledged: frames keep their order.
    int charFramesAtAck = -1;
    connect(link, &VUZIVEVovadu::parametersUploadedOk, this, [&] {
        if (charFramesAtAck < 0)
            charFramesAtAck = module->commandCount(Frame::CmdWriteChar);
    });
    child<QPushButton>("pushButtonWriteFont")->click();

    QVERIFY(pressed);
    QCOMPARE(rig->notices().last(), uploadTimeout);
    QCOMPARE(rig->notices().count(uploadTimeout), 1);
    QVERIFY(module->commandCount(Frame::CmdWriteParams) >= 1);
    // The character was replaced, not merely unanswered: none was sent after the write.
    QVERIFY(charFramesAtAck >= 0);
    QCOMPARE(module->commandCount(Frame::CmdWriteChar), charFramesAtAck);
    QVERIFY(child<QPushButton>("pushButtonWriteFont")->isEnabled());
}

void TestFontUpload::pageDestroyedMidUpload_endsCleanly()
{
    connectLink();
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (notice == QLatin1String("1% chars uploaded!"))
            QTimer::singleShot(0, this, [this] { delete page.data(); });
    });
    child<QPushButton>("pushButtonWriteFont")->click();

    QVERIFY(page.isNull());
    const int stored = module->charactersStored();
    QVERIFY(stored < 256);
    // The link is left sending the last character or idle: nothing more is uploaded.
    QTest::qWait(200);
    QVERIFY(module->charactersStored() <= stored + 1);
}

void TestFontUpload::pageDestroyedByEndingNotice_endsCleanly()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    page->setFontFile(files.filePath(QStringLiteral("missing.mcm")));
    connectLink();
    QPointer<QPushButton> button = child<QPushButton>("pushButtonWriteFont");
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [this] { delete page.data(); });
    button->click();

    QVERIFY(page.isNull());
    QVERIFY(button.isNull());
}

void TestFontUpload::applicationQuitMidUpload_endsCleanly()
{
    connectLink();
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (notice == QLatin1String("1% chars uploaded!"))
            QCoreApplication::exit(0);  // what the title bar's close button leads to
    });
    auto *button = child<QPushButton>("pushButtonWriteFont");
    button->click();

    QVERIFY(button->isEnabled());
    QVERIFY(isProgress(rig->notices().last()));
    QVERIFY(module->charactersStored() < 256);
}

QTEST_MAIN(TestFontUpload)
#include "tst_fontupload.moc"
