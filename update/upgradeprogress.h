#ifndef UPGRADEPROGRESS_H
#define UPGRADEPROGRESS_H

#include "loaderprotocol.h"
#include "upgradeevent.h"

#include <QCoreApplication>
#include <QString>

// Where a firmware upgrade is and how it ended, told from the run's reports:
// the step and its progress for a progress bar while it runs, and at its end
// one summary line that says what happened, at which step, and what the
// module is left with ("Upgrade failed: the module could not erase its flash
// while erasing the flash. The module is left in its bootloader…", "Upgraded
// to 1.30."). Plain: no widget and no timer; the caller's clock (ms, monotonic)
// moves the bar during the steps that are waits (connecting, erasing).
class UpgradeProgress
{
    Q_DECLARE_TR_FUNCTIONS(UpgradeProgress)

public:
    enum class Step {
        Idle,        ///< nothing started
        Connecting,  ///< the port is open; Connect goes until the bootloader answers
        Checking,
        Erasing,
        Writing,
        Starting,    ///< AppHead and GoToApp
        Upgraded,
        Failed,
        Stopped,     ///< ended by the user's stop
    };

    // Why a run was not started: found before the port was taken from the link.
    enum class Refusal {
        NoFile,       ///< no file chosen, or it does not exist
        NotFirmware,  ///< the reason says why (FirmwareFile::refusal())
        PortName,     ///< no "COM" port chosen
    };

    struct Bar
    {
        int value = 0;
        int maximum = 100;
        QString text;
    };

    // A run begins. moduleVersion: what the module ran before, in tenths (12
    // is 1.20), 0 when unknown; targetVersion: what it is upgraded to, in
    // hundredths (130 is 1.30), 0 when unknown (a local file). The budgets are
    // the loader's: the erase's tells how long erasing may take.
    void begin(int moduleVersion, int targetVersion, const LoaderProtocol::Budgets &budgets, qint64 nowMs);
    // A run refused before it began: over at once.
    void refuse(int moduleVersion, Refusal why, const QString &reason = QString());
    // One report of the run, in order; Exit ends it.
    void take(const UpgradeReport &report, const QString &reason, qint64 nowMs);
    // The user asked the run to stop: unless it fails first, it ends as stopped.
    void stopAsked();

    Step step() const;
    bool isOver() const;
    bool upgraded() const { return step() == Step::Upgraded; }
    // The bar moves with the clock in this step (a wait with no reports).
    bool isWaiting() const;
    Bar bar(qint64 nowMs) const;
    // The one line that ends the run; empty until it is over.
    QString summary() const;

private:
    QString failureText() const;
    QString placeText() const;
    QString leftText() const;
    QString moduleVersionText() const;
    int writtenPercent() const;

    Step at = Step::Idle;  ///< the step the run is in, or was in when it ended
    bool over = false;
    bool succeeded = false;
    bool stopRequested = false;
    bool refused = false;
    Refusal refusal = Refusal::NoFile;
    int moduleVersion = 0;  ///< tenths; 0 unknown
    int targetVersion = 0;  ///< hundredths; 0 unknown
    LoaderProtocol::Budgets budgets;
    qint64 stepStartedMs = 0;
    quint64 eraseBudgetMs = 0;
    int blocks = 0;       ///< of the body
    int blocksDone = 0;   ///< accepted by the module
    bool answered = false;    ///< the bootloader answered Connect
    bool eraseBegun = false;
    bool headWritten = false;
    UpgradeReport failure;    ///< the report that failed the run; code 0 when none did
    QString failureReason;
};

#endif
