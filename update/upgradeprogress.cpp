/*
 * Folds the ordered reports of one upgrade run into a small state that a progress bar and a final
 * summary are read from. begin() or refuse() must come first: each one resets every field. take()
 * then moves the run through its steps, counts blocks, keeps the erase budget and records the
 * first failure, and ignores everything once Exit has set the run over. step() decides the outcome
 * only after that: upgraded, stopped or failed. bar() and summary() build their text from the same
 * fields, using the caller's clock to time the steps.
 */
#include "upgradeprogress.h"

#include <limits>

using namespace UpgradeCode;

namespace {

// The codes that fail a run. Codes left out here, such as SendCheckError and RecvCheckError, never
// become the run's failure.
bool isFailure(qint32 code)
{
    switch (code) {
    case UnexpectedStatus:
    case PortOpenError:
    case VersionError:
    case TimeoutError:
    case FileError:
    case FileOpenError:
    case EraseError:
    case FileSizeError:
    case LengthError:
    case AddressError:
    case FlashError:
    case HeadError:
    case GoToAppError:
    case DeviceError:
    case StateError:
    case PortError:
        return true;
    default:
        return false;
    }
}

QString seconds(qint64 ms)
{
    // Whole seconds, rounded down; negative times show 0, so 1999 ms reads "1".
    return QString::number(qMax<qint64>(0, ms) / 1000);
}

} // namespace

void UpgradeProgress::begin(int version, int target, const LoaderProtocol::Budgets &loaderBudgets, qint64 nowMs)
{
    *this = UpgradeProgress();
    moduleVersion = version;
    targetVersion = target;
    budgets = loaderBudgets;
    stepStartedMs = nowMs;
}

void UpgradeProgress::refuse(int version, Refusal why, const QString &reason)
{
    *this = UpgradeProgress();
    moduleVersion = version;
    refused = true;
    refusal = why;
    failureReason = reason;
    // A refused run ends with the step still Idle and no failure code, so failureText goes by the
    // refusal alone.
    over = true;
}

void UpgradeProgress::take(const UpgradeReport &report, const QString &reason, qint64 nowMs)
{
    // Reports after Exit, or after a refusal, change nothing.
    if (over)
        return;
    const auto enter = [this, nowMs](Step step) {
        at = step;
        // Restarting the step clock on each step change makes the bar's elapsed time count from
        // the start of the current step.
        stepStartedMs = nowMs;
    };
    switch (report.code) {
    case PortOpenOk:
        enter(Step::Connecting);
        break;
    case FileInfo:
        // Ceiling division: a body two and a half blocks long needs 3 blocks. The arithmetic is
        // done in quint64, so adding MaxBlock - 1 cannot overflow.
        blocks = int((quint64(quint32(report.bodySize)) + LoaderProtocol::MaxBlock - 1) / LoaderProtocol::MaxBlock);
        eraseBudgetMs = budgets.eraseMs(quint32(report.bodySize));
        break;
    case VersionOk:
        answered = true;
        break;
    case CheckStart:
        enter(Step::Checking);
        break;
    case EraseStart:
        eraseBegun = true;
        enter(Step::Erasing);
        break;
    case LoadStart:
        enter(Step::Writing);
        break;
    case Progress:
        // One per accepted block, and one more after the last.
        if (at == Step::Writing && blocksDone < blocks)
            ++blocksDone;
        break;
    case LoadDone:
        blocksDone = blocks;
        enter(Step::Starting);
        break;
    case AppHeadOk:
        headWritten = true;
        break;
    case GoToAppOk:
        succeeded = true;
        break;
    case Exit:
        over = true;
        break;
    default:
        // The first failure is the one that ended the run.
        if (isFailure(report.code) && failure.code == 0) {
            // Recording a failure does not end the run; only Exit sets it over.
            failure = report;
            failureReason = reason;
            // A bootloader that answers with another version has answered.
            if (report.code == VersionError || report.code == UnexpectedStatus)
                answered = answered || at != Step::Idle;
        }
        break;
    }
}

void UpgradeProgress::stopAsked()
{
    // A stop asked after the end is ignored, so a finished outcome never turns into Stopped.
    if (!over)
        stopRequested = true;
}

UpgradeProgress::Step UpgradeProgress::step() const
{
    // Before Exit this is the live step. After it, success wins, and a stop counts only when no
    // failure was recorded. Exit with neither a success nor a failure gives Failed.
    if (!over)
        return at;
    if (succeeded)
        return Step::Upgraded;
    if (stopRequested && failure.code == 0)
        return Step::Stopped;
    return Step::Failed;
}

bool UpgradeProgress::isOver() const
{
    return over;
}

bool UpgradeProgress::isWaiting() const
{
    // Only these steps report nothing while they last, so only they need the clock to move the
    // bar.
    return !over && (at == Step::Connecting || at == Step::Erasing);
}

int UpgradeProgress::writtenPercent() const
{
    if (headWritten || at == Step::Starting)
        return 100;
    // With 8 blocks and 3 accepted this gives 37. No known blocks gives 0.
    return blocks > 0 ? int(qint64(blocksDone) * 100 / blocks) : 0;
}

UpgradeProgress::Bar UpgradeProgress::bar(qint64 nowMs) const
{
    Bar bar;
    const qint64 elapsed = nowMs - stepStartedMs;
    switch (step()) {
    case Step::Idle:
        break;
    case Step::Connecting:
        bar.text = tr("Connecting to the bootloader… %1 s").arg(seconds(elapsed));
        break;
    case Step::Checking:
        bar.text = tr("Checking the firmware with the module…");
        break;
    case Step::Erasing: {
        // The module tells nothing while it erases: the time taken against
        // the time allowed is all there is to show.
        const qint64 budget = qint64(qMin<quint64>(eraseBudgetMs, std::numeric_limits<int>::max()));
        bar.maximum = int(qMax<qint64>(1, budget));
        bar.value = int(qBound(qint64(0), elapsed, qint64(bar.maximum)));
        // The budget is rounded up and the elapsed time down: a 2500 ms budget reads "at most 3
        // s".
        bar.text = tr("Erasing: %1 s of at most %2 s").arg(seconds(elapsed), seconds(budget + 999));
        break;
    }
    case Step::Writing:
        bar.value = writtenPercent();
        // Shows the block being written, capped at the total: with 8 blocks and 3 done it reads
        // "37% · writing block 4 of 8".
        bar.text = tr("%1% · writing block %2 of %3").arg(bar.value).arg(qMin(blocksDone + 1, blocks)).arg(blocks);
        break;
    case Step::Starting:
        bar.value = 100;
        bar.text = tr("100% · starting the new firmware");
        break;
    case Step::Upgraded:
        bar.value = 100;
        bar.text = tr("100% · upgraded");
        break;
    case Step::Failed:
        // Failed and stopped bars keep the share that was written when the run ended.
        bar.value = writtenPercent();
        bar.text = tr("%1% · failed").arg(bar.value);
        break;
    case Step::Stopped:
        bar.value = writtenPercent();
        bar.text = tr("%1% · stopped").arg(bar.value);
        break;
    }
    return bar;
}

QString UpgradeProgress::moduleVersionText() const
{
    // Tenths: 12 reads "1.20". Zero means unknown and gives an empty string.
    return moduleVersion > 0 ? QString::number(moduleVersion / 10.0, 'f', 2) : QString();
}

QString UpgradeProgress::summary() const
{
    if (!over)
        return QString();
    if (succeeded) {
        if (targetVersion > 0)
            return tr("Upgraded to %1.").arg(QString::number(targetVersion / 100.0, 'f', 2));
        return tr("Upgraded. Connect to the module to read its new version.");
    }
    QString what;
    if (step() == Step::Stopped)
        what = tr("Upgrade stopped");
    else
        what = tr("Upgrade failed: %1").arg(failureText());
    const QString place = placeText();
    if (!place.isEmpty())
        what = tr("%1 %2", "what happened, then at which step").arg(what, place);
    // A timeout while writing block 4 of 8 reads "Upgrade failed: the module stopped answering
    // while writing block 4 of 8." followed by what leftText says the module holds.
    return tr("%1. %2").arg(what, leftText());
}

// What happened.
QString UpgradeProgress::failureText() const
{
    if (refused) {
        switch (refusal) {
        case Refusal::NoFile:
            return tr("no firmware file is chosen, or it does not exist");
        case Refusal::NotFirmware:
            return tr("the firmware file is refused (%1)").arg(failureReason);
        case Refusal::PortName:
            return tr("no COM port is chosen");
        }
    }
    const auto because = [this](const QString &text) {
        // The reason is added in parentheses only when one was given.
        return failureReason.isEmpty() ? text : tr("%1 (%2)").arg(text, failureReason);
    };
    switch (failure.code) {
    case PortOpenError:
        return because(tr("COM%1 could not be opened").arg(failure.portNumber));
    case PortError:
        return because(tr("the port failed"));
    case FileError:
    case FileOpenError:
        return tr("the firmware file is refused (%1)").arg(failureReason);
    case UnexpectedStatus:
        return tr("the module gave an answer this step does not expect");
    case VersionError:
        return tr("the bootloader is version %1, this program needs %2")
            .arg(failure.deviceVersion)
            .arg(failure.expectedVersion);
    case TimeoutError:
        return tr("the module stopped answering");
    case DeviceError:
        return tr("the module reported a device error");
    case EraseError:
        return tr("the module could not erase its flash");
    case FileSizeError:
        return tr("the module refused the firmware's size");
    case LengthError:
        return tr("the module refused a frame's length");
    case AddressError:
        return tr("the module refused an address");
    case FlashError:
        return tr("the module could not write its flash");
    case HeadError:
        return tr("the module could not write the application head");
    case GoToAppError:
        return tr("the module reported an error");
    case StateError:
        return tr("the module was not ready for this step");
    }
    // Reached when no failure was recorded, for example when Exit came without a success or a
    // stop.
    return tr("the run ended before it was done");
}

// At which step; nothing where it is plain (a refusal, a port that did not open).
QString UpgradeProgress::placeText() const
{
    // The file is checked before anything is sent; an erase that failed names its step.
    if (refused || failure.code == FileError || failure.code == FileOpenError || failure.code == EraseError)
        return QString();
    // take() never enters an end step, so this is the step the run was in when it ended. A port
    // that failed to open leaves it Idle and adds no place.
    switch (at) {
    case Step::Connecting:
        return tr("while connecting to the bootloader");
    case Step::Checking:
        return tr("while checking the firmware with the module");
    case Step::Erasing:
        return tr("while erasing the flash");
    case Step::Writing:
        return tr("while writing block %1 of %2").arg(qMin(blocksDone + 1, blocks)).arg(blocks);
    case Step::Starting:
        return tr("while starting the new firmware");
    case Step::Idle:
    case Step::Upgraded:
    case Step::Failed:
    case Step::Stopped:
        break;
    }
    return QString();
}

// What the module is left with.
QString UpgradeProgress::leftText() const
{
    const QString version = moduleVersionText();
    // The cases are checked from least to most done. Without an answer from the bootloader and
    // without an erase, the module never left its firmware.
    if (!answered && !eraseBegun) {
        return version.isEmpty() ? tr("The module still runs its earlier firmware.")
                                 : tr("The module still runs %1.").arg(version);
    }
    // The bootloader answered but nothing was erased, so the old firmware is still intact.
    if (!eraseBegun) {
        return version.isEmpty()
            ? tr("Nothing was erased: the module still holds its earlier firmware; power it off and on if it stays in"
                 " its bootloader.")
            : tr("Nothing was erased: the module still holds %1; power it off and on if it stays in its bootloader.")
                  .arg(version);
    }
    // The erase began but no application head was written, so the firmware may be missing.
    if (!headWritten)
        return tr("The module is left in its bootloader with its firmware erased or incomplete: start the upgrade"
                  " again.");
    return tr("The new firmware is written, but the module did not confirm that it started it: power the module off"
              " and on.");
}
