#ifndef UPGRADEPROGRESSVIEW_H
#define UPGRADEPROGRESSVIEW_H

class QLabel;
class QProgressBar;
class QTextEdit;
class UpgradeSession;

// The progress area of the Info page and the download dialog: a bar with the
// step and its progress ("37% · writing block 12 of 32", "Erasing: 3 s of at
// most 16 s") and, once the run is over, its summary in a label under it.
// Both stay at their final state, the bar green after an upgrade and red
// after a failure or a stop, until the next run or reset().
namespace UpgradeProgressView {

// `log`, where the run's lines go, is kept at its end when the summary appears.
void show(QProgressBar *bar, QLabel *summary, QTextEdit *log, const UpgradeSession &session);
// Hides both and gives the bar back its plain percentage, for other uses.
void reset(QProgressBar *bar, QLabel *summary);

} // namespace UpgradeProgressView

#endif
