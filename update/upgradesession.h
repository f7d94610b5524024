#ifndef UPGRADESESSION_H
#define UPGRADESESSION_H

#include <QObject>
#include <QString>

class BootflashLib;

// One firmware upgrade at a time through the loader this session owns: starts
// a run on a port named "COM<n>", receives the run's reports and tells them as
// log lines (the upgrade log's rich text), progress and the end. The Info page
// and the download dialog each hold one.
class UpgradeSession : public QObject
{
    Q_OBJECT

public:
    explicit UpgradeSession(QObject *parent = nullptr);
    // Stops a run still going and waits for its worker; reports still on
    // their way are dropped with this object.
    ~UpgradeSession() override;

    // Whether a run can start on the port `portName` names: it contains "COM".
    static bool acceptsPortName(const QString &portName);
    // Looks at the firmware file before anything takes the port from the link.
    // One that is no firmware (or cannot be read) is told as a run would tell
    // it, by its report's line with the reason; true then, and nothing starts.
    bool refusesFirmware(const QString &firmwarePath);
    // Starts a run on the port `portName` names ("COM12" runs on 12, "COMX" on
    // 0). False, with nothing started, when the name does not contain "COM".
    bool start(const QString &portName, const QString &firmwarePath);
    // Asks a run to end; returns at once. ended() follows once it has.
    void stop();
    // True from start() until the run's worker has let go of the port, which
    // is a moment after ended().
    bool isRunning() const;

signals:
    // A report that reads as a line in the log (see UpgradeLog::lineFor()).
    void lineReported(const QString &html);
    // The loader's percentage as it reported it (a run may report over 100).
    void progressReported(int percent);
    // The run's last report, after its line "Exit".
    void ended();

protected:
    bool event(QEvent *event) override;

private:
    BootflashLib *loader = nullptr;
};

#endif
