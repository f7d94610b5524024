/*
 * Answers help and version requests before any GUI application object exists, by parsing argv with
 * Qt's own toolkit options stripped, so they are not taken for unknown options. The full parse
 * with the real application object comes later through process(); options must be added before
 * either call.
 */
#include "commandline.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The options the application object takes for itself (QGuiApplication,
// QApplication and the X11 platform), written with one dash or two.
bool isQtOption(const QString &argument, bool *takesValue)
{
    static const QStringList withValue{
        QStringLiteral("platform"),  QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),    QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"),        QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("display"),          QStringLiteral("geometry"),
        QStringLiteral("name"),      QStringLiteral("title"),             QStringLiteral("visual"),
        QStringLiteral("ncols"),
    };
    static const QStringList flags{
        QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("cmap"),
        QStringLiteral("nograb"),  QStringLiteral("dograb"),      QStringLiteral("qmljsdebugger"),
    };
    if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--"))
        return false;
    // One dash or two are accepted, and a value attached with '=' is cut off before the name is
    // looked up.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    const bool valueAttached = equals >= 0;
    if (valueAttached)
        name.truncate(equals);
    *takesValue = withValue.contains(name) && !valueAttached;
    return withValue.contains(name) || flags.contains(name);
}

// The arguments without Qt's own options and their values.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // Everything from -- on is kept as it stands, Qt-like options included.
        if (arguments.at(i) == QLatin1String("--")) {
            kept += arguments.mid(i);
            break;
        }
        bool takesValue = false;
        // Index 0 is the program name and is always kept.
        if (i > 0 && isQtOption(arguments.at(i), &takesValue)) {
            if (takesValue)
                ++i;
            continue;
        }
        kept << arguments.at(i);
    }
    return kept;
}

} // namespace

CommandLine::CommandLine(const QString &description)
{
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    parser.addOption(option);
}

void CommandLine::answerInformationRequests(int argc, char **argv, const QString &programName,
                                            const QString &version)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool parsed = parser.parse(withoutQtOptions(arguments));
    const bool wantsVersion = parser.isSet(QStringLiteral("version"));
    const bool wantsHelp = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
    // A parse error is let pass when help or version was asked, since answering those ends the
    // program anyway.
    if (!parsed && !wantsVersion && !wantsHelp) {
        // As QCommandLineParser::process() says it, and with its status.
        std::fprintf(stderr, "%s: %s\n", qPrintable(programName), qPrintable(parser.errorText()));
        std::exit(EXIT_FAILURE);
    }
    if (!wantsVersion && !wantsHelp)
        return;

    // showHelp() and showVersion() need an application object; a core one needs no display.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(version);
    // showVersion() and showHelp() both end the process, so help is shown only when no version was
    // asked, and this function returns only when neither was.
    if (wantsVersion)
        parser.showVersion();
    parser.showHelp(0);
}

void CommandLine::process(const QCoreApplication &app)
{
    // Parses the real application's arguments; help, version and errors are handled by
    // QCommandLineParser::process().
    parser.process(app);
}
