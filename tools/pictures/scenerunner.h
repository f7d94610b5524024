#ifndef SCENERUNNER_H
#define SCENERUNNER_H

#include "appsettings.h"
#include "scene.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

// Plays scenes one after the other on the running event loop and writes their
// pictures: for each, a fresh stage, its steps tried on a timer tick until
// each is done (bounded by its patience), the named widget grabbed with the
// tool tips and menus that lie over it, then every window but the main one
// closed and the stage torn down once no input it posted is still running.
// Driven by the tick rather than by waiting in place, so that a step may open
// a modal window and the following steps go on inside that window's loop.
class SceneRunner : public QObject
{
    Q_OBJECT

public:
    // The scenes are copied. Pictures go to outputFolder, made when missing.
    SceneRunner(std::vector<Scene> scenes, const QList<AppSettings::Language> &languages,
                const QString &outputFolder, QObject *parent = nullptr);
    ~SceneRunner() override;

    // Begins; finished() once every picture is written or has failed. The
    // application no longer quits when its last window closes.
    void start();
    int failureCount() const { return failures; }

    // "screenshot.png" in English, "screenshot_zh.png" in Chinese.
    static QString fileName(const Scene &scene, AppSettings::Language language);

    static constexpr int TickMs = 20;
    // How long closing a scene's windows may take before the run gives up.
    static constexpr int ClosePatienceMs = 10000;

signals:
    void pictureWritten(const QString &path);
    void pictureFailed(const QString &message);  ///< names the scene, the language, the step and why
    void finished();

private:
    enum class Phase { Between, Stepping, Grabbing, Closing, Done };
    struct Picture
    {
        const Scene *scene;
        AppSettings::Language language;
    };

    void tick();
    void beginPicture();
    void attemptStep();
    void grabPicture();
    void closeScene();
    void fail(const QString &why);
    void finish();
    QString pictureName() const;

    std::vector<Scene> scenes;
    std::vector<Picture> pictures;
    QString outputFolder;
    QTimer ticker;
    Phase phase = Phase::Between;
    size_t current = 0;  ///< index into pictures
    size_t step = 0;     ///< index into the current scene's steps
    QElapsedTimer stepClock;
    QElapsedTimer closeClock;
    std::unique_ptr<Stage> stage;
    int failures = 0;
};

#endif
