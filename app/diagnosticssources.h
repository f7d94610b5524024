#ifndef DIAGNOSTICSSOURCES_H
#define DIAGNOSTICSSOURCES_H

#include "diagnosticsbundle.h"
#include "statushistory.h"
#include "trafficlog.h"

#include <QObject>
#include <QPointer>
#include <QString>

class DiagnosticsChannel;
class DiagnosticsWindow;
class PortCheck;
class VUZIVEVovadu;
class QWidget;

// Where each part of overlaydesk's diagnostics archive comes from: the
// versions, the serial ports, the port check of the chosen port, sys.ini,
// the link's record, the last upgrade's record and log, and the status bar's
// history, which this object keeps from the link's signals and the notices
// it is handed. A part is made when the bundle is collected, never before,
// and nothing is written to disk until the user saves.
class DiagnosticsSources : public QObject
{
    Q_OBJECT

public:
    // `link` is not owned and must outlive this object.
    explicit DiagnosticsSources(VUZIVEVovadu *link, QObject *parent = nullptr);
    ~DiagnosticsSources() override;

    // Every part, in the order the save window lists them.
    DiagnosticsBundle bundle() const;

    const StatusHistory &statusHistory() const { return history; }

    // The save window over `parent`, its parts collected now (one at a time:
    // a window still open is closed first). Deleted when closed.
    DiagnosticsWindow *openWindow(QWidget *parent);

    // Answers voxbox's requests for the archive on this user's channel. False,
    // with the reason in `error`, when the channel cannot be opened.
    bool startChannel(QString *error = nullptr);
    DiagnosticsChannel *channel() const { return answering; }

    // The upgrade log as the Info page words an upgrade run's reports, from
    // the run's record, one line per report with its time in the run.
    static QByteArray upgradeLogText(const TrafficLog &upgradeRecord);
    // The port check's findings for a port ("COM3"), most serious first.
    static QByteArray portCheckText(const QString &portName, const PortCheck &check);

public slots:
    // A text the status bar shows that does not come from the link.
    void noteStatusText(const QString &text);
    // A link status code the status bar shows without the link ("Unconnected").
    void noteStatus(quint16 code);

private:
    VUZIVEVovadu *link;
    StatusHistory history;
    DiagnosticsChannel *answering = nullptr;
    QPointer<DiagnosticsWindow> window;
};

#endif
