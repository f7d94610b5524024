#ifndef UPGRADESESSION_H
#define UPGRADESESSION_H

#include "upgradeprogress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class BootflashLib;

// One firmware upgrade at a time through the loader this session owns: starts
// a run on a port named "COM<n>", receives the run's reports and tells them as
// log lines (the upgrade log's rich text), progress and the end, which it sums
// up in one last line. The Info page and the download dialog each hold one.
class UpgradeSession : public QObject
{
    Q_OBJECT

public:
    explicit UpgradeSession(QObject *parent = nullptr);
    // Stops a run still going and waits for its worker; reports still on
    // their way are dropped with this object.
    ~UpgradeSession() override;

    // What the summary says the module runs before (tenths, 0 unknown) and is
    // upgraded to (hundredths, 0 unknown: a local file). For the next run or refusal.
    void setVersions(int moduleVersion, int targetVersion);

    // Whether a run can start on the port `portName` names: it contains "COM".
    static bool acceptsPortName(const QString &portName);
    // Looks at the firmware file before anything takes the port from the link.
    // One that is no firmware (or cannot be read) is told as a run would tell
    // it, by its report's line with the reason, then the summary; true then,
    // and nothing starts.
    bool refusesFirmware(const QString &firmwarePath);
    // A run the caller refused before it began (no file, no port): its summary.
    void refuse(UpgradeProgress::Refusal why);
    // Starts a run on the port `portName` names ("COM12" runs on 12, "COMX" on
    // 0). False, with nothing started, when the name does not contain "COM".
    bool start(const QString &portName, const QString &firmwarePath);
    // Asks a run to end; returns at once. ended() follows once it has.
    void stop();
    // True from start() until the run's worker has let go of the port, which
    // is a moment after ended().
    bool isRunning() const;

    // Where the run is, or how the last one ended.
    const UpgradeProgress &progress() const { return state; }
    UpgradeProgress::Bar bar() const { return state.bar(clock.elapsed()); }

signals:
    // A report that reads as a line in the log (see UpgradeLog::lineFor()),
    // and at the end of a run (or a refusal) its summary line.
    void lineReported(const QString &html);
    // The loader's percentage as it reported it (a run may report over 100).
    void progressReported(int percent);
    // progress() or bar() changed: at each report, and every moment while
    // the run waits without reports (connecting, erasing).
    void progressChanged();
    // The run's last report, after its line "Exit" and the summary.
    void ended();

protected:
    bool event(QEvent *event) override;

private:
    void endWithSummary();

    BootflashLib *loader = nullptr;
    UpgradeProgress state;
    QElapsedTimer clock;
    QTimer waitTicker;  ///< moves the bar while the run waits
    bool runBegun = false;  ///< from start() to the run's Exit
    int moduleVersion = 0;  ///< tenths
    int targetVersion = 0;  ///< hundredths
};

#endif
