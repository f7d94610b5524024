// Choosing a font on the settings page: the "Fonts..." dialog, fonts opened
// from MCM files and imported from PNG sheets, refused files, the choice
// restored from an earlier run with its fallback, the preview drawn from the
// chosen font, and uploads of a chosen font to the simulated module.
#include "basicsettingpagerig.h"
#include "filesizelimit.h"
#include "fontcatalog.h"
#include "fontdialog.h"
#include "fontgridwidget.h"
#include "fontpreview.h"
#include "fontsheet.h"
#include "frame.h"
#include "mcmfontfile.h"
#include "patternfont.h"
#include "namedchild.h"
#include "showntext.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr int Patience = 10000;  ///< ms; an upper bound for "it happened", never a speed goal

const QString uploadedOk = QStringLiteral("All characters uploaded OK!");

// Copies the first Frame::CharPayloadSize bytes of character `index` from `font`, the same form as
// `module.character(index)`, so the two can be compared byte for byte.
QByteArray pixelBytes(const OsdFont &font, int index)
{
    return QByteArray(reinterpret_cast<const char *>(font.character(index).data()), Frame::CharPayloadSize);
}

} // namespace

// Each test runs on a fresh rig: init() builds a temporary folder and a started
// BasicSettingPageRig, and cleanup() destroys both, so no choice, file or notice carries over from
// one test to the next.
class TestFontChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chosenFont_uploadsExactlyItsBytes_data();
    void chosenFont_uploadsExactlyItsBytes();
    void refusedFile_isReportedAndNotListed_data();
    void refusedFile_isReportedAndNotListed();
    void restoredChoice_fallsBackToBundledWithNotice_data();
    void restoredChoice_fallsBackToBundledWithNotice();
    void restoredChoice_ofReadableFileIsChosen();
    void dialog_showsChosenFontAndNamesHoveredCharacter();
    void preview_isDrawnFromChosenFont();
    void dialog_writesChosenFontAsPictureAndMcm();
    void dialog_asksBeforeReplacingSuffixedName_data();
    void dialog_asksBeforeReplacingSuffixedName();
    void dialog_writeRefused_reportedTargetKept_data();
    void dialog_writeRefused_reportedTargetKept();
    void dialog_markupFileNameShownAsText_data();
    void dialog_markupFileNameShownAsText();

private:
    // Writes `bytes` to `name` in the temporary folder and returns its full path. Any failure
    // stops the whole run.
    QString writeFile(const QString &name, const QByteArray &bytes);
    template <typename T>
    T *child(QObject *parent, const char *name) const
    {
        // Looks a child up by object name with namedChild.
        return namedChild<T>(parent, name);
    }

    // Owns the page, the link and the simulated module behind them. `page` is only a view into it.
    std::unique_ptr<BasicSettingPageRig> rig;
    // A QPointer, so it reads as null once the page object is deleted.
    QPointer<BasicSettingPage> page;
    // Holds the font files a test writes. Created in init() before the rig, and removed in
    // cleanup() after it.
    std::unique_ptr<QTemporaryDir> files;
};

void TestFontChoice::init()
{
    files = std::make_unique<QTemporaryDir>();
    QVERIFY(files->isValid());
    rig = std::make_unique<BasicSettingPageRig>();
    // A rig that fails to start fails this test and reports the rig's own error text.
    QVERIFY2(rig->start(), qPrintable(rig->errorString()));
    page = rig->page();
}

void TestFontChoice::cleanup()
{
    // The rig, and with it the page, goes first. Only then is the folder holding the test's font
    // files removed.
    rig.reset();
    files.reset();
}

QString TestFontChoice::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = files->filePath(name);
    QFile file(path);
    // qFatal ends the whole run. QVERIFY cannot be used here because it returns from a void
    // function, and writeFile returns a QString.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestFontChoice::chosenFont_uploadsExactlyItsBytes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fromDialog");  ///< the dialog's "Upload", else "Font Update"
    // Three ways to choose a font. "bundled" picks catalogue row 1 and uploads with "Font Update".
    // "mcm" opens patternFont(99) written as an MCM file and uploads from the dialog. "png"
    // imports the same font from a sheet picture.
    QTest::newRow("bundledLargeBold") << "bundled" << false;
    QTest::newRow("openedMcmFile") << "mcm" << true;
    QTest::newRow("importedPngSheet") << "png" << false;
}

void TestFontChoice::chosenFont_uploadsExactlyItsBytes()
{
    QFETCH(QString, how);
    QFETCH(bool, fromDialog);

    FontDialog *dialog = page->showFontDialog();
    // `expected` starts as patternFont(99), which the mcm and png rows write to disk. The bundled
    // row replaces it with catalogue entry 1.
    OsdFont expected = patternFont(99);
    if (how == QLatin1String("bundled")) {
        child<QListWidget>(dialog, "listWidgetFonts")->setCurrentRow(1);
        expected = page->fontCatalog().at(1).font;
    } else if (how == QLatin1String("mcm")) {
        QVERIFY(dialog->openFont(writeFile(QStringLiteral("mine.mcm"), McmFontFile::format(expected))));
    } else {
        const QString png = files->filePath(QStringLiteral("mine.png"));
        FontFileError error;
        // The sheet is written with FontSheet::write first, then opened through the dialog like
        // any other picture.
        QVERIFY(FontSheet::write(png, expected, 2, &error));
        QVERIFY(dialog->openFont(png));
    }
    // Entry 0 is the default, so a non-zero index shows that the choice moved to the selected or
    // newly added font.
    QVERIFY(page->chosenFont() != 0);
    QVERIFY(page->fontCatalog().at(page->chosenFont()).font == expected);

    // The link is connected only after the choice, so choosing a font needs no module.
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    auto *upload = child<QPushButton>(dialog, "pushButtonUpload");
    bool uploadButtonsOff = true;
    // For each "% chars uploaded!" notice, records whether both upload buttons were disabled. One
    // enabled button at any notice makes `uploadButtonsOff` false for good.
    connect(page, &BasicSettingPage::noticeStatusChanged, this, [&](const QString &notice) {
        if (notice.endsWith(QLatin1String("% chars uploaded!")))
            uploadButtonsOff = uploadButtonsOff && !upload->isEnabled()
                && !child<QPushButton>(page, "pushButtonWriteFont")->isEnabled();
    });
    if (fromDialog)
        upload->click();  // returns when the upload has ended
    else
        child<QPushButton>(page, "pushButtonWriteFont")->click();

    // After the upload the dialog's button is enabled again. The module holds all CharacterCount
    // characters, each equal to the chosen font's bytes.
    QCOMPARE(rig->notices().last(), uploadedOk);
    QVERIFY(uploadButtonsOff);
    QVERIFY(upload->isEnabled());
    ModuleResponder &module = rig->module();
    QCOMPARE(module.charactersStored(), OsdFont::CharacterCount);
    for (int index = 0; index < OsdFont::CharacterCount; ++index)
        QCOMPARE(module.character(index), pixelBytes(expected, index));
}

void TestFontChoice::refusedFile_isReportedAndNotListed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("mcmBadLine") << "bad.mcm" << QByteArray("MAX7456\r\n01010101\r\n0101010\r\n")
                                << "bad.mcm, line 3: the line is not eight binary digits";
    QTest::newRow("mcmTooFewLines") << "short.mcm" << McmFontFile::format(OsdFont()).left(9 + 640)
                                    << "short.mcm, line 66: the file ends here";
    // Empty bytes mark the picture row. The test then draws a white 200 x 300 picture instead of
    // writing bytes.
    QTest::newRow("pngWrongSize") << "odd.png" << QByteArray() << "odd.png: the picture is 200 x 300 pixels";
}

void TestFontChoice::refusedFile_isReportedAndNotListed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    QString path;
    if (bytes.isEmpty()) {
        path = files->filePath(name);
        QImage odd(200, 300, QImage::Format_RGB32);
        odd.fill(Qt::white);
        // QImage::save takes the PNG format from the ".png" suffix of the path.
        QVERIFY(odd.save(path));
    } else {
        path = writeFile(name, bytes);
    }
    FontDialog *dialog = page->showFontDialog();
    // A refused file must not emit fontChoiceChanged. The spy counts any emission.
    QSignalSpy choices(page.data(), &BasicSettingPage::fontChoiceChanged);
    QVERIFY(choices.isValid());
    QVERIFY(!dialog->openFont(path));

    // The refusal is shown as a QMessageBox child of the dialog. Only the start of its text is
    // matched, so anything after the fixed message is not checked.
    QMessageBox *box = dialog->findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY2(box->text().startsWith(message), qPrintable(box->text()));
    // Nothing is added after a refusal: the catalogue and the dialog's list keep only the two
    // bundled fonts, and entry 0 stays chosen.
    QCOMPARE(page->fontCatalog().count(), 2);
    QCOMPARE(page->chosenFont(), 0);
    QCOMPARE(choices.count(), 0);
    QCOMPARE(child<QListWidget>(dialog, "listWidgetFonts")->count(), 2);
}

void TestFontChoice::restoredChoice_fallsBackToBundledWithNotice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");  ///< empty: the file is missing
    QTest::addColumn<QString>("reason");
    QTest::newRow("missingFile") << "gone.mcm" << QByteArray() << "gone.mcm: not a regular file";
    QTest::newRow("refusedFile") << "bad.mcm" << QByteArray("MAX7456\r\n01010101\r\nxx\r\n") << "bad.mcm, line 3";
    QTest::newRow("garbagePicture") << "noise.png" << QByteArray(5000, '\x89') << "noise.png: not a PNG picture";
}

void TestFontChoice::restoredChoice_fallsBackToBundledWithNotice()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    // Empty bytes leave the path unwritten, so the file is missing.
    const QString path = bytes.isEmpty() ? files->filePath(name) : writeFile(name, bytes);
    // A restored path that cannot be read leaves entry 0 chosen, with the source reported as
    // FontCatalog::DefaultSource.
    page->restoreFontChoice(path);
    QCOMPARE(page->chosenFont(), 0);
    QCOMPARE(page->chosenFontSource(), FontCatalog::DefaultSource);
    // The notice is awaited with QTRY, so it may be posted after restoreFontChoice returns.
    // Exactly one notice must arrive, and it must name the file and the reason.
    QTRY_COMPARE_WITH_TIMEOUT(rig->notices().size(), 1, Patience);
    QVERIFY2(rig->notices().first().contains(reason), qPrintable(rig->notices().first()));

    // Only the refused-file row goes on to check the upload after the fallback. The other rows end
    // here.
    if (QTest::currentDataTag() != QLatin1String("refusedFile"))
        return;
    // "Font Update" then sends the bundled font, as it does without a choice.
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    child<QPushButton>(page, "pushButtonWriteFont")->click();
    QCOMPARE(rig->notices().last(), uploadedOk);
    const OsdFont &bundled = page->fontCatalog().at(0).font;
    QCOMPARE(rig->module().charactersStored(), OsdFont::CharacterCount);
    for (int index = 0; index < OsdFont::CharacterCount; ++index)
        QCOMPARE(rig->module().character(index), pixelBytes(bundled, index));
}

void TestFontChoice::restoredChoice_ofReadableFileIsChosen()
{
    // patternFont(99) gives a font that can be told apart from both bundled fonts.
    const QString path = writeFile(QStringLiteral("mine.mcm"), McmFontFile::format(patternFont(99)));
    QSignalSpy choices(page.data(), &BasicSettingPage::fontChoiceChanged);
    QVERIFY(choices.isValid());
    page->restoreFontChoice(path);
    QCOMPARE(page->chosenFontSource(), path);
    // The restored font is compared with samePixels rather than ==.
    QVERIFY(page->fontCatalog().at(page->chosenFont()).font.samePixels(patternFont(99)));
    // Restoring the bundled bold font's resource path selects its existing entry 1 instead of
    // adding another. The catalogue stays at three: the two bundled fonts and the file restored
    // above.
    page->restoreFontChoice(QStringLiteral(":/Chars/qor_osd_large_bold.mcm"));
    QCOMPARE(page->chosenFont(), 1);
    QCOMPARE(page->fontCatalog().count(), 3);  // nothing listed twice
    // Gives any queued notice time to arrive before checking that none was given.
    QTest::qWait(50);
    QVERIFY(rig->notices().isEmpty());
    QCOMPARE(choices.count(), 0);  // restoring is not a new choice
}

void TestFontChoice::dialog_showsChosenFontAndNamesHoveredCharacter()
{
    // Opened through the page's "Fonts..." button, the dialog is found as a child of the page.
    child<QPushButton>(page, "pushButtonFonts")->click();
    FontDialog *dialog = page->findChild<FontDialog *>();
    QVERIFY(dialog);
    // The dialog is waited on until shown, so grab() draws what is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto *list = child<QListWidget>(dialog, "listWidgetFonts");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentRow(), 0);

    auto *grid = child<FontGridWidget>(dialog, "fontGrid");
    // This snapshot is kept to show, after the list's choice changes, that the grid was redrawn.
    const QImage shown = grid->grab().toImage();
    // Character 'A' of the bundled font, each chip pixel zoom x zoom screen pixels.
    const OsdFont &bundled = page->fontCatalog().at(0).font;
    // 'A' is character 65. Its cell spans Width x Height chip pixels, each drawn as a zoom x zoom
    // block.
    const QRect cell = grid->characterRect('A');
    QCOMPARE(cell.size(), QSize(OsdFont::Width * grid->zoom(), OsdFont::Height * grid->zoom()));
    for (int y = 0; y < OsdFont::Height; ++y) {
        for (int x = 0; x < OsdFont::Width; ++x) {
            // Samples the top-left screen pixel of each chip pixel's block.
            const QRgb colour = shown.pixel(cell.left() + x * grid->zoom(), cell.top() + y * grid->zoom());
            const OsdFont::Pixel pixel = bundled.pixel('A', x, y);
            // Black and white chip pixels must match exactly. Any other value must show as a grey
            // with qGray between 100 and 160.
            if (pixel == OsdFont::Black)
                QCOMPARE(colour, qRgb(0, 0, 0));
            else if (pixel == OsdFont::White)
                QCOMPARE(colour, qRgb(255, 255, 255));
            else
                QVERIFY(qGray(colour) > 100 && qGray(colour) < 160);
        }
    }

    // Sends a synthetic mouse move with no button pressed straight to the grid, with no real
    // cursor involved.
    const auto hover = [grid](const QPoint &at) {
        QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &move);
    };
    auto *hovered = child<QLabel>(dialog, "labelCharacter");
    // The label names the hovered character in decimal and hex. A point at the bottom-right corner
    // of cell 255 still counts as inside it.
    hover(grid->characterRect(65).center());
    QCOMPARE(hovered->text(), QStringLiteral("Character 65 (0x41)"));
    hover(grid->characterRect(255).bottomRight());
    QCOMPARE(hovered->text(), QStringLiteral("Character 255 (0xFF)"));
    hover(grid->characterRect(16).topLeft() - QPoint(1, 1));  // the grid line between characters
    QCOMPARE(hovered->text(), QString());

    QSignalSpy choices(page.data(), &BasicSettingPage::fontChoiceChanged);
    QVERIFY(choices.isValid());
    list->setCurrentRow(1);
    // Selecting row 1 emits exactly one fontChoiceChanged, carrying the resource path of the large
    // bold font.
    QCOMPARE(choices.count(), 1);
    QCOMPARE(choices.first().first().toString(), QStringLiteral(":/Chars/qor_osd_large_bold.mcm"));
    QVERIFY(grid->grab().toImage() != shown);
}

void TestFontChoice::preview_isDrawnFromChosenFont()
{
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));  // screen type 1, no indents
    QVERIFY(child<QRadioButton>(page, "radioButtonType1")->isChecked());
    auto *picture = child<QLabel>(page, "labelPicture");
    // With the default font chosen, the preview equals the shipped picture for screen type 1. Both
    // images are converted to RGB32 so that differing formats alone cannot make them unequal.
    const QImage shipped = QImage(QStringLiteral("://images/s1_no.png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32) == shipped);

    page->chooseFont(1);
    // The expected preview is rendered from catalogue entry 1 with FontPreview::render.
    const QImage bold = FontPreview::render(page->fontCatalog().at(1).font, FontPreview::Screen::Attitude, false, false);
    QVERIFY(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32) == bold.convertToFormat(QImage::Format_RGB32));
    // Shows the comparison above means something: the bold rendering is not the shipped picture.
    QVERIFY(bold.convertToFormat(QImage::Format_RGB32) != shipped);

    // Choosing entry 0 again brings back the shipped picture.
    page->chooseFont(0);
    QVERIFY(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32) == shipped);
}

void TestFontChoice::dialog_writesChosenFontAsPictureAndMcm()
{
    FontDialog *dialog = page->showFontDialog();
    child<QListWidget>(dialog, "listWidgetFonts")->setCurrentRow(1);
    const QString png = files->filePath(QStringLiteral("bold.png"));
    const QString mcm = files->filePath(QStringLiteral("bold.mcm"));
    QVERIFY(dialog->exportPicture(png));
    QVERIFY(dialog->saveMcm(mcm));

    QFile bundled(QStringLiteral(":/Chars/qor_osd_large_bold.mcm"));
    QVERIFY(bundled.open(QIODevice::ReadOnly));
    QFile saved(mcm);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved MCM is byte-identical to the bundled resource it came from.
    QCOMPARE(saved.readAll(), bundled.readAll());
    QCOMPARE(QImage(png).size(), QSize(FontSheet::Width, FontSheet::Height));
    // Reopening the exported picture adds an entry sourced from that file, with the same font as
    // catalogue entry 1. The picture therefore loses nothing of the font.
    QVERIFY(dialog->openFont(png));
    QCOMPARE(page->chosenFontSource(), png);
    QVERIFY(page->fontCatalog().at(page->chosenFont()).font == page->fontCatalog().at(1).font);

    // The folder does not exist. The refusal names only the file, not its path.
    QVERIFY(!dialog->saveMcm(files->filePath(QStringLiteral("no/such/folder/x.mcm"))));
    QMessageBox *box = dialog->findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY2(box->text().startsWith(QLatin1String("x.mcm: cannot be written")), qPrintable(box->text()));
}

void TestFontChoice::dialog_asksBeforeReplacingSuffixedName_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");  ///< the button clicked in the question; NoButton: none expected
    QTest::newRow("mcmExistingKeptOnNo") << ".mcm" << true << int(QMessageBox::No);
    QTest::newRow("mcmExistingReplacedOnYes") << ".mcm" << true << int(QMessageBox::Yes);
    QTest::newRow("mcmNewWrittenWithoutQuestion") << ".mcm" << false << int(QMessageBox::NoButton);
    QTest::newRow("pictureExistingKeptOnNo") << ".png" << true << int(QMessageBox::No);
    QTest::newRow("pictureExistingReplacedOnYes") << ".png" << true << int(QMessageBox::Yes);
}

void TestFontChoice::dialog_asksBeforeReplacingSuffixedName()
{
    QFETCH(QString, suffix);
    QFETCH(bool, exists);
    QFETCH(int, answer);
    FontDialog *dialog = page->showFontDialog();
    // The name is typed without a suffix. The dialog adds ".mcm" or ".png" before checking whether
    // the file exists.
    const QString typed = files->filePath(QStringLiteral("myfont"));  // as typed in the save dialog
    const QString path = typed + suffix;
    const QByteArray old("keep me");
    if (exists)
        writeFile(QStringLiteral("myfont") + suffix, old);

    if (suffix == QLatin1String(".mcm"))
        dialog->saveMcmAs(typed);
    else
        dialog->exportPictureAs(typed);

    QMessageBox *box = dialog->findChild<QMessageBox *>();
    // A question appears exactly when the file already exists, which is every row whose answer is
    // not NoButton.
    QCOMPARE(box != nullptr, answer != QMessageBox::NoButton);
    if (box) {
        QVERIFY2(box->text().startsWith(QStringLiteral("myfont") + suffix), qPrintable(box->text()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);  // nothing written while the question is open
        file.close();
        // Clicking an answer lets the write go on or stops it.
        box->button(QMessageBox::StandardButton(answer))->click();
    }
    // No file is ever created under the unsuffixed typed name.
    QVERIFY(!QFileInfo::exists(typed));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old bytes survive only a No. A Yes or a new file gets the font written.
    QCOMPARE(file.readAll() == old, answer == QMessageBox::No);
}

void TestFontChoice::dialog_writeRefused_reportedTargetKept_data()
{
    QTest::addColumn<QString>("action");  ///< "export picture" or "save mcm"
    QTest::addColumn<QString>("target");  ///< "earlier file", "fifo", "font's own file"
    QTest::addColumn<int>("fileSizeLimit");  ///< bytes; 0: none
    QTest::addColumn<QString>("message");
    // The sheet is about 3 KB, the MCM text 160 KB: a nearly full disk takes neither whole.
    QTest::newRow("picture on a nearly full disk") << "export picture" << "earlier file" << 512
                                                   << "out: cannot be written";
    QTest::newRow("MCM on a nearly full disk") << "save mcm" << "earlier file" << 4096 << "out: cannot be written";
    const QString notRegular = QStringLiteral("out: not a regular file; only a new or a regular file is written");
    QTest::newRow("picture to a FIFO") << "export picture" << "fifo" << 0 << notRegular;
    QTest::newRow("MCM to a FIFO") << "save mcm" << "fifo" << 0 << notRegular;
    QTest::newRow("MCM over the file the font was read from")
        << "save mcm" << "font's own file" << 0 << "out: the file being read; write to another file";
}

void TestFontChoice::dialog_writeRefused_reportedTargetKept()
{
    QFETCH(QString, action);
    QFETCH(QString, target);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, message);
    FontDialog *dialog = page->showFontDialog();
    const QString out = files->filePath(QStringLiteral("out"));
    // For the "font's own file" target, `out` holds a readable MCM of patternFont(5) so the dialog
    // can open it. Otherwise it holds arbitrary text.
    const QByteArray earlier = target == QLatin1String("font's own file") ? McmFontFile::format(patternFont(5))
                                                                           : QByteArray("an earlier file");
    if (target == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
    else
        writeFile(QStringLiteral("out"), earlier);
    if (target == QLatin1String("font's own file"))
        QVERIFY(dialog->openFont(out));

    bool written = false;
    {
        // With no limit, FileSizeLimit::NoLimit is passed. The braces end `fullDisk`'s lifetime
        // right after the write, so the checks below run outside it.
        FileSizeLimit fullDisk(fileSizeLimit > 0 ? fileSizeLimit : FileSizeLimit::NoLimit);
        QVERIFY(fullDisk.isSet());
        written = action == QLatin1String("export picture") ? dialog->exportPicture(out) : dialog->saveMcm(out);
    }

    QVERIFY(!written);
    QMessageBox *box = dialog->findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY2(box->text().startsWith(message), qPrintable(box->text()));
    // lstat examines the path itself, so a FIFO is still seen as a FIFO.
    struct stat after = {};
    QCOMPARE(::lstat(QFile::encodeName(out).constData(), &after), 0);
    if (target == QLatin1String("fifo")) {
        QVERIFY(S_ISFIFO(after.st_mode));
    } else {
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
    }
    // The folder holds only "out": no temporary or partly written file is left beside it.
    QCOMPARE(QDir(files->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"out"});
}

void TestFontChoice::dialog_markupFileNameShownAsText_data()
{
    QTest::addColumn<QString>("kind");  ///< where the name shows: "refusal", "tool tip", "replace question"
    QTest::addColumn<QString>("name");
    // Two file names made of markup, each tried in all three places a name is shown.
    const QStringList names{QStringLiteral("<font size=7 color=red>big"),
                            QStringLiteral("<img src=&#47;nonexistent&#47;qor>")};
    for (const QString &name : names) {
        // The row tag is the name up to its first space, "<font" or "<img", giving rows such as
        // "tool tip <img".
        const QString tag = name.section(QLatin1Char(' '), 0, 0);
        for (const char *kind : {"refusal", "tool tip", "replace question"})
            QTest::newRow(qPrintable(QLatin1String(kind) + QLatin1Char(' ') + tag)) << QString::fromLatin1(kind) << name;
    }
}

void TestFontChoice::dialog_markupFileNameShownAsText()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    FontDialog *dialog = page->showFontDialog();
    // Every row uses the name with ".mcm" appended. That whole string, tags included, must appear
    // in what is shown.
    const QString fileName = name + QStringLiteral(".mcm");
    QString shown;
    if (kind == QLatin1String("refusal")) {
        QVERIFY(!dialog->openFont(writeFile(fileName, QByteArray("MAX7456\r\nxx\r\n"))));
        QMessageBox *box = dialog->findChild<QMessageBox *>();
        QVERIFY(box);
        shown = ShownText::ofMessageBox(box);
    } else if (kind == QLatin1String("tool tip")) {
        const QString path = writeFile(fileName, McmFontFile::format(patternFont(7)));
        QVERIFY(dialog->openFont(path));
        auto *list = child<QListWidget>(dialog, "listWidgetFonts");
        // The newly opened file is the list's last item. Its tool tip must show the full path
        // exactly.
        shown = ShownText::ofToolTip(list->item(list->count() - 1)->toolTip());
        QCOMPARE(shown, path);
    } else {
        writeFile(fileName, QByteArray("keep me"));
        // The name is given without its suffix, and "name.mcm" already exists, so the replace
        // question appears. Answering No keeps the file.
        dialog->saveMcmAs(files->filePath(name));
        QMessageBox *box = dialog->findChild<QMessageBox *>();
        QVERIFY(box);
        shown = ShownText::ofMessageBox(box);
        box->button(QMessageBox::No)->click();
    }
    // The literal file name, markup and all, must appear in the text as shown.
    QVERIFY2(shown.contains(fileName), qPrintable(shown));
}

QTEST_MAIN(TestFontChoice)
#include "tst_fontchoice.moc"
