#include "upgradeprogressview.h"

#include "upgradesession.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextEdit>

namespace UpgradeProgressView {

namespace {

const QColor upgradedColour(0x00, 0x7a, 0x00);
const QColor failedColour(0xc0, 0x00, 0x00);

// The part done in the colour of the end, and the text too where nothing is done.
void colourBar(QProgressBar *bar, const QColor &colour)
{
    QPalette palette = bar->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, colour);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::WindowText, colour);
    }
    bar->setPalette(palette);
}

} // namespace

void show(QProgressBar *bar, QLabel *summary, QTextEdit *log, const UpgradeSession &session)
{
    const UpgradeProgress &progress = session.progress();
    const UpgradeProgress::Bar shown = session.bar();
    bar->setRange(0, shown.maximum);
    bar->setValue(shown.value);
    bar->setFormat(shown.text);
    bar->setTextVisible(true);
    bar->setPalette(QPalette());
    if (progress.isOver())
        colourBar(bar, progress.upgraded() ? upgradedColour : failedColour);
    bar->show();

    summary->setText(progress.summary());
    summary->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;")
                               .arg((progress.upgraded() ? upgradedColour : failedColour).name()));
    const bool appearing = progress.isOver() && summary->isHidden();
    summary->setVisible(progress.isOver());
    // The summary takes room from the log once the layout has run: the log's
    // last lines are brought back into view after that.
    if (appearing && log) {
        QMetaObject::invokeMethod(
            log,
            [log = QPointer<QTextEdit>(log)] {
                if (log)
                    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
            },
            Qt::QueuedConnection);
    }
}

void reset(QProgressBar *bar, QLabel *summary)
{
    bar->hide();
    bar->setPalette(QPalette());
    bar->setFormat(QStringLiteral("%p%"));
    bar->setRange(0, 100);
    bar->setValue(0);
    summary->hide();
    summary->clear();
}

} // namespace UpgradeProgressView
