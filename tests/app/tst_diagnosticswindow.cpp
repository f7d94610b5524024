// The save window on its own, offscreen: what it lists, a part left out of
// the archive written, and a refusal shown with its reason.
#include "archivecontents.h"
#include "diagnosticswindow.h"
#include "namedchild.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Three parts with fixed contents, so their sizes are known: 27 bytes, 3000 bytes and 16 bytes.
DiagnosticsBundle bundle()
{
    DiagnosticsBundle bundle;
    // Each part's function ignores its qint64 argument and always returns the same bytes.
    bundle.add(QStringLiteral("Versions"), QStringLiteral("versions.txt"),
               [](qint64) { return QByteArray("program: overlaydesk 1.0.0\n"); });
    bundle.add(QStringLiteral("Ports"), QStringLiteral("ports.csv"), [](qint64) { return QByteArray(3000, 'p'); });
    bundle.add(QStringLiteral("Settings file"), QStringLiteral("sys.ini"),
               [](qint64) { return QByteArray("[System]\nlang=1\n"); });
    return bundle;
}

} // namespace

class TestDiagnosticsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsEveryPart_withTitleSizeAndName();
    void untickedPart_leftOutOfSavedArchive();
    void nothingTicked_saveDisabledWithReason();
    void refusedTarget_reasonShown();
    void chooserCancelled_nothingWritten();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<DiagnosticsWindow> window;
    QString suggested;
    QString answer;  ///< what the file chooser returns
};

// Each case gets a new folder, a new window over a new bundle, and a chooser that never opens a
// dialog.
void TestDiagnosticsWindow::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    window = std::make_unique<DiagnosticsWindow>(bundle());
    // The chooser records the path the window suggests and returns the current answer; an empty
    // answer, as after cleanup, means the chooser was cancelled.
    window->setFileChooser([this](QWidget *, const QString &, const QString &path, const QString &) {
        suggested = path;
        return answer;
    });
    window->show();
    // The cases click and check visibility, so the window must be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestDiagnosticsWindow::cleanup()
{
    // The window goes before the answer it reads is cleared; the folder is replaced in the next
    // init.
    window.reset();
    suggested.clear();
    answer.clear();
}

void TestDiagnosticsWindow::listsEveryPart_withTitleSizeAndName()
{
    // Sizes are compared in the window's own locale, as the window words them.
    const QLocale locale = window->locale();
    const struct {
        const char *file;
        const char *title;
        qint64 size;
    } expected[] = {{"versions.txt", "Versions", 27}, {"ports.csv", "Ports", 3000}, {"sys.ini", "Settings file", 16}};
    for (const auto &part : expected) {
        auto *check = namedChild<QCheckBox>(window.get(), QLatin1String("checkBoxPart_") + part.file);
        QCOMPARE(check->text(), QString::fromLatin1(part.title));
        // Every part starts ticked.
        QVERIFY(check->isChecked());
        QCOMPARE(namedChild<QLabel>(window.get(), QLatin1String("labelPartFile_") + part.file)->text(),
                 QString::fromLatin1(part.file));
        QCOMPARE(namedChild<QLabel>(window.get(), QLatin1String("labelPartSize_") + part.file)->text(),
                 locale.formattedDataSize(part.size));
    }
    QVERIFY(namedChild<QLabel>(window.get(), "labelTotal")->text().contains(QLatin1String("3 of 3 parts")));
    // Every widget in the window, to the last one, has an object name, which is what the
    // name-based lookups here rely on.
    for (const QWidget *widget : window->findChildren<QWidget *>())
        QVERIFY2(!widget->objectName().isEmpty(), widget->metaObject()->className());
}

void TestDiagnosticsWindow::untickedPart_leftOutOfSavedArchive()
{
    // One click unticks the part that starts ticked.
    namedChild<QCheckBox>(window.get(), "checkBoxPart_ports.csv")->click();
    QVERIFY(namedChild<QLabel>(window.get(), "labelTotal")->text().contains(QLatin1String("2 of 3 parts")));

    QSignalSpy saved(window.get(), &DiagnosticsWindow::saved);
    QVERIFY(saved.isValid());
    answer = dir->filePath(QStringLiteral("for-support"));  // no suffix: .tar.gz is added
    namedChild<QPushButton>(window.get(), "pushButtonSave")->click();

    // The suggested name carries a date and a four-digit time and ends in .tar.gz.
    QVERIFY2(QRegularExpression(QStringLiteral("/overlaydesk-diagnostics-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.tar\\.gz$"))
                 .match(suggested)
                 .hasMatch(),
             qPrintable(suggested));
    // The answer had no suffix, so the archive is written at the answer with .tar.gz added.
    const QString path = answer + QLatin1String(".tar.gz");
    // Saving emits saved once, with the path actually written.
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.at(0).at(0).toString(), path);
    auto *result = namedChild<QLabel>(window.get(), "labelResult");
    QVERIFY(result->isVisible());
    // The result line shows the path with the platform's separators.
    QVERIFY2(result->text().startsWith(QLatin1String("Saved ") + QDir::toNativeSeparators(path)),
             qPrintable(result->text()));

    const ArchiveContents contents = ArchiveContents::read(path);
    QVERIFY2(contents.error.isEmpty(), qPrintable(contents.error));
    // Only the two ticked parts are in the archive; the unticked ports.csv is not.
    QCOMPARE(contents.files.size(), 2);
    QStringList names;
    for (auto it = contents.files.cbegin(); it != contents.files.cend(); ++it)
        names << QFileInfo(it.key()).fileName();
    // The names are compared in the order in which the archive's file map yields them.
    QCOMPARE(names, QStringList({QStringLiteral("sys.ini"), QStringLiteral("versions.txt")}));
    // The first file is sys.ini, and its contents are read back unchanged.
    QCOMPARE(contents.files.first(), QByteArray("[System]\nlang=1\n"));
}

void TestDiagnosticsWindow::nothingTicked_saveDisabledWithReason()
{
    // Each part starts ticked, so one click on each unticks all three.
    for (const char *file : {"checkBoxPart_versions.txt", "checkBoxPart_ports.csv", "checkBoxPart_sys.ini"})
        namedChild<QCheckBox>(window.get(), file)->click();
    QVERIFY(!namedChild<QPushButton>(window.get(), "pushButtonSave")->isEnabled());
    // The total line gives the reason the button is disabled.
    QVERIFY(namedChild<QLabel>(window.get(), "labelTotal")->text().contains(QLatin1String("tick at least one")));
    // Ticking any one part is enough to enable saving again.
    namedChild<QCheckBox>(window.get(), "checkBoxPart_sys.ini")->click();
    QVERIFY(namedChild<QPushButton>(window.get(), "pushButtonSave")->isEnabled());
}

void TestDiagnosticsWindow::refusedTarget_reasonShown()
{
    answer = dir->filePath(QStringLiteral("taken.zip"));
    // A folder already stands at the chosen path, so the save must refuse it.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("taken.zip")));
    QSignalSpy saved(window.get(), &DiagnosticsWindow::saved);
    QVERIFY(saved.isValid());
    namedChild<QPushButton>(window.get(), "pushButtonSave")->click();

    auto *result = namedChild<QLabel>(window.get(), "labelResult");
    QVERIFY(result->isVisible());
    QVERIFY2(result->text().contains(QLatin1String("is not a regular file")), qPrintable(result->text()));
    // A refused save emits nothing and records no saved path.
    QCOMPARE(saved.count(), 0);
    QVERIFY(window->savedPath().isEmpty());
    // The folder in the way is left as it was.
    QVERIFY(QFileInfo(answer).isDir());
}

void TestDiagnosticsWindow::chooserCancelled_nothingWritten()
{
    // The answer is empty here, so the chooser is cancelled.
    namedChild<QPushButton>(window.get(), "pushButtonSave")->click();
    // The chooser did run: it was given a suggestion.
    QVERIFY(!suggested.isEmpty());
    QVERIFY(!namedChild<QLabel>(window.get(), "labelResult")->isVisible());
    // A cancelled save shows no result and writes nothing in the folder.
    QVERIFY(QDir(dir->path()).isEmpty());
}

QTEST_MAIN(TestDiagnosticsWindow)
#include "tst_diagnosticswindow.moc"
