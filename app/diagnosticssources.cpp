/*
 * Each diagnostic part is registered in bundle() as a title, a file name and a function that makes
 * its bytes only when the bundle is collected, given a byte bound it may honour or ignore. The
 * constructor feeds the link's status signals into the status history that one part returns.
 * openWindow() and startChannel() hand a fresh bundle to a save window or to a listening channel.
 * The two static helpers turn a port check and an upgrade run's record into readable text.
 */
#include "diagnosticssources.h"

#include "appsettings.h"
#include "bootflashlib.h"
#include "diagnosticschannel.h"
#include "diagnosticswindow.h"
#include "linkstatus.h"
#include "portcheck.h"
#include "portinventory.h"
#include "settingscopy.h"
#include "systemreport.h"
#include "trafficrecordtext.h"
#include "upgradeevent.h"
#include "upgradelog.h"
#include "vuzivevovadu.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QtDebug>

namespace {

// Returned both for a record that never started and when an upgrade record yields no log line at
// all.
constexpr char NoUpgradeNote[] = "(no firmware upgrade has run since the program started)\n";

// Before the first upgrade the loader's record has not even started: a note
// says so, where a record of no time at all would mislead.
QByteArray upgradeRecordText(const TrafficLog &record, qint64 maxBytes)
{
    // Only a record with no valid start and no entries gets the note; entries without a start time
    // still go to the writer.
    if (!record.started.isValid() && record.entries.empty())
        return NoUpgradeNote;
    return TrafficRecordText::write(record, maxBytes);
}

// The bracketed tag of a finding's line; Note, and any value the switch does not name, give
// "note".
const char *severityName(PortFinding::Severity severity)
{
    switch (severity) {
    case PortFinding::Severity::Blocks: return "blocks";
    case PortFinding::Severity::Slows: return "slows";
    case PortFinding::Severity::Note: break;
    }
    return "note";
}

// One line of the upgrade log: the time in the run and the text, and how
// often the same text came in a row.
struct LogLine
{
    // The time of the first line in a run of repeats or progress updates: later ones change text
    // or repeats, never this.
    qint64 microseconds;
    QString text;
    int repeats;
    // True for a progress report, whose successor overwrites the text instead of adding a line.
    bool progress;
};

} // namespace

// The no-answer signal gets its own English sentence with the port's name, so it reads the same in
// every language.
DiagnosticsSources::DiagnosticsSources(VUZIVEVovadu *link, QObject *parent)
    : QObject(parent)
    , link(link)
{
    // The link's texts as codes with their English words: the same in every
    // language the user runs the program in.
    connect(link, &VUZIVEVovadu::statusChangedText, this, &DiagnosticsSources::noteStatus);
    connect(link, &VUZIVEVovadu::portError, this, &DiagnosticsSources::noteStatusText);
    connect(link, &VUZIVEVovadu::noAnswer, this, [this](const QString &portName) {
        history.add(QStringLiteral("no answer from the module on %1").arg(portName));
    });
}

// Null when startChannel() never ran, and deleting null does nothing.
DiagnosticsSources::~DiagnosticsSources()
{
    // The channel's bundle calls on this object: it goes first.
    delete answering;
}

void DiagnosticsSources::noteStatusText(const QString &text)
{
    history.add(text);
}

void DiagnosticsSources::noteStatus(quint16 code)
{
    history.add(linkStatusText(code));
}

// The lambdas that capture this read link and history when the bundle is collected, not now, so a
// bundle must not be collected after this object is gone. Only the sys.ini part narrows the bound,
// to the smaller of maxBytes and SettingsCopy::MaxBytes.
DiagnosticsBundle DiagnosticsSources::bundle() const
{
    DiagnosticsBundle parts;
    parts.add(tr("Versions of the suite, Qt and the system"), QStringLiteral("versions.txt"),
              [](qint64) { return SystemReport::text(QStringLiteral("overlaydesk")); });
    parts.add(tr("Serial ports, with their USB maker, product and serial number"), QStringLiteral("ports.csv"),
              [](qint64) { return PortInventory::csv(); });
    parts.add(tr("Port check of the chosen port"), QStringLiteral("port-check.txt"),
              [this](qint64) { return portCheckText(link->portName(), PortCheck()); });
    parts.add(tr("Settings (sys.ini)"), QStringLiteral("sys.ini"),
              [](qint64 maxBytes) { return SettingsCopy::read(AppSettings::filePath(), qMin(maxBytes, SettingsCopy::MaxBytes)); });
    parts.add(tr("What the link sent and received lately"), QStringLiteral("link-record.csv"),
              [this](qint64 maxBytes) { return TrafficRecordText::write(link->trafficRecord().snapshot(), maxBytes); });
    parts.add(tr("The last firmware upgrade's exchanges"), QStringLiteral("upgrade-record.csv"),
              [](qint64 maxBytes) { return upgradeRecordText(BootflashLib::lastUpgradeRecord(), maxBytes); });
    parts.add(tr("The last firmware upgrade's log"), QStringLiteral("upgrade-log.txt"),
              [](qint64) { return upgradeLogText(BootflashLib::lastUpgradeRecord()); });
    parts.add(tr("Status bar texts since the program started"), QStringLiteral("status-history.txt"),
              [this](qint64) { return history.text(); });
    return parts;
}

// The window is marked delete-on-close, so closing an earlier one lets it go and the QPointer
// turns null.
DiagnosticsWindow *DiagnosticsSources::openWindow(QWidget *parent)
{
    if (window)
        window->close();
    // The port check looks through the running programs: up to a second.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The DiagnosticsWindow constructor collects the bundle, so the wait cursor covers the making
    // of every part.
    window = new DiagnosticsWindow(bundle(), parent);
    QApplication::restoreOverrideCursor();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// The channel is made once and kept; after a failed listen a later call retries on the same
// channel. error is left untouched on success.
bool DiagnosticsSources::startChannel(QString *error)
{
    if (!answering)
        answering = new DiagnosticsChannel(bundle());
    if (answering->isListening() || answering->listen())
        return true;
    if (error)
        *error = answering->errorString();
    return false;
}

QByteArray DiagnosticsSources::portCheckText(const QString &portName, const PortCheck &check)
{
    if (portName.isEmpty())
        return "No port is chosen.\n";
    const QString device = PortCheck::devicePathForPort(portName);
    if (device.isEmpty())
        return QStringLiteral("%1 stands for no device on this system.\n").arg(portName).toUtf8();
    QString out = QStringLiteral("Port check of %1 (%2)\n").arg(portName, QDir::toNativeSeparators(device));
    for (const PortFinding &finding : check.checkDevice(device)) {
        out += QStringLiteral("[%1] %2\n").arg(QLatin1String(severityName(finding.severity)), finding.sentence);
        if (!finding.command.isEmpty())
            out += QStringLiteral("    command: %1\n").arg(finding.command);
    }
    return out.toUtf8();
}

// For the example line the groups are code 4, port 7 and the text "No such file or directory";
// with no ", port" part, group 2 is empty and reads as 0.
QByteArray DiagnosticsSources::upgradeLogText(const TrafficLog &upgradeRecord)
{
    // "report 4 PortOpenError, port 7: No such file or directory"
    static const QRegularExpression report(QStringLiteral("^report (\\d+) \\w*(?:, port (\\d+))?[^:]*(?:: (.*))?$"));

    std::vector<LogLine> lines;
    for (const TrafficEntry &entry : upgradeRecord.entries) {
        // Only notes and timeouts become log lines; the sent and received data of other entries is
        // skipped.
        if (entry.kind != TrafficEntry::Kind::Note && entry.kind != TrafficEntry::Kind::Timeout)
            continue;
        const QString note = QString::fromUtf8(entry.data);
        QString text;
        bool progress = false;
        const QRegularExpressionMatch match = report.match(note);
        if (!match.hasMatch()) {
            text = note;  // the run's own notes: its port and file, a stop
        } else if (match.captured(1).toInt() == UpgradeCode::Progress) {
            // A progress report without ", percent" gives an empty capture, so it reads "Upgrade
            // Progress: 0%".
            static const QRegularExpression percent(QStringLiteral(", percent (-?\\d+)"));
            text = QCoreApplication::translate("updatesettingpage", "Upgrade Progress: %1%")
                       .arg(percent.match(note).captured(1).toInt());
            progress = true;
        } else {
            const QString html = UpgradeLog::lineFor(match.captured(1).toInt(), match.captured(2).toInt(),
                                                     match.captured(3));
            // A report for which UpgradeLog has no line is dropped entirely.
            if (html.isEmpty())
                continue;
            text = QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
        }
        // As in the page's log: progress rewrites its own line, a line that
        // comes again is counted.
        if (!lines.empty() && lines.back().progress && progress) {
            lines.back().text = text;
            continue;
        }
        // Only neighbouring equal texts are counted; the same text after another line starts a new
        // line.
        if (!lines.empty() && lines.back().text == text) {
            ++lines.back().repeats;
            continue;
        }
        lines.push_back({entry.microseconds, text, 1, progress});
    }
    if (lines.empty())
        return NoUpgradeNote;

    QByteArray out;
    for (const LogLine &line : lines) {
        // Seconds with three decimals, padded to nine characters: 1234567 microseconds gives "
        // 1.235 s  " before the text.
        QString text = QStringLiteral("%1 s  %2").arg(double(line.microseconds) / 1e6, 9, 'f', 3).arg(line.text);
        if (line.repeats > 1)
            text += QStringLiteral(" (\u00d7%1)").arg(line.repeats);
        out += text.toUtf8() + '\n';
    }
    // The count of dropped entries goes above the lines, once they are all written.
    if (upgradeRecord.dropped > 0)
        out.prepend(QStringLiteral("(the record left out %1 older entries)\n").arg(upgradeRecord.dropped).toUtf8());
    return out;
}
