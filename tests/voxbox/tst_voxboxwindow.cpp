#include "archivecontents.h"
#include "diagnosticsbundle.h"
#include "diagnosticschannel.h"
#include "ftptestserver.h"
#include "glftpobject.h"
#include "glmainwidget.h"
#include "gluploadstatus.h"
#include "gluserfeedbackclient.h"
#include "namedchild.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QMessageBox>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

QString writePicture(const QString &path, const QColor &colour)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

// Runs `action` and reads the text of the Notice box it opens (accepting
// it); empty when none opened.
QString noticeFrom(const std::function<void()> &action)
{
    QString text;
    QTimer catcher;
    catcher.setSingleShot(true);
    QObject::connect(&catcher, &QTimer::timeout, [&text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->windowTitle() + QLatin1String(": ") + box->text();
            box->accept();
        }
    });
    catcher.start(0);
    action();
    return text;
}

// The text a label or tool tip in automatic format shows for `text`.
QString shownFor(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Ticks "Attach diagnostics" and waits until the row beside it tells the outcome.
bool tickDiagnostics(GLUserFeedbackClient &form)
{
    namedChild<QCheckBox>(&form, "checkBoxDiagnostics")->click();
    return QTest::qWaitFor([&form] { return !form.diagnosticsRequest()->isRunning(); }, 20000);
}

// A channel that answers with this archive, as overlaydesk's would.
DiagnosticsChannel::Producer archiveOf(const QByteArray &bytes)
{
    return [bytes] {
        return DiagnosticsChannel::Archive{QStringLiteral("overlaydesk-diagnostics-2024-05-01-1032.tar.gz"), bytes, {}};
    };
}

} // namespace

class TestVoxboxWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeText_data();
    void sizeText();
    void limits_data();
    void limits();
    void removal_subtractsSizeRecordedWhenAdded();
    void deletingMiddlePicture_shiftsLastIntoItsSlot();
    void pictureReplacedByFifo_slotsRedrawnWithoutOpeningIt();
    void longFileName_elidedBeforeSizeText();
    void submitEnabled_needsTextAndContact();
    void disabledSubmit_saysWhyBesideIt_data();
    void disabledSubmit_saysWhyBesideIt();
    void submit_composesAdviceFilesFirst();
    void attachmentKinds_data();
    void attachmentKinds();
    void addPics_refusalShownInNoticeBox();
    void markupFromOutside_shownAsPlainText_data();
    void markupFromOutside_shownAsPlainText();
    void addFiles_plainDialogThenTipForFourth();
    void window_fixedAndCentred();
    void window_switchesPagesAndShowsResults();
    void window_submissionReachesServer_showsSuccess();
    void window_errorPageNamesServersReason_data();
    void window_errorPageNamesServersReason();
    void language_data();
    void language();
    void diagnostics_withoutOverlaydeskSaysSoAndStaysUnticked_data();
    void diagnostics_withoutOverlaydeskSaysSoAndStaysUnticked();
    void diagnostics_listedWithItsSizeWithinTheLimits();
    void diagnostics_submitWaitsForTheArchive();
    void window_diagnosticsArriveIntactAsOneMoreFile();

private:
    QTemporaryDir dir;
    int channels = 0;
    QString channelName() { return dir.filePath(QStringLiteral("channel-%1").arg(++channels)); }
};

void TestVoxboxWindow::initTestCase()
{
    // Nothing listens on port 1: no test reaches out to a real server.
    qputenv("QOR_FEEDBACK_URL", "ftp://nobody:nothing@127.0.0.1:1");
    QVERIFY(dir.isValid());
    // The windows show the texts as written unless a test installs a
    // translation (language() leaves none behind).
    for (const char *qm : {"voxbox_en.qm", "voxbox_zh.qm"})
        QFile::remove(QCoreApplication::applicationDirPath() + "/language/" + qm);
}

void TestVoxboxWindow::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("one and a half MB") << qint64(1572864) << "(1.50 MB)";
    QTest::newRow("exactly 1 MB") << qint64(1048576) << "(1.00 MB)";
    QTest::newRow("just under 1 MB") << qint64(1048575) << "(1024.00KB)";
    QTest::newRow("2 KB, no space") << qint64(2048) << "(2.00KB)";
    QTest::newRow("exactly 1 KB") << qint64(1024) << "(1.00KB)";
    QTest::newRow("bytes") << qint64(512) << "(512 B)";
    QTest::newRow("empty") << qint64(0) << "(0 B)";
}

void TestVoxboxWindow::sizeText()
{
    QFETCH(qint64, bytes);
    QTEST(GLUserFeedbackClient::sizeText(bytes), "text");
}

void TestVoxboxWindow::limits_data()
{
    // Each step: "p" or "f" (picture or file), local name, size; then the
    // refusal expected (empty: attached).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<qint64>("total");
    const QString tooBig = "Each picture size must less than 1M bytes!";
    const QString overTotal = "File size must less than 5M bytes!";
    const QString twice = "This file has been added!";
    QTest::newRow("picture of exactly 1 MiB") << QStringList{"p a.png 1048576"} << QStringList{""}
                                              << qint64(1048576);
    QTest::newRow("picture one byte over") << QStringList{"p a.png 1048577"} << QStringList{tooBig} << qint64(0);
    QTest::newRow("file over 1 MiB is fine") << QStringList{"f a.bin 3000000"} << QStringList{""}
                                             << qint64(3000000);
    QTest::newRow("exactly 5 MiB in total")
        << QStringList{"f a.bin 2097152", "f b.bin 2097152", "p c.png 1048576"} << QStringList{"", "", ""}
        << qint64(5242880);
    QTest::newRow("one byte over 5 MiB")
        << QStringList{"f a.bin 2097152", "f b.bin 2097152", "p c.png 1048576", "f d.txt 1"}
        << QStringList{"", "", "", overTotal} << qint64(5242880);
    QTest::newRow("same path as picture then file") << QStringList{"p a.png 10", "f a.png 10"}
                                                    << QStringList{"", twice} << qint64(10);
    QTest::newRow("same file twice") << QStringList{"f a.txt 10", "f a.txt 10"} << QStringList{"", twice}
                                     << qint64(10);
    QTest::newRow("other letter case is another file") << QStringList{"p a.png 10", "p A.png 20"}
                                                       << QStringList{"", ""} << qint64(30);
}

void TestVoxboxWindow::limits()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, refusals);
    QTemporaryDir files;
    GLUserFeedbackClient form;
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList parts = steps.at(i).split(' ');
        const QString path = files.filePath(parts.at(1));
        if (!QFile::exists(path))
            writeFile(path, parts.at(2).toLongLong());
        const QString refusal = parts.at(0) == "p" ? form.attachPicture(path) : form.attachFile(path);
        QCOMPARE(refusal, refusals.at(i));
    }
    QTEST(form.attachedBytes(), "total");
}

void TestVoxboxWindow::removal_subtractsSizeRecordedWhenAdded()
{
    GLUserFeedbackClient form;
    const QString grows = dir.filePath("grows.log");
    const QString vanishes = dir.filePath("vanishes.png");
    writeFile(grows, 1000);
    writeFile(vanishes, 300);
    QCOMPARE(form.attachFile(grows), QString());
    QCOMPARE(form.attachPicture(vanishes), QString());
    QCOMPARE(form.attachedBytes(), qint64(1300));

    writeFile(grows, 900000);
    QVERIFY(QFile::remove(vanishes));
    form.deleteFile1();
    QCOMPARE(form.attachedBytes(), qint64(300));
    form.deletePic1();
    QCOMPARE(form.attachedBytes(), qint64(0));
    QVERIFY(form.files().isEmpty() && form.pictures().isEmpty());
}

void TestVoxboxWindow::deletingMiddlePicture_shiftsLastIntoItsSlot()
{
    GLUserFeedbackClient form;
    const QString red = writePicture(dir.filePath("red.png"), Qt::red);
    const QString green = writePicture(dir.filePath("green.png"), Qt::green);
    const QString blue = writePicture(dir.filePath("blue.png"), Qt::blue);
    for (const QString &path : {red, green, blue})
        QCOMPARE(form.attachPicture(path), QString());
    for (const char *name : {"groupBoxPic3", "labelPic3", "pushButtonDeletePic3"})
        QVERIFY(namedChild<QWidget>(&form, name)->isVisibleTo(&form));

    namedChild<QPushButton>(&form, "pushButtonDeletePic2")->click();
    QCOMPARE(form.pictures(), (QStringList{red, blue}));
    for (const char *name : {"groupBoxPic3", "labelPic3", "pushButtonDeletePic3"})
        QVERIFY(!namedChild<QWidget>(&form, name)->isVisibleTo(&form));
    QVERIFY(namedChild<QWidget>(&form, "groupBoxPic2")->isVisibleTo(&form));

    // Slot 2 shows the blue picture, scaled into 96 x 63 keeping its shape.
    const QPixmap shown = namedChild<QLabel>(&form, "labelPic2")->pixmap();
    QCOMPARE(shown.size(), QSize(96, 48));
    QCOMPARE(shown.toImage().pixelColor(48, 24), QColor(Qt::blue));
}

void TestVoxboxWindow::pictureReplacedByFifo_slotsRedrawnWithoutOpeningIt()
{
    GLUserFeedbackClient form;
    QTemporaryDir files;
    const QString red = writePicture(files.filePath("red.png"), Qt::red);
    const QString blue = writePicture(files.filePath("blue.png"), Qt::blue);
    QCOMPARE(form.attachPicture(red), QString());
    QCOMPARE(form.attachPicture(blue), QString());
    QVERIFY(QFile::remove(red));
    QCOMPARE(::mkfifo(QFile::encodeName(red).constData(), 0600), 0);

    // Redrawing the slots must not open the FIFO (that would wait for a writer).
    namedChild<QPushButton>(&form, "pushButtonDeletePic2")->click();
    QCOMPARE(form.pictures(), QStringList{red});
    QCOMPARE(namedChild<QLabel>(&form, "labelPic1")->pixmap().toImage().pixelColor(48, 24), QColor(Qt::red));
}

void TestVoxboxWindow::longFileName_elidedBeforeSizeText()
{
    GLUserFeedbackClient form;
    auto *files = namedChild<QGroupBox>(&form, "groupBoxFiles");
    QVERIFY(!files->isVisibleTo(&form));

    const QString longName = "a-very-long-report-name-that-cannot-fit-in-the-row-at-all.pdf";
    const QString shortName = "log.txt";
    writeFile(dir.filePath(longName), 1572864);
    writeFile(dir.filePath(shortName), 512);
    QCOMPARE(form.attachFile(dir.filePath(longName)), QString());
    QCOMPARE(form.attachFile(dir.filePath(shortName)), QString());
    QVERIFY(files->isVisibleTo(&form));

    auto *row1 = namedChild<QLabel>(&form, "labelFileName1");
    QVERIFY(row1->text().endsWith("…(1.50 MB)"));
    QVERIFY(longName.startsWith(row1->text().chopped(QStringLiteral("…(1.50 MB)").size())));
    QCOMPARE(row1->toolTip(), longName);
    QCOMPARE(namedChild<QLabel>(&form, "labelFileName2")->text(), QString("log.txt(512 B)"));
    QVERIFY(!namedChild<QLabel>(&form, "labelFileName3")->isVisibleTo(&form));
    QVERIFY(!namedChild<QPushButton>(&form, "pushButtonDelete3")->isVisibleTo(&form));

    form.deleteFile1();
    QCOMPARE(namedChild<QLabel>(&form, "labelFileName1")->text(), QString("log.txt(512 B)"));
    form.deleteFile1();
    QVERIFY(!files->isVisibleTo(&form));
}

void TestVoxboxWindow::submitEnabled_needsTextAndContact()
{
    GLUserFeedbackClient form;
    auto *submit = namedChild<QPushButton>(&form, "pushButtonSubmit");
    auto *text = namedChild<QTextEdit>(&form, "textEdit");
    auto *contact = namedChild<QLineEdit>(&form, "lineEdit");
    QVERIFY(!submit->isEnabled());
    text->setPlainText("screen flickers");
    QVERIFY(!submit->isEnabled());
    QTest::keyClick(contact, Qt::Key_1);
    QVERIFY(submit->isEnabled());
    text->clear();
    QVERIFY(!submit->isEnabled());
    text->setPlainText("   ");
    QVERIFY(submit->isEnabled());
    contact->clear();
    QVERIFY(!submit->isEnabled());
}

void TestVoxboxWindow::disabledSubmit_saysWhyBesideIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("hint");   // empty: Submit enabled, no hint
    const QString noText = "Write your question or suggestion first";
    const QString noContact = "Add a contact so we can answer you";
    QTest::newRow("nothing yet") << "" << "" << noText;
    QTest::newRow("contact without text") << "" << "me@example.net" << noText;
    QTest::newRow("text without contact") << "screen flickers" << "" << noContact;
    QTest::newRow("both") << "screen flickers" << "me@example.net" << "";
}

void TestVoxboxWindow::disabledSubmit_saysWhyBesideIt()
{
    QFETCH(QString, text);
    QFETCH(QString, contact);
    QFETCH(QString, hint);
    GLUserFeedbackClient form;
    form.show();
    namedChild<QTextEdit>(&form, "textEdit")->setPlainText(text);
    namedChild<QLineEdit>(&form, "lineEdit")->setText(contact);
    auto *submit = namedChild<QPushButton>(&form, "pushButtonSubmit");
    auto *label = namedChild<QLabel>(&form, "labelSubmitHint");
    QCOMPARE(submit->isEnabled(), hint.isEmpty());
    QCOMPARE(submit->toolTip(), hint);
    // Seen without hovering, whole, and beside the button.
    QCOMPARE(label->isVisible(), !hint.isEmpty());
    if (hint.isEmpty())
        return;
    QCOMPARE(label->text(), hint);
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
    QVERIFY(label->geometry().right() < submit->geometry().left());
    QVERIFY(!label->geometry().intersects(namedChild<QLabel>(&form, "labelTip")->geometry()));
}

void TestVoxboxWindow::submit_composesAdviceFilesFirst()
{
    GLUserFeedbackClient form;
    QSignalSpy started(&form, &GLUserFeedbackClient::startUpload);
    QVERIFY(started.isValid());
    const QString picture = writePicture(dir.filePath("shot.png"), Qt::gray);
    writeFile(dir.filePath("trace.bin"), 64);
    QCOMPARE(form.attachPicture(picture), QString());
    QCOMPARE(form.attachFile(dir.filePath("trace.bin")), QString());
    namedChild<QLineEdit>(&form, "lineEdit")->setText("12345");
    namedChild<QTextEdit>(&form, "textEdit")->setPlainText("crash");

    namedChild<QPushButton>(&form, "pushButtonSubmit")->click();
    QCOMPARE(started.count(), 1);
    QCOMPARE(form.engine()->advice(), QString("QQ: 12345\r\ncrash"));
    QCOMPARE(form.engine()->pendingAttachments(), (QStringList{dir.filePath("trace.bin"), picture}));
    // Inputs stay for another try.
    QCOMPARE(form.pictures(), QStringList{picture});

    namedChild<QComboBox>(&form, "comboBox")->setCurrentIndex(3);
    namedChild<QPushButton>(&form, "pushButtonSubmit")->click();
    QCOMPARE(form.engine()->advice(), QString("Email: 12345\r\ncrash"));
}

void TestVoxboxWindow::attachmentKinds_data()
{
    // What the path is when added, what happens to it before Submit, and
    // the refusals ("%1" stands for the path; empty: accepted). A refused
    // submission sends nothing at all; an accepted one stores the file with
    // the bytes it holds at Submit.
    QTest::addColumn<QString>("whenAdded");
    QTest::addColumn<QString>("beforeSubmit");
    QTest::addColumn<bool>("asPicture");
    QTest::addColumn<QString>("addRefusal");
    QTest::addColumn<QString>("submitRefusal");
    QTest::addColumn<qint64>("storedBytes");
    const QString notRegular = "Cannot attach %1: it is not a regular file.";
    QTest::newRow("regular file") << "6 bytes" << "" << false << "" << "" << qint64(6);
    QTest::newRow("FIFO") << "fifo" << "" << false << notRegular << "" << qint64(-1);
    QTest::newRow("device /dev/zero") << "/dev/zero" << "" << false << notRegular << "" << qint64(-1);
    QTest::newRow("directory") << "directory" << "" << false << notRegular << "" << qint64(-1);
    QTest::newRow("replaced by a FIFO") << "6 bytes" << "fifo" << false << "" << notRegular << qint64(-1);
    QTest::newRow("grown within the limits") << "6 bytes" << "grow to 3000" << false << "" << "" << qint64(3000);
    QTest::newRow("grown past 5 MiB in all") << "6 bytes" << "grow to 20000000" << false << ""
                                             << "File size must less than 5M bytes!" << qint64(-1);
    QTest::newRow("picture grown past 1 MiB") << "6 bytes" << "grow to 1048577" << true << ""
                                              << "Each picture size must less than 1M bytes!" << qint64(-1);
    QTest::newRow("deleted") << "6 bytes" << "delete" << false << "" << "Cannot find the file %1." << qint64(-1);
    QTest::newRow("made unreadable") << "empty" << "make unreadable" << false << ""
                                     << "Cannot read the file %1." << qint64(-1);
}

void TestVoxboxWindow::attachmentKinds()
{
    QFETCH(QString, whenAdded);
    QFETCH(QString, beforeSubmit);
    QFETCH(bool, asPicture);
    QFETCH(QString, addRefusal);
    QFETCH(QString, submitRefusal);
    QFETCH(qint64, storedBytes);

    QTemporaryDir files;
    QString path = files.filePath("trace.log");
    if (whenAdded == "6 bytes")
        writeFile(path, 6);
    else if (whenAdded == "empty")
        writeFile(path, 0);
    else if (whenAdded == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (whenAdded == "directory")
        QVERIFY(QDir().mkpath(path));
    else
        path = whenAdded;

    FtpTestServer ftpServer;
    QVERIFY(ftpServer.isRunning());
    GLUserFeedbackClient form;
    form.engine()->setServer(ftpServer.account());
    form.show();
    namedChild<QLineEdit>(&form, "lineEdit")->setText("me@example.net");
    namedChild<QTextEdit>(&form, "textEdit")->setPlainText("the window froze");

    const QString added = asPicture ? form.attachPicture(path) : form.attachFile(path);
    QCOMPARE(added, addRefusal.arg(path));
    if (!addRefusal.isEmpty()) {
        QVERIFY(form.files().isEmpty() && form.pictures().isEmpty());
        QCOMPARE(form.attachedBytes(), qint64(0));
        return;
    }

    if (beforeSubmit == "fifo") {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (beforeSubmit.startsWith("grow to ")) {
        writeFile(path, beforeSubmit.mid(8).toLongLong());
    } else if (beforeSubmit == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (beforeSubmit == "make unreadable") {
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        } else {
            // Permission bits do not stop root; a write-only kernel setting
            // is a regular, empty file that even root cannot open for reading.
            const QString writeOnly = "/proc/sys/vm/drop_caches";
            if (QFile(writeOnly).open(QIODevice::ReadOnly) || !QFileInfo(writeOnly).isFile())
                QSKIP("running as root and no regular file here refuses root's reads");
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::link(writeOnly, path));
        }
    }

    QSignalSpy started(&form, &GLUserFeedbackClient::startUpload);
    QSignalSpy finished(&form, &GLUserFeedbackClient::uploadFinished);
    QSignalSpy failed(&form, &GLUserFeedbackClient::uploadError);
    QVERIFY(started.isValid() && finished.isValid() && failed.isValid());
    const QString notice = noticeFrom([&] { namedChild<QPushButton>(&form, "pushButtonSubmit")->click(); });
    if (!submitRefusal.isEmpty()) {
        QCOMPARE(notice, "Notice: " + submitRefusal.arg(path));
        QCOMPARE(started.count(), 0);
        QTest::qWait(500);
        QCOMPARE(ftpServer.events(), QStringList());   // not even a connection
        QCOMPARE(failed.count() + finished.count(), 0);
        return;
    }
    QCOMPARE(notice, QString());
    QCOMPARE(started.count(), 1);
    QVERIFY(finished.wait(20000));
    QCOMPARE(failed.count(), 0);
    const QDir stored(ftpServer.root() + QLatin1Char('/') + form.engine()->submissionDirectory());
    QCOMPARE(QFileInfo(stored.filePath("1.log")).size(), storedBytes);
    QCOMPARE(form.attachedBytes(), storedBytes);
}

void TestVoxboxWindow::addPics_refusalShownInNoticeBox()
{
    GLUserFeedbackClient form;
    form.show();
    const QString huge = dir.filePath("huge.png");
    writeFile(huge, 2000000);
    QStringList captions;
    form.setFileChooser([&](QWidget *, const QString &caption, const QString &) {
        captions << caption;
        return huge;
    });

    QString boxTitle, boxText;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxTitle = box->windowTitle();
            boxText = box->text();
            box->accept();
        }
    });
    namedChild<QPushButton>(&form, "pushButtonAddPic")->click();
    QCOMPARE(captions, QStringList{"Open Image"});
    QCOMPARE(boxTitle, QString("Notice"));
    QCOMPARE(boxText, QString("Each picture size must less than 1M bytes!"));
    QVERIFY(form.pictures().isEmpty());

    // With three pictures attached no dialog opens; a tool tip says why.
    for (const char *name : {"p1.png", "p2.png", "p3.png"})
        QCOMPARE(form.attachPicture(writePicture(dir.filePath(name), Qt::black)), QString());
    namedChild<QPushButton>(&form, "pushButtonAddPic")->click();
    QCOMPARE(captions.size(), 1);
    QCOMPARE(QToolTip::text(), QString("Only support uploading 3 pictures!"));
}

void TestVoxboxWindow::markupFromOutside_shownAsPlainText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");   // short enough for the row not to elide it
    QTest::newRow("attached file's row") << "row" << "<b>x<i>.png";
    QTest::newRow("attached file's tool tip") << "tool tip" << "<font size=7 color=red>x.png";
    QTest::newRow("refused path in the notice") << "notice" << "";
}

void TestVoxboxWindow::markupFromOutside_shownAsPlainText()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QTemporaryDir files;
    GLUserFeedbackClient form;
    form.show();
    if (kind == "notice") {
        // A path whose folders spell markup: "<font size=7 color=red>x<" / "font>.png".
        QVERIFY(QDir(files.path()).mkdir("<font size=7 color=red>x<"));
        const QString path = files.filePath("<font size=7 color=red>x</font>.png");
        form.setFileChooser([&](QWidget *, const QString &, const QString &) { return path; });
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                format = box->textFormat();
                text = box->text();
                box->accept();
            }
        });
        namedChild<QPushButton>(&form, "pushButtonAddFile")->click();
        QCOMPARE(shownFor(text, format), QString("Cannot find the file %1.").arg(path));
        return;
    }
    const QString path = files.filePath(name);
    writeFile(path, 10);
    QCOMPARE(form.attachFile(path), QString());
    auto *row = namedChild<QLabel>(&form, "labelFileName1");
    if (kind == "row")
        QCOMPARE(shownFor(row->text(), row->textFormat()), name + "(10 B)");
    else
        QCOMPARE(shownFor(row->toolTip()), name);
}

void TestVoxboxWindow::addFiles_plainDialogThenTipForFourth()
{
    GLUserFeedbackClient form;
    form.show();
    QStringList chosen;
    for (const char *name : {"f1.log", "f2", "f3.tar.gz"}) {
        writeFile(dir.filePath(name), 100);
        chosen << dir.filePath(name);
    }
    QList<QWidget *> parents;
    QStringList captions, filters;
    form.setFileChooser([&](QWidget *parent, const QString &caption, const QString &filter) {
        parents << parent;
        captions << caption;
        filters << filter;
        return chosen.value(captions.size() - 1);
    });
    auto *addFile = namedChild<QPushButton>(&form, "pushButtonAddFile");
    for (int i = 0; i < 4; ++i)
        addFile->click();

    // The file dialog has no parent and no filter; the fourth click opens none.
    QCOMPARE(captions, QStringList(3, "Open File"));
    QCOMPARE(filters, QStringList(3, QString()));
    QCOMPARE(parents, (QList<QWidget *>{nullptr, nullptr, nullptr}));
    QCOMPARE(form.files(), chosen);
    QCOMPARE(QToolTip::text(), QString("Only support uploading 3 attachments!"));
    QCOMPARE(namedChild<QLabel>(&form, "labelFileName2")->text(), QString("f2(100 B)"));
}

void TestVoxboxWindow::window_fixedAndCentred()
{
    GLMainWidget window;
    QCOMPARE(window.minimumSize(), QSize(602, 342));
    QCOMPARE(window.maximumSize(), QSize(602, 342));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window.pos(), QPoint(screen.width() / 2 - 301, screen.height() / 2 - 171));
}

void TestVoxboxWindow::window_switchesPagesAndShowsResults()
{
    GLMainWidget window;
    window.show();
    auto *form = window.findChild<GLUserFeedbackClient *>();
    auto *status = window.findChild<GLUploadStatus *>();
    QVERIFY(form && status);
    QVERIFY(form->isVisible() && !status->isVisible());
    auto *wait = namedChild<QLabel>(status, "labelWait");
    auto *picture = namedChild<QLabel>(status, "labelPic");
    auto *waitingText = namedChild<QLabel>(status, "labelText1");
    auto *errorText = namedChild<QLabel>(status, "labelText2");
    auto *successText = namedChild<QLabel>(status, "labelText3");
    QVERIFY(wait->movie() && wait->movie()->isValid());
    QCOMPARE(wait->movie()->frameCount(), 12);

    namedChild<QLineEdit>(form, "lineEdit")->setText("me@example.net");
    namedChild<QTextEdit>(form, "textEdit")->setPlainText("it hangs");
    namedChild<QPushButton>(form, "pushButtonSubmit")->click();
    QVERIFY(!form->isVisible() && status->isVisible());
    QVERIFY(wait->isVisible() && waitingText->isVisible());
    QVERIFY(!picture->isVisible() && !errorText->isVisible() && !successText->isVisible());
    QCOMPARE(wait->movie()->state(), QMovie::Running);

    // The refused connection comes back as an error.
    QTRY_VERIFY_WITH_TIMEOUT(errorText->isVisible(), 20000);
    QVERIFY(picture->isVisible() && !wait->isVisible() && !waitingText->isVisible() && !successText->isVisible());
    QCOMPARE(picture->size(), QSize(120, 120));
    QCOMPARE(picture->pos(), QPoint(230, 20));

    namedChild<QPushButton>(status, "pushButtonReturn")->click();
    QVERIFY(form->isVisible() && !status->isVisible());
    QCOMPARE(namedChild<QLineEdit>(form, "lineEdit")->text(), QString("me@example.net"));
    QCOMPARE(namedChild<QTextEdit>(form, "textEdit")->toPlainText(), QString("it hangs"));

    // A late result changes only the hidden status page.
    QMetaObject::invokeMethod(form, "uploadFinished");
    QVERIFY(form->isVisible() && !status->isVisible());
    QVERIFY(successText->isVisibleTo(status) && !errorText->isVisibleTo(status));

    // A new submission starts from the waiting state, without a picture.
    namedChild<QPushButton>(form, "pushButtonSubmit")->click();
    QVERIFY(status->isVisible() && wait->isVisible() && waitingText->isVisible());
    QVERIFY(!picture->isVisible() && !successText->isVisible());
}

void TestVoxboxWindow::window_submissionReachesServer_showsSuccess()
{
    FtpTestServer ftpServer;
    QVERIFY(ftpServer.isRunning());
    qputenv("QOR_FEEDBACK_URL", QStringLiteral("ftp://%1:%2@127.0.0.1:%3")
                                    .arg(FtpTestServer::user(), FtpTestServer::password())
                                    .arg(ftpServer.serverPort())
                                    .toUtf8());
    GLMainWidget window;
    qputenv("QOR_FEEDBACK_URL", "ftp://nobody:nothing@127.0.0.1:1");
    window.show();
    auto *form = window.findChild<GLUserFeedbackClient *>();
    auto *status = window.findChild<GLUploadStatus *>();
    const QString picture = writePicture(dir.filePath("screen.png"), Qt::darkCyan);
    QCOMPARE(form->attachPicture(picture), QString());
    namedChild<QComboBox>(form, "comboBox")->setCurrentIndex(2);
    namedChild<QLineEdit>(form, "lineEdit")->setText("+86 10 1234 5678");
    namedChild<QTextEdit>(form, "textEdit")->setPlainText("字符闪烁");
    namedChild<QPushButton>(form, "pushButtonSubmit")->click();

    QTRY_VERIFY_WITH_TIMEOUT(namedChild<QLabel>(status, "labelText3")->isVisible(), 20000);
    QVERIFY(!namedChild<QLabel>(status, "labelText2")->isVisible());
    const QDir stored(ftpServer.root() + QLatin1Char('/') + form->engine()->submissionDirectory());
    QCOMPARE(stored.entryList(QDir::Files, QDir::Name), (QStringList{"1.png", "user_advice.txt"}));
    QFile advice(stored.filePath("user_advice.txt"));
    QVERIFY(advice.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(advice.readAll()), QString("Tel: +86 10 1234 5678\r\n字符闪烁"));

    // Return opens an empty form, not the report just sent.
    namedChild<QPushButton>(status, "pushButtonReturn")->click();
    QVERIFY(form->isVisible() && !status->isVisible());
    QCOMPARE(namedChild<QTextEdit>(form, "textEdit")->toPlainText(), QString());
    QCOMPARE(namedChild<QLineEdit>(form, "lineEdit")->text(), QString());
    QCOMPARE(namedChild<QComboBox>(form, "comboBox")->currentIndex(), 0);
    QVERIFY(form->pictures().isEmpty() && form->files().isEmpty());
    QCOMPARE(form->attachedBytes(), qint64(0));
    QVERIFY(!namedChild<QGroupBox>(form, "groupBoxPic1")->isVisible());
    QVERIFY(!namedChild<QPushButton>(form, "pushButtonSubmit")->isEnabled());
    QVERIFY(namedChild<QLabel>(form, "labelSubmitHint")->isVisible());
}

void TestVoxboxWindow::window_errorPageNamesServersReason_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("detail");
    QTest::newRow("wrong password") << int(FtpTestServer::Normal) << "typo"
                                    << "Login failed: 530 Authentication failed.";
    // The server's words as they came, on one line of at most 160 characters.
    QString markup = "530 <b>Login</b> <a href='x'>refused</a> ";
    markup += QString(159 - markup.size(), QLatin1Char('x')) + QChar(0x2026);
    QTest::newRow("login refused in markup") << int(FtpTestServer::HostileLogin) << FtpTestServer::password()
                                             << "Login failed: " + markup;
    QTest::newRow("store refused") << int(FtpTestServer::NoStore) << FtpTestServer::password()
                                   << "Storing a file failed: 550 Not enough privileges.\n"
                                      "What was already stored on the server has been removed.";
    QTest::newRow("attachment refused, removal refused")
        << int(FtpTestServer::RefusesAttachmentsKeepsFiles) << FtpTestServer::password()
        << "Storing a file failed: 550 Attachments are not taken here.\n"
           "What was already stored could not be removed from the server: 550 Not enough privileges.";
}

void TestVoxboxWindow::window_errorPageNamesServersReason()
{
    QFETCH(int, mode);
    QFETCH(QString, password);
    FtpTestServer ftpServer{FtpTestServer::Mode(mode)};
    QVERIFY(ftpServer.isRunning());
    GLMainWidget window;
    window.show();
    auto *form = window.findChild<GLUserFeedbackClient *>();
    auto *status = window.findChild<GLUploadStatus *>();
    form->engine()->setServer(ftpServer.account(password));
    form->engine()->setWatchdogInterval(20);
    QSignalSpy failed(form, &GLUserFeedbackClient::uploadError);
    QVERIFY(failed.isValid());
    writeFile(dir.filePath("trace.bin"), 100);
    QCOMPARE(form->attachFile(dir.filePath("trace.bin")), QString());
    namedChild<QLineEdit>(form, "lineEdit")->setText("me@example.net");
    namedChild<QTextEdit>(form, "textEdit")->setPlainText("it hangs");
    namedChild<QPushButton>(form, "pushButtonSubmit")->click();

    auto *message = namedChild<QLabel>(status, "labelText2");
    auto *detail = namedChild<QLabel>(status, "labelDetail");
    QVERIFY(message && detail);
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible(), 20000);
    QVERIFY(message->text().contains("Submit error, please check your network, try again later..."));
    QVERIFY(detail->isVisible());
    QCOMPARE(detail->textFormat(), Qt::PlainText);
    QTEST(detail->text(), "detail");

    // The watchdog's later code leaves the reason in place.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, 20000);
    QTEST(detail->text(), "detail");

    // A new submission waits without the old reason.
    namedChild<QPushButton>(status, "pushButtonReturn")->click();
    namedChild<QPushButton>(form, "pushButtonSubmit")->click();
    QVERIFY(!detail->isVisible() && !message->isVisible());
}

void TestVoxboxWindow::language_data()
{
    QTest::addColumn<QString>("iniText");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("submitText");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("success");
    const QString sourceQuestion = "Do you have any questions or suggestions want to say to us?";
    const QString sourceSuccess = "Your problem has submitted sucessfully! \nWe will find a solution as quickly as possible.";
    // English is proof-read in its translation; the texts as written stay in the code.
    QTest::newRow("no entry: English")
        << "" << "Feedback" << "Submit" << "Do you have any questions or suggestions for us?"
        << "Your problem has been submitted successfully!\nWe will find a solution as quickly as possible.";
    QTest::newRow("1: Chinese") << "[System]\nlang=1\n" << "意见反馈" << "提交" << "您有什么问题或建议想告诉我们吗？"
                                << "您的问题已成功提交！\n我们会尽快找到解决办法。";
    QTest::newRow("2: none") << "[System]\nlang=2\n" << "Feedback" << "Submit" << sourceQuestion << sourceSuccess;
    QTest::newRow("not a number: English")
        << "[System]\nlang=zh\n" << "Feedback" << "Submit" << "Do you have any questions or suggestions for us?"
        << "Your problem has been submitted successfully!\nWe will find a solution as quickly as possible.";
}

void TestVoxboxWindow::language()
{
    QFETCH(QString, iniText);
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString binDir = qEnvironmentVariable("QOR_BIN_DIR");
    QVERIFY2(!binDir.isEmpty(), "QOR_BIN_DIR names the build's bin folder");
    QDir(appDir).mkpath("language");
    for (const char *qm : {"voxbox_en.qm", "voxbox_zh.qm"}) {
        const QString target = appDir + "/language/" + qm;
        QFile::remove(target);
        QVERIFY(QFile::copy(binDir + "/language/" + qm, target));
    }
    const QString ini = appDir + "/sys.ini";
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(iniText.toUtf8());
    }
    {
        GLMainWidget window;
        QTEST(window.windowTitle(), "title");
        QTEST(namedChild<QPushButton>(&window, "pushButtonSubmit")->text(), "submitText");
        auto *question = namedChild<QLabel>(&window, "label");
        QTEST(shownFor(question->text()).trimmed(), "question");
        auto *status = window.findChild<GLUploadStatus *>();
        QTEST(shownFor(namedChild<QLabel>(status, "labelText3")->text()).trimmed(), "success");

        // Every text fits its place, whole.
        for (const char *name : {"label", "labelText3"}) {
            auto *label = namedChild<QLabel>(&window, name);
            QVERIFY2(label->sizeHint().width() <= label->width(), name);
        }
        auto *attach = namedChild<QCheckBox>(&window, "checkBoxDiagnostics");
        QVERIFY(attach->sizeHint().width() <= attach->width());
        for (const char *name : {"labelTip", "labelText1", "labelText2"}) {
            auto *label = namedChild<QLabel>(&window, name);
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), name);
        }
        auto *back = namedChild<QPushButton>(status, "pushButtonReturn");
        QVERIFY(back->fontMetrics().horizontalAdvance(back->text()) < back->width() - 8);
    }
    QFile::remove(ini);
    // Later windows of this run, and of the next, show the texts as written.
    for (const char *qm : {"voxbox_en.qm", "voxbox_zh.qm"})
        QFile::remove(appDir + "/language/" + qm);
}

void TestVoxboxWindow::diagnostics_withoutOverlaydeskSaysSoAndStaysUnticked_data()
{
    QTest::addColumn<int>("peer");  // 0: nothing there, 1: overlaydesk makes no archive, 2: a peer that never answers
    QTest::addColumn<QString>("text");
    QTest::newRow("overlaydesk not running") << 0
                                             << "overlaydesk is not running: start it, then tick the box again.";
    QTest::newRow("overlaydesk makes no archive")
        << 1 << "overlaydesk could not make its diagnostics: Nothing to save: tick at least one part.";
    QTest::newRow("no answer in time")
        << 2 << "overlaydesk did not send its diagnostics in time. Tick the box again to retry.";
}

// Off at the start; without an archive the box says why beside itself, in
// plain words, stays unticked and counts nothing.
void TestVoxboxWindow::diagnostics_withoutOverlaydeskSaysSoAndStaysUnticked()
{
    QFETCH(int, peer);
    QFETCH(QString, text);
    const QString name = channelName();
    DiagnosticsChannel emptyBundle(DiagnosticsBundle{});
    QLocalServer silent;
    if (peer == 1)
        QVERIFY(emptyBundle.listen(name));
    if (peer == 2)
        QVERIFY(silent.listen(name));

    GLUserFeedbackClient form;
    form.show();
    form.diagnosticsRequest()->setServerName(name);
    form.diagnosticsRequest()->setTimeout(300);
    auto *box = namedChild<QCheckBox>(&form, "checkBoxDiagnostics");
    auto *row = namedChild<QLabel>(&form, "labelDiagnostics");
    QCOMPARE(box->text(), QString("Attach diagnostics"));
    QVERIFY(!box->isChecked() && !row->isVisible());

    QVERIFY(tickDiagnostics(form));
    QVERIFY(!box->isChecked());
    QVERIFY(row->isVisible());
    QCOMPARE(row->textFormat(), Qt::PlainText);
    QCOMPARE(row->text(), text);
    QVERIFY(row->heightForWidth(row->width()) <= row->height());
    QVERIFY(form.diagnosticsArchive().isEmpty());
    QCOMPARE(form.attachedBytes(), qint64(0));
}

// Listed as a file is, counted within the 5 MB, and let go when unticked.
void TestVoxboxWindow::diagnostics_listedWithItsSizeWithinTheLimits()
{
    const QString name = channelName();
    const QByteArray archive(300 * 1024, 'z');
    DiagnosticsChannel channel(archiveOf(archive));
    QVERIFY(channel.listen(name));
    GLUserFeedbackClient form;
    form.show();
    form.diagnosticsRequest()->setServerName(name);
    auto *box = namedChild<QCheckBox>(&form, "checkBoxDiagnostics");
    auto *row = namedChild<QLabel>(&form, "labelDiagnostics");

    // The 5 MB hold with it: what is attached already leaves too little room.
    writeFile(dir.filePath("big.bin"), GLUserFeedbackClient::kMaxTotalBytes - archive.size() + 1);
    QCOMPARE(form.attachFile(dir.filePath("big.bin")), QString());
    QVERIFY(tickDiagnostics(form));
    QVERIFY(!box->isChecked());
    QCOMPARE(row->text(), QString("File size must less than 5M bytes!"));
    QCOMPARE(form.attachedBytes(), GLUserFeedbackClient::kMaxTotalBytes - archive.size() + 1);
    form.deleteFile1();

    QVERIFY(tickDiagnostics(form));
    QVERIFY(box->isChecked());
    QCOMPARE(row->text(), QString("overlaydesk-diagnostics-2024-05-01-1032.tar.gz(300.00KB)"));
    QCOMPARE(row->toolTip(), QString("overlaydesk-diagnostics-2024-05-01-1032.tar.gz"));
    QCOMPARE(form.attachedBytes(), qint64(archive.size()));
    QCOMPARE(form.diagnosticsArchive(), archive);
    // And a file that would pass the 5 MB with it is refused.
    writeFile(dir.filePath("rest.bin"), GLUserFeedbackClient::kMaxTotalBytes - archive.size() + 1);
    QCOMPARE(form.attachFile(dir.filePath("rest.bin")), QString("File size must less than 5M bytes!"));

    box->click();
    QVERIFY(!box->isChecked() && !row->isVisible());
    QCOMPARE(form.attachedBytes(), qint64(0));
    QVERIFY(form.diagnosticsArchive().isEmpty());
}

// Submit waits for the archive, saying so beside itself.
void TestVoxboxWindow::diagnostics_submitWaitsForTheArchive()
{
    const QString name = channelName();
    QLocalServer slow;
    QVERIFY(slow.listen(name));
    GLUserFeedbackClient form;
    form.show();
    form.diagnosticsRequest()->setServerName(name);
    form.diagnosticsRequest()->setTimeout(20000);
    namedChild<QTextEdit>(&form, "textEdit")->setPlainText("it hangs");
    namedChild<QLineEdit>(&form, "lineEdit")->setText("me@example.net");
    auto *submit = namedChild<QPushButton>(&form, "pushButtonSubmit");
    auto *hint = namedChild<QLabel>(&form, "labelSubmitHint");
    auto *row = namedChild<QLabel>(&form, "labelDiagnostics");
    QVERIFY(submit->isEnabled());

    namedChild<QCheckBox>(&form, "checkBoxDiagnostics")->click();
    QVERIFY(form.diagnosticsRequest()->isRunning());
    QCOMPARE(row->text(), QString("Asking overlaydesk for its diagnostics..."));
    QVERIFY(!submit->isEnabled());
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QString("Waiting for the diagnostics"));
    QVERIFY(hint->heightForWidth(hint->width()) <= hint->height());

    // Unticked while it waits: the request ends, Submit is back.
    namedChild<QCheckBox>(&form, "checkBoxDiagnostics")->click();
    QVERIFY(!form.diagnosticsRequest()->isRunning());
    QVERIFY(submit->isEnabled());
    QVERIFY(!row->isVisible());
}

// The archive overlaydesk made from its parts reaches the server as one more
// file of the submission, byte for byte, and reads back part by part.
void TestVoxboxWindow::window_diagnosticsArriveIntactAsOneMoreFile()
{
    FtpTestServer ftpServer;
    QVERIFY(ftpServer.isRunning());
    DiagnosticsBundle bundle;
    bundle.add(QStringLiteral("Versions"), QStringLiteral("versions.txt"),
               [](qint64) { return QByteArray("program: overlaydesk 1.0.0\n"); });
    bundle.add(QStringLiteral("Link record"), QStringLiteral("link-record.csv"),
               [](qint64) { return QByteArray("# traffic record, format 1\n") + QByteArray(200000, '7'); });
    DiagnosticsChannel channel(bundle);
    const QString name = channelName();
    QVERIFY(channel.listen(name));

    GLMainWidget window;
    window.show();
    auto *form = window.findChild<GLUserFeedbackClient *>();
    auto *status = window.findChild<GLUploadStatus *>();
    form->engine()->setServer(ftpServer.account());
    form->diagnosticsRequest()->setServerName(name);
    writeFile(dir.filePath("trace.bin"), 100);
    QCOMPARE(form->attachFile(dir.filePath("trace.bin")), QString());
    QVERIFY(tickDiagnostics(*form));
    const QByteArray archive = form->diagnosticsArchive();
    QVERIFY(!archive.isEmpty());
    namedChild<QLineEdit>(form, "lineEdit")->setText("me@example.net");
    namedChild<QTextEdit>(form, "textEdit")->setPlainText("it hangs");
    namedChild<QPushButton>(form, "pushButtonSubmit")->click();

    QTRY_VERIFY_WITH_TIMEOUT(namedChild<QLabel>(status, "labelText3")->isVisible(), 20000);
    const QDir stored(ftpServer.root() + QLatin1Char('/') + form->engine()->submissionDirectory());
    QCOMPARE(stored.entryList(QDir::Files, QDir::Name), (QStringList{"1.bin", "2.gz", "user_advice.txt"}));
    QFile file(stored.filePath("2.gz"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == archive);
    const ArchiveContents contents = ArchiveContents::read(stored.filePath("2.gz"));
    QVERIFY2(contents.error.isEmpty(), qPrintable(contents.error));
    QCOMPARE(contents.files.size(), 2);
    for (auto it = contents.files.cbegin(); it != contents.files.cend(); ++it) {
        if (it.key().endsWith(QLatin1String("/link-record.csv")))
            QCOMPARE(it.value().size(), qsizetype(27 + 200000));
        else
            QCOMPARE(it.value(), QByteArray("program: overlaydesk 1.0.0\n"));
    }
}

QTEST_MAIN(TestVoxboxWindow)
#include "tst_voxboxwindow.moc"
