/*
 * Drives SceneRunner over short lists of scenes and checks what it reports. play() builds a runner
 * for English alone and spies on its pictureWritten, pictureFailed and finished signals. It then
 * starts the runner, spins the event loop until finished or two minutes pass, and gathers the
 * written file names and failure messages into a Run. scene() makes a scene from a name, its steps
 * and the path of the widget to picture. The cases check three things: a broken scene fails once,
 * naming its step and reason, while the next scene still gets its picture; a modal dialog left
 * open is pictured and closed; and a visible tool tip lands in the picture.
 */
#include "mainwidget.h"
#include "scenerunner.h"
#include "startup.h"
#include "widgetpath.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

// Lets Steps be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Steps)

class tst_SceneRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void brokenScene_failsNamingStepAndReason_nextSceneStillDrawn_data();
    void brokenScene_failsNamingStepAndReason_nextSceneStillDrawn();
    void modalWindowLeftOpen_isPicturedThenClosedAndRunGoesOn();
    void toolTipOverPicturedWidget_isDrawnIntoPicture();

private:
    // written holds bare file names in the order pictureWritten arrived, failed holds each
    // pictureFailed message, and finished is true only if finished came within the wait.
    struct Run
    {
        QStringList written;
        QStringList failed;
        bool finished = false;
    };
    static Scene scene(const QString &name, const Steps &steps, const QString &grab);
    static Run play(std::vector<Scene> scenes, const QString &folder);
};

void tst_SceneRunner::initTestCase()
{
    Startup::registerResources();
}

Scene tst_SceneRunner::scene(const QString &name, const Steps &steps, const QString &grab)
{
    // The cases expect each scene's picture as <name>.png in the folder; the setup is the default
    // one.
    return {name, QString(), name, Stage::Setup(), steps, grab};
}

tst_SceneRunner::Run tst_SceneRunner::play(std::vector<Scene> scenes, const QString &folder)
{
    Run run;
    // English is the only language listed, so each scene is played once and its failures carry the
    // "(en)" tag the cases match.
    SceneRunner runner(std::move(scenes), {AppSettings::English}, folder);
    QSignalSpy written(&runner, &SceneRunner::pictureWritten);
    QSignalSpy failed(&runner, &SceneRunner::pictureFailed);
    QSignalSpy finished(&runner, &SceneRunner::finished);
    // A spy that could not connect would make every later check meaningless; the message in failed
    // makes the callers' checks fail with it.
    if (!written.isValid() || !failed.isValid() || !finished.isValid()) {
        run.failed << QStringLiteral("invalid signal spy");
        return run;
    }
    runner.start();
    // wait() keeps the event loop running, which the runner's steps and pictures need; a run that
    // never finishes leaves finished false after 120 s.
    run.finished = finished.wait(120000);
    for (const QList<QVariant> &signal : std::as_const(written))
        run.written << QFileInfo(signal.first().toString()).fileName();
    for (const QList<QVariant> &signal : std::as_const(failed))
        run.failed << signal.first().toString();
    return run;
}

void tst_SceneRunner::brokenScene_failsNamingStepAndReason_nextSceneStillDrawn_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("grab");
    // failure is a piece the message must contain; some rows give the whole message, others only
    // its tail.
    QTest::addColumn<QString>("failure");

    const QString window = QStringLiteral("mainWidget");
    // Steps are counted from 1 and named by what they do; a bare name is searched in every window.
    QTest::newRow("clicked widget gone")
        << Steps{Do::click(QStringLiteral("noSuchButton"))} << window
        << QStringLiteral("broken (en): step 1 \"click noSuchButton\": no widget named \"noSuchButton\" in any window");
    // A path with a slash is searched only below its first part.
    QTest::newRow("gone from below its window")
        << Steps{Do::click(QStringLiteral("mainWidget/noSuchButton"))} << window
        << QStringLiteral("no widget named \"noSuchButton\" in \"mainWidget\"");
    QTest::newRow("name not unique")
        << Steps{Do::act(QStringLiteral("add two twins"),
                         [](Stage &stage) {
                             for (int i = 0; i < 2; ++i)
                                 (new QLabel(&stage.window()))->setObjectName(QStringLiteral("twin"));
                         }),
                 Do::click(QStringLiteral("twin"))}
        << window << QStringLiteral("step 2 \"click twin\": 2 widgets named \"twin\" in any window (mainWidget/twin, mainWidget/twin)");
    // The reason given by the last notYet is carried into the timeout message.
    QTest::newRow("condition never holds")
        << Steps{Do::waitUntil(QStringLiteral("the moon is blue"),
                               [](Stage &) { return StepOutcome::notYet(QStringLiteral("it is grey")); }, 300)}
        << window << QStringLiteral("step 1 \"wait until the moon is blue\": not within 300 ms: it is grey");
    // Only the part naming the label is matched, not the text it shows instead.
    QTest::newRow("text never shown")
        << Steps{Do::waitForText(QStringLiteral("statusLabel"), "statusWidget", "Connected", 300)} << window
        << QStringLiteral("not within 300 ms: statusLabel shows");
    // A widget type with no text to read is refused by its class name.
    QTest::newRow("text asked of a widget without one")
        << Steps{Do::waitForText(QStringLiteral("pageStack"), "statusWidget", "Connected", 300)} << window
        << QStringLiteral("\"pageStack\" is a QStackedWidget, which shows no text");
    // The button exists but sits on a page not shown, so the click waits for it until its patience
    // runs out.
    QTest::newRow("hidden page's button") << Steps{Do::click(QStringLiteral("pushButtonOpenFile"))} << window
                                          << QStringLiteral("\"pushButtonOpenFile\" is not shown");
    // With no steps, the failure comes from taking the picture itself, reported as "the picture".
    QTest::newRow("pictured widget gone")
        << Steps{} << QStringLiteral("noSuchWindow")
        << QStringLiteral("broken (en): the picture: no widget named \"noSuchWindow\" in any window");
}

void tst_SceneRunner::brokenScene_failsNamingStepAndReason_nextSceneStillDrawn()
{
    QFETCH(Steps, steps);
    QFETCH(QString, grab);
    QFETCH(QString, failure);
    // The hidden button's step waits for it to be shown: a short patience keeps the case short.
    for (Step &step : steps)
        step.patienceMs = qMin(step.patienceMs, 300);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The good scene after the broken one shows the run goes on past a failure.
    const Run run = play({scene(QStringLiteral("broken"), steps, grab),
                          scene(QStringLiteral("good"), Steps{}, QStringLiteral("mainWidget"))},
                         folder.path());

    QVERIFY(run.finished);
    QCOMPARE(run.failed.size(), 1);
    QVERIFY2(run.failed.first().startsWith(QLatin1String("broken (en): ")), qPrintable(run.failed.first()));
    QVERIFY2(run.failed.first().contains(failure), qPrintable(run.failed.first()));
    QCOMPARE(run.written, QStringList{QStringLiteral("good.png")});
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("broken.png"))));
    // 850 by 600 is the size the main window is pictured at.
    QCOMPARE(QImage(folder.filePath(QStringLiteral("good.png"))).size(), QSize(850, 600));
}

void tst_SceneRunner::modalWindowLeftOpen_isPicturedThenClosedAndRunGoesOn()
{
    QSize dialogSize;
    const Steps steps{
        Do::clickItem(QStringLiteral("pageList"), "toolWidget", "Info"),
        // Its exec() runs until the dialog closes: the steps after it go on inside.
        Do::click(QStringLiteral("labelUpdateFirmware")),
        Do::waitForVisible(QStringLiteral("BootflashDialog")),
        Do::act(QStringLiteral("note the dialog's size"),
                [&dialogSize](Stage &) {
                    // The size is read while the dialog is open, to compare with the picture's
                    // size later.
                    dialogSize = WidgetPath::find(QStringLiteral("BootflashDialog")).widget->size();
                }),
    };
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Run run = play({scene(QStringLiteral("dialog"), steps, QStringLiteral("BootflashDialog")),
                          scene(QStringLiteral("after"), Steps{}, QStringLiteral("mainWidget"))},
                         folder.path());

    QVERIFY(run.finished);
    QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed.join(QLatin1Char('\n'))));
    // after.png following dialog.png shows the run went on once the dialog was closed.
    QCOMPARE(run.written, (QStringList{QStringLiteral("dialog.png"), QStringLiteral("after.png")}));
    QVERIFY(dialogSize.isValid());
    QCOMPARE(QImage(folder.filePath(QStringLiteral("dialog.png"))).size(), dialogSize);
    // When the run is over, no top-level window may still be shown, the main window included;
    // describe names any that is.
    for (const QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(WidgetPath::describe(window)));
}

void tst_SceneRunner::toolTipOverPicturedWidget_isDrawnIntoPicture()
{
    // A point inside the 850 by 600 window, where the tip is asked to appear.
    const QPoint tipAt(400, 300);
    QImage tip;
    QPoint tipOffset;
    // The condition is polled: a call that finds no tip asks for one and answers notYet, and a
    // later call, once a tool-tip window is visible, grabs it and answers done.
    const Steps steps{
        Do::waitUntil(QStringLiteral("a tool tip over the window"), [&](Stage &stage) {
            mainWidget &window = stage.window();
            for (QWidget *shown : QApplication::topLevelWidgets()) {
                if (shown->isVisible() && shown->windowType() == Qt::ToolTip) {
                    tip = shown->grab().toImage();
                    // The tip's place relative to the window's top-left: with the window at (100,
                    // 100) and the tip at (505, 420) on screen, the offset is (405, 320).
                    tipOffset = shown->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0));
                    return StepOutcome::done();
                }
            }
            QToolTip::showText(window.mapToGlobal(tipAt), QStringLiteral("drawn over the picture"), &window);
            return StepOutcome::notYet(QStringLiteral("no tool tip shown"));
        }),
    };
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Run run = play({scene(QStringLiteral("tip"), steps, QStringLiteral("mainWidget"))}, folder.path());

    QVERIFY(run.finished);
    QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed.join(QLatin1Char('\n'))));
    QVERIFY(!tip.isNull());
    // Converted to the tip's format so both sides of the comparison below hold pixels in the same
    // format.
    const QImage picture = QImage(folder.filePath(QStringLiteral("tip.png"))).convertToFormat(tip.format());
    // The tip must lie wholly inside the picture, so the copy below holds only picture pixels.
    QVERIFY(QRect(QPoint(0, 0), picture.size()).contains(QRect(tipOffset, tip.size())));
    // The picture's pixels under the tip must equal the tip's own grab, which shows the tip was
    // drawn over the window.
    QCOMPARE(picture.copy(QRect(tipOffset, tip.size())), tip);
}

QTEST_MAIN(tst_SceneRunner)
#include "tst_scenerunner.moc"
