#include "commandline.h"

#include <QCoreApplication>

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
    // Errors (Qt's own options are unknown here) are left to process().
    (void)parser.parse(arguments);
    const bool wantsVersion = parser.isSet(QStringLiteral("version"));
    const bool wantsHelp = parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
    if (!wantsVersion && !wantsHelp)
        return;

    // showHelp() and showVersion() need an application object; a core one needs no display.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(version);
    if (wantsVersion)
        parser.showVersion();
    parser.showHelp(0);
}

void CommandLine::process(const QCoreApplication &app)
{
    parser.process(app);
}
