/*
 * Shows one status text at a time. Every text goes through showText, which also clears the tool
 * tip, hides the Port check button and resets disconnectedShown, so whatever showNoAnswer and
 * showPortFailure add lasts only until the next text. Link codes map to fixed texts, and the
 * Disconnected flag lets showNoAnswer leave that text standing.
 */
#include "statuswidget.h"

#include "linkstatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTextDocument>

// Every text the status bar shows, one line each on the debug output, off by
// default: QT_LOGGING_RULES="qor.status.info=true" lets scripts watch the
// program (the package's smoke test waits for "Connected" this way).
Q_LOGGING_CATEGORY(statusLog, "qor.status", QtWarningMsg)

statusWidget::statusWidget(QWidget *parent)
    : QWidget(parent)
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Bold);
    setFont(font);

    statusLabel = new QLabel(tr("               "), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // Notices carry file names, port names and the system's words: text, never markup.
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setContentsMargins(5, 0, 0, 0);

    portCheckButton = new QPushButton(tr("Port check..."), this);
    portCheckButton->setObjectName(QStringLiteral("pushButtonPortCheck"));
    portCheckButton->setCursor(Qt::PointingHandCursor);
    portCheckButton->setFlat(true);
    portCheckButton->setStyleSheet(QStringLiteral("QPushButton { color: #00cccc; border: none; text-decoration: underline; }"));
    portCheckButton->hide();
    // The widget opens nothing itself; the press only goes out as portCheckRequested.
    connect(portCheckButton, &QPushButton::clicked, this, &statusWidget::portCheckRequested);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(statusLabel);
    layout->addWidget(portCheckButton);
    layout->addStretch();
    // The fixed height keeps the bar the same height whether the button is shown or hidden.
    setFixedHeight(40);
}

QString statusWidget::text() const
{
    return statusLabel->text();
}

void statusWidget::statusTextChanged(quint16 text)
{
    // A code without a case changes nothing: the text, tool tip and button stay as they were.
    switch (LinkStatus(text)) {
    case LinkStatus::FlashSaved:
        showText(tr("Save Flash OK"));
        break;
    case LinkStatus::FlashFailed:
        showText(tr("Save Flash Error"));
        break;
    case LinkStatus::ParamsUploading:
        showText(tr("Parameters Uploading..."));
        break;
    case LinkStatus::ParamsUploaded:
        showText(tr("Parameters Uploaded"));
        break;
    case LinkStatus::Connected:
        showText(tr("Connected"));
        break;
    case LinkStatus::Unconnected:
        showText(tr("Unconnected"));
        break;
    case LinkStatus::Disconnected:
        showText(tr("Disconnected"));
        // Set after showText, which clears it.
        disconnectedShown = true;
        break;
    default:
        break;
    }
}

void statusWidget::statusTextChanged(QString str)
{
    showText(str);
}

void statusWidget::onDisplayCloseCOMPort()
{
    showText(tr("Unconnected"));
}

void statusWidget::showNoAnswer(const QString &portName)
{
    // When the bar still shows the link's Disconnected, that text stays; otherwise showText
    // replaces it, clearing any earlier tool tip first.
    if (!disconnectedShown)
        showText(tr("%1 does not answer: check that the module has power and that %1 is its port").arg(portName));
    // The tip is turned into rich text that wraps normally; it is set after any showText call,
    // which would otherwise clear it.
    statusLabel->setToolTip(Qt::convertFromPlainText(
        tr("No answer from the module on %1. Usual causes: the wrong port is chosen, the "
           "module is not powered, or another program holds the port.")
            .arg(portName),
        Qt::WhiteSpaceNormal));
    // Shown last for the same reason: showText hides it.
    portCheckButton->show();
}

void statusWidget::showPortFailure(const QString &message)
{
    showText(message);
    portCheckButton->show();
}

void statusWidget::showPortNotListed(const QString &portName, const QStringList &listed)
{
    // No button is shown here; for example, COM3 with COM1 and COM4 listed reads "COM3 was not
    // found (the ports here: COM1, COM4): ...".
    showText(listed.isEmpty()
                 ? tr("%1 was not found, nor any other serial port: plug in the module's USB adapter").arg(portName)
                 : tr("%1 was not found (the ports here: %2): choose the module's port and press Connect")
                       .arg(portName, listed.join(QStringLiteral(", "))));
}

void statusWidget::showBootloaderWaiting()
{
    showText(tr("The module is waiting in its bootloader: an upgrade did not finish. Flash firmware to bring it "
                "back."));
}

void statusWidget::showText(const QString &text)
{
    statusLabel->setText(text);
    statusLabel->setToolTip(QString());
    portCheckButton->hide();
    disconnectedShown = false;
    // Each shown text is logged once, whichever slot showed it.
    qCInfo(statusLog).noquote() << text;
}
