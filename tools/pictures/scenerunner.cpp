/*
 * Plays the pictures as a state machine on a 20 ms timer: each tick looks at the phase and sets up
 * a stage, tries the current step, grabs the picture, or closes the scene's windows. The
 * constructor expands languages times scenes into one flat list of pictures. `current` indexes
 * that list and `step` indexes the scene's steps, while `stepClock` and `closeClock` time the step
 * patience and the closing. Every failure goes through fail(), which counts it and still moves to
 * Closing so the next picture plays. Only a window that will not close in time ends the run early.
 */
#include "scenerunner.h"

#include "mainwidget.h"
#include "widgetpath.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QToolTip>
#include <QWidget>

namespace {

QString languageCode(AppSettings::Language language)
{
    return language == AppSettings::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

// Tool tips and menus are windows of their own: QWidget::grab() leaves them
// out. Those over the pictured widget are drawn on top, where they are.
void drawPopupsOver(QPixmap *picture, const QWidget *pictured)
{
    // The area is in global coordinates, so it compares directly with where each popup window
    // sits.
    const QRect area(pictured->mapToGlobal(QPoint(0, 0)), pictured->size());
    QPainter painter(picture);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // Hidden windows are skipped, and so is the pictured widget's own window, which grab()
        // already drew. Anything that is neither a tool tip nor a popup is skipped as well.
        if (!window->isVisible() || window == pictured->window() || (type != Qt::ToolTip && type != Qt::Popup))
            continue;
        const QRect place(window->mapToGlobal(QPoint(0, 0)), window->size());
        // Example: the widget is at global (100,50) and a tool tip is at (130,90), so the tip is
        // drawn at (30,40) in the picture. Anything past the picture's edge is clipped by the
        // painter.
        if (place.intersects(area))
            painter.drawPixmap(place.topLeft() - area.topLeft(), window->grab());
    }
}

} // namespace

SceneRunner::SceneRunner(std::vector<Scene> scenesToPlay, const QList<AppSettings::Language> &languages,
                         const QString &outputFolder, QObject *parent)
    : QObject(parent)
    , scenes(std::move(scenesToPlay))
    , outputFolder(outputFolder)
{
    // Language is the outer loop, so all pictures of one language come first. With two languages
    // and three scenes, one of them not forUser, that makes 3 + 2 = 5 pictures. Each Picture
    // points into `scenes`, which is never resized after this, so the pointers stay valid.
    for (const AppSettings::Language language : languages) {
        for (const Scene &scene : scenes) {
            if (scene.forUser || language == AppSettings::English)
                pictures.push_back({&scene, language});
        }
    }
    ticker.setInterval(TickMs);
    connect(&ticker, &QTimer::timeout, this, &SceneRunner::tick);
}

SceneRunner::~SceneRunner() = default;

QString SceneRunner::fileName(const Scene &scene, AppSettings::Language language)
{
    // Example: fileBase "pictures/fonts-uploading" in Chinese gives
    // "pictures/fonts-uploading_zh.png". grabPicture makes the subfolder.
    const QString suffix = language == AppSettings::English ? QString() : QLatin1Char('_') + languageCode(language);
    return scene.fileBase + suffix + QStringLiteral(".png");
}

QString SceneRunner::pictureName() const
{
    // Called only from fail() and closeScene(), while `current` is still in range.
    const Picture &picture = pictures[current];
    return QStringLiteral("%1 (%2)").arg(picture.scene->name, languageCode(picture.language));
}

void SceneRunner::start()
{
    // Each scene's window goes once its picture is taken, and the run goes on.
    QApplication::setQuitOnLastWindowClosed(false);
    current = 0;
    phase = Phase::Between;
    ticker.start();
}

void SceneRunner::tick()
{
    switch (phase) {
    case Phase::Between:
        // With no pictures at all, the first tick finishes the run.
        if (current < pictures.size())
            beginPicture();
        else
            finish();
        break;
    case Phase::Stepping:
        attemptStep();
        break;
    case Phase::Grabbing:
        grabPicture();
        break;
    case Phase::Closing:
        closeScene();
        break;
    case Phase::Done:
        break;
    }
}

void SceneRunner::beginPicture()
{
    const Picture &picture = pictures[current];
    stage = std::make_unique<Stage>(picture.scene->setup, picture.language);
    step = 0;
    stepClock.start();
    // Stepping is set before setUp(), so that a failure's switch to Closing wins and closeScene()
    // tears the half-built stage down.
    phase = Phase::Stepping;
    if (!stage->setUp())
        fail(QStringLiteral("setting up: %1").arg(stage->errorString()));
}

void SceneRunner::attemptStep()
{
    const Steps &steps = pictures[current].scene->steps;
    if (step >= steps.size()) {
        // The grab follows on the next tick.
        phase = Phase::Grabbing;  // one more tick: what the last step caused is drawn first
        return;
    }
    const Step &now = steps[step];
    // Each step is tried at most once per tick, and NotYet tries it again on the next tick.
    const StepOutcome outcome = now.attempt(*stage);
    switch (outcome.kind) {
    case StepOutcome::Done:
        ++step;
        // Each step's patience counts from when the step before it finished, or from the stage's
        // setup for the first step.
        stepClock.start();
        break;
    case StepOutcome::Failed:
        fail(QStringLiteral("step %1 \"%2\": %3").arg(step + 1).arg(now.what, outcome.detail));
        break;
    case StepOutcome::NotYet:
        // Example: a patience of 35000 ms at 20 ms ticks allows about 1750 attempts. The failure
        // then reports the last attempt's detail.
        if (stepClock.elapsed() > now.patienceMs) {
            fail(QStringLiteral("step %1 \"%2\": not within %3 ms: %4")
                     .arg(step + 1)
                     .arg(now.what)
                     .arg(now.patienceMs)
                     .arg(outcome.detail));
        }
        break;
    }
}

void SceneRunner::grabPicture()
{
    const QString path = QDir(outputFolder).filePath(fileName(*pictures[current].scene, pictures[current].language));
    const WidgetPath::Found found = WidgetPath::find(pictures[current].scene->grab);
    if (!found.widget) {
        fail(QStringLiteral("the picture: %1").arg(found.error));
        return;
    }
    if (!found.widget->isVisible()) {
        fail(QStringLiteral("the picture: \"%1\" is not shown").arg(pictures[current].scene->grab));
        return;
    }
    QPixmap picture = found.widget->grab();
    if (picture.isNull()) {
        fail(QStringLiteral("the picture: \"%1\" drew nothing").arg(pictures[current].scene->grab));
        return;
    }
    drawPopupsOver(&picture, found.widget);

    // Whole or not at all: an earlier picture stays until the new one is complete.
    QSaveFile file(path);
    // The folder is made first, because fileBase may name a subfolder. QSaveFile writes to a
    // temporary file and replaces the target only on commit().
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG")
        || !file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    emit pictureWritten(path);
    // ClosePatienceMs counts from the end of the picture.
    closeClock.start();
    phase = Phase::Closing;
}

void SceneRunner::fail(const QString &why)
{
    ++failures;
    emit pictureFailed(QStringLiteral("%1: %2").arg(pictureName(), why));
    closeClock.start();
    phase = Phase::Closing;
}

void SceneRunner::closeScene()
{
    QToolTip::hideText();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // hasWindow() covers a stage whose setUp() failed before the main window existed. The main
        // window is left for the stage's own teardown.
        if (!window->isVisible() || (stage->hasWindow() && window == &stage->window()))
            continue;
        window->close();
        // One that refuses (busy) is hidden all the same: that ends its exec() too.
        if (window->isVisible())
            window->hide();
    }
    // A modal window's exec() is still on the stack until its loop returns to it.
    if (stage->inputsInProgress() > 0) {
        // This runs on every tick, closing the windows again each time, until the inputs return or
        // 10000 ms (500 ticks) have passed.
        if (closeClock.elapsed() <= ClosePatienceMs)
            return;
        ++failures;
        emit pictureFailed(QStringLiteral("%1: a window did not close within %2 ms; the remaining scenes are not played")
                               .arg(pictureName())
                               .arg(ClosePatienceMs));
        // Its input is still running on the stack below: the stage must outlive it.
        (void)stage.release();
        // `current` is not advanced, so no later picture is played.
        finish();
        return;
    }
    // The stage is destroyed only here, once no input it posted is still on the stack.
    stage.reset();
    ++current;
    phase = Phase::Between;
}

void SceneRunner::finish()
{
    // main() connects finished() to the application's quit.
    ticker.stop();
    phase = Phase::Done;
    emit finished();
}
