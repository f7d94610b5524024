/*
 * Shows a FontUploadProgress as a progress bar above a wrapping label. Each showProgress call
 * copies the whole snapshot into both, so the view holds no state of its own; it stays hidden
 * until a progress with started set arrives.
 */
#include "fontuploadview.h"

#include "fontuploadprogress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

FontUploadView::FontUploadView(QWidget *parent)
    : QWidget(parent)
    , bar(new QProgressBar(this))
    , line(new QLabel(this))
{
    bar->setObjectName(QStringLiteral("progressBarFontUpload"));
    line->setObjectName(QStringLiteral("labelFontUpload"));
    // Plain text, so nothing in a message is read as markup.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    bar->setMaximumHeight(16);
    bar->setAccessibleName(tr("Font upload"));
    // The bar reads as taken over total, such as "12 / 256".
    bar->setFormat(QStringLiteral("%v / %m"));
    bar->setAlignment(Qt::AlignCenter);
    // As wide as its place, never wider: a long line wraps instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(bar);
    layout->addWidget(line);
    hide();
}

void FontUploadView::showProgress(const FontUploadProgress &progress)
{
    setVisible(progress.started);
    // A maximum of at least 1 avoids the 0..0 range, which QProgressBar draws as a busy indicator.
    bar->setRange(0, qMax(1, progress.total));
    // Clamped to the maximum: 5 taken with a total of 0 shows 1 / 1.
    bar->setValue(qMin(progress.acknowledged, qMax(1, progress.total)));
    line->setText(progress.text());
    // The empty sheet clears the red again when a later upload is running or completed.
    line->setStyleSheet(progress.failed() ? QStringLiteral("QLabel { color: #c00000; }") : QString());
}
