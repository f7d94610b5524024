#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QCommandLineParser>
#include <QString>

class QCoreApplication;

// The command line of a program: --help and --version, as Qt programs have
// them, plus the program's own options. Qt's own options (-platform, -style...)
// are taken by the application object before process() sees them.
class CommandLine
{
public:
    explicit CommandLine(const QString &description);

    void addOption(const QCommandLineOption &option);

    // Answers --help or --version before any window or application object
    // exists, so both work without a display and while another copy of the
    // program runs: prints the answer and ends the process with 0. An unknown
    // option or a missing value (Qt's own options aside) is refused here too,
    // as process() refuses it, for a program started without a display would
    // abort in the application object first. Returns otherwise.
    void answerInformationRequests(int argc, char **argv, const QString &programName, const QString &version);

    // Reads what the application object left: an unknown option or a missing
    // value prints the usual message and ends the process with 1.
    void process(const QCoreApplication &app);

    bool isSet(const QString &name) const { return parser.isSet(name); }
    QString value(const QString &name) const { return parser.value(name); }

private:
    QCommandLineParser parser;
};

#endif
