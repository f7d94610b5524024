// qorpictures [--out FOLDER] [--lang en|zh]... [--scene NAME]... [--list]
// Draws the README's pictures from overlaydesk's own windows, built in this
// process against the simulated module (and the demo's update server where a
// picture needs it), offscreen unless QT_QPA_PLATFORM says otherwise.
// Exit status: 0 every picture written; 1 a scene failed (each failure is
// named on standard error); 2 bad arguments.
#include "scenerunner.h"
#include "scenes.h"
#include "startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says so for every masked or raised window: noise
// here, where nothing is on a screen anyway.
void withoutOffscreenNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    defaultHandler(type, context, message);
}

int badArguments(const QString &message)
{
    std::fprintf(stderr, "qorpictures: %s (see --help)\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // The same pictures on every machine: no desktop's fonts, scaling or theme.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultHandler = qInstallMessageHandler(withoutOffscreenNotes);
    Startup::registerResources();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws the README's pictures from overlaydesk's windows against the simulated module.\n"
                       "Exit status: 0 every picture written; 1 a scene failed; 2 bad arguments."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Where the pictures go (default: here)."),
                                       QStringLiteral("folder"), QStringLiteral("."));
    const QCommandLineOption langOption(QStringLiteral("lang"),
                                        QStringLiteral("en or zh; may be repeated (default: both)."),
                                        QStringLiteral("language"));
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
                                         QStringLiteral("Only this scene; may be repeated (default: all)."),
                                         QStringLiteral("name"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Lists the scenes and exits."));
    parser.addOptions({outOption, langOption, sceneOption, listOption});
    if (!parser.parse(QCoreApplication::arguments()))
        return badArguments(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        return badArguments(QStringLiteral("unexpected %1").arg(parser.positionalArguments().first()));

    std::vector<Scene> scenes = readmeScenes();
    if (parser.isSet(listOption)) {
        for (const Scene &scene : scenes) {
            std::printf("%-16s %-22s %s\n", qPrintable(scene.name),
                        qPrintable(SceneRunner::fileName(scene, AppSettings::English)), qPrintable(scene.summary));
        }
        return 0;
    }

    QList<AppSettings::Language> languages;
    for (const QString &code : parser.values(langOption)) {
        const AppSettings::Language language = code == QLatin1String("zh") ? AppSettings::Chinese : AppSettings::English;
        if (code != QLatin1String("en") && code != QLatin1String("zh"))
            return badArguments(QStringLiteral("unknown language %1").arg(code));
        if (!languages.contains(language))
            languages << language;
    }
    if (languages.isEmpty())
        languages = {AppSettings::English, AppSettings::Chinese};

    const QStringList chosen = parser.values(sceneOption);
    for (const QString &name : chosen) {
        if (std::none_of(scenes.begin(), scenes.end(), [&](const Scene &scene) { return scene.name == name; }))
            return badArguments(QStringLiteral("no scene %1 (--list names them)").arg(name));
    }
    if (!chosen.isEmpty()) {
        scenes.erase(std::remove_if(scenes.begin(), scenes.end(),
                                    [&](const Scene &scene) { return !chosen.contains(scene.name); }),
                     scenes.end());
    }

    Startup::applyLookAndIdentity(app);

    // Downloads and other files the program keeps in its working directory land in a folder of the run's own.
    const QString outputFolder = QDir(parser.value(outOption)).absolutePath();
    const QString startFolder = QDir::currentPath();
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "qorpictures: no working folder in %s\n", qPrintable(QDir::tempPath()));
        return 1;
    }

    SceneRunner runner(std::move(scenes), languages, outputFolder);
    QObject::connect(&runner, &SceneRunner::pictureWritten, [](const QString &path) {
        std::printf("wrote %s\n", qPrintable(QDir::toNativeSeparators(path)));
        std::fflush(stdout);
    });
    QObject::connect(&runner, &SceneRunner::pictureFailed, [](const QString &message) {
        std::fprintf(stderr, "qorpictures: %s\n", qPrintable(message));
    });
    QObject::connect(&runner, &SceneRunner::finished, &app, &QCoreApplication::quit);
    runner.start();
    app.exec();

    QDir::setCurrent(startFolder);
    return runner.failureCount() > 0 ? 1 : 0;
}
