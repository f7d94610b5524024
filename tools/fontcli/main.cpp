// qorfont: the program's own font reader and writer on the command line.
#include "fontsheet.h"
#include "mcmfontfile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// These are the values main returns. Refused covers both read and write failures; BadArguments
// covers every command-line problem.
enum ExitStatus { Done = 0, Refused = 1, BadArguments = 2 };

const char usage[] =
    "usage: qorfont check FILE.mcm\n"
    "       qorfont to-png FILE.mcm OUT.png [--scale N]\n"
    "       qorfont from-png IN.png OUT.mcm\n"
    "       qorfont --help | --version\n"
    "\n"
    "check     reads a MAX7456 font file (\"MAX7456\", then 64 lines of eight 0/1 for each of\n"
    "          the 256 characters) and names the line and the reason when it is refused.\n"
    "to-png    writes the font as a sheet of 16 x 16 characters of 12 x 18 pixels (192 x 288),\n"
    "          each pixel N x N with --scale N (1 to 8): black, white, and the two transparent\n"
    "          values as mid-grey #808080 (01) and fully transparent (11).\n"
    "from-png  reads such a sheet, at any of those scales (each block read at its centre):\n"
    "          alpha below 128 is transparent; otherwise grey = (11 R + 16 G + 5 B) / 32 is\n"
    "          black below 64, white from 192, transparent between. Padding is 01010101.\n"
    "\n"
    "Output takes its name only when complete (an earlier file stays on failure); only a new or\n"
    "a regular file is written, never the input file.\n"
    "\n"
    "Options may stand anywhere; after \"--\" every argument is a file name.\n"
    "\n"
    "Exit status: 0 done, 1 a file refused or not written, 2 bad arguments.\n";

// Prints the reason, then the whole usage text, to standard error. It returns the status so
// callers can write return badArguments(...).
int badArguments(const char *why)
{
    std::fprintf(stderr, "qorfont: %s\n%s", why, usage);
    return BadArguments;
}

// Only the error's message is printed, without the usage text, since the arguments themselves were
// accepted.
int refused(const FontFileError &error)
{
    std::fprintf(stderr, "qorfont: %s\n", qPrintable(error.message()));
    return Refused;
}

// The command line: options anywhere, "--" ends them, the rest are the command and its files.
struct Arguments
{
    bool help = false;
    bool version = false;
    bool scaleGiven = false;
    QString scaleText;
    QStringList operands;
    QString unknownOption;
};

// Walks the arguments once. A lone "-" is an operand, and so is everything after "--". "--scale"
// takes the next argument as its value, whatever it looks like. A trailing "--scale" leaves the
// text empty, which later fails to parse. Only the first unknown option is kept, for the error
// message.
Arguments parseArguments(const QStringList &arguments)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-'))) {
            parsed.operands << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            parsed.help = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            parsed.version = true;
        } else if (argument == QLatin1String("--scale")) {
            parsed.scaleGiven = true;
            if (i + 1 < arguments.size())
                parsed.scaleText = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--scale="))) {
            parsed.scaleGiven = true;
            parsed.scaleText = argument.mid(8);
        } else if (parsed.unknownOption.isEmpty()) {
            parsed.unknownOption = argument;
        }
    }
    return parsed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name.
    const Arguments arguments = parseArguments(app.arguments().mid(1));
    // Help and version are checked before any error, so they win even over an unknown option or a
    // missing command.
    if (arguments.help) {
        std::fputs(usage, stdout);
        return Done;
    }
    if (arguments.version) {
        std::printf("qorfont %s\n", QOR_VERSION);
        return Done;
    }
    if (!arguments.unknownOption.isEmpty())
        return badArguments(qPrintable(QStringLiteral("unknown option %1").arg(arguments.unknownOption)));
    QStringList args = arguments.operands;
    if (args.isEmpty())
        return badArguments("no command");

    int scale = 1;
    // This check runs before the command is taken off the list, so args.at(0) is still the
    // command. --scale with check or from-png is refused even when its value is valid.
    if (arguments.scaleGiven) {
        if (args.at(0) != QLatin1String("to-png"))
            return badArguments("--scale goes with to-png only");
        bool number = false;
        scale = arguments.scaleText.toInt(&number);
        // Values such as "3x", "0" or "9" are refused here.
        if (!number || scale < 1 || scale > FontSheet::MaxScale)
            return badArguments("--scale takes a whole number from 1 to 8");
    }

    // From here on, args holds only the file operands, and each command checks their count.
    const QString command = args.takeFirst();
    OsdFont font;
    FontFileError error;
    if (command == QLatin1String("check")) {
        if (args.size() != 1)
            return badArguments("check takes one file");
        if (!McmFontFile::read(args.at(0), &font, &error))
            return refused(error);
        std::printf("%s: a font of 256 characters\n", qPrintable(args.at(0)));
        return Done;
    }
    if (command == QLatin1String("to-png")) {
        if (args.size() != 2)
            return badArguments("to-png takes a font file and a picture file");
        // The calls short-circuit: the sheet is written only if the font was read. Whichever call
        // failed has filled error.
        if (!McmFontFile::read(args.at(0), &font, &error)
            || !FontSheet::write(args.at(1), font, scale, &error, args.at(0)))
            return refused(error);
        return Done;
    }
    if (command == QLatin1String("from-png")) {
        if (args.size() != 2)
            return badArguments("from-png takes a picture file and a font file");
        // The font file is written only if the sheet was read, so a failed read leaves any
        // existing output untouched.
        if (!FontSheet::read(args.at(0), &font, &error) || !McmFontFile::write(args.at(1), font, &error, args.at(0)))
            return refused(error);
        return Done;
    }
    // Reached for any first operand that names none of the three commands.
    return badArguments("unknown command");
}
