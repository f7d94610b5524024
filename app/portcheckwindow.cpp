/*
 * Shows in a dialog what a PortCheck finds about the device behind a serial port. checkAgain turns
 * the port name into a device path and asks the check for findings. showFindings then rebuilds a
 * scrollable list with one framed row per finding: its severity, its sentence and, when one is
 * given, a command with a Copy button. showFor reuses a check window that is already a direct
 * child of the parent, pointing it at the new port before checking again.
 */
#include "portcheckwindow.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Colour of a finding's severity caption; Note, and any value the switch does not name, falls
// through to the grey after it.
QString severityColour(PortFinding::Severity severity)
{
    switch (severity) {
    case PortFinding::Severity::Blocks:
        return QStringLiteral("#c00000");
    case PortFinding::Severity::Slows:
        return QStringLiteral("#a05a00");
    case PortFinding::Severity::Note:
        break;
    }
    return QStringLiteral("#404040");
}

} // namespace

PortCheckWindow::PortCheckWindow(const QString &portName, QWidget *parent, const PortCheck &check)
    : QDialog(parent)
    , checkedPort(portName)
    , check(check)
{
    setObjectName(QStringLiteral("portCheckWindow"));
    setWindowTitle(tr("Port check"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 440);

    labelSubject = new QLabel(this);
    labelSubject->setObjectName(QStringLiteral("labelPortCheckSubject"));
    labelSubject->setTextFormat(Qt::PlainText);
    QFont bold = labelSubject->font();
    bold.setBold(true);
    labelSubject->setFont(bold);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollAreaFindings"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // findingList is the scroll area's content widget; with widget resizing on, it follows the
    // area's width, so wrapped sentences fit.
    findingList = new QWidget(scroll);
    findingList->setObjectName(QStringLiteral("findingList"));
    findingLayout = new QVBoxLayout(findingList);
    findingLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(findingList);

    auto *note = new QLabel(tr("The check changes nothing on this computer: a command runs only when you paste it "
                               "into a terminal. Run it, then press \"Check again\"."),
                            this);
    note->setObjectName(QStringLiteral("labelPortCheckNote"));
    note->setWordWrap(true);

    auto *again = new QPushButton(tr("Check again"), this);
    again->setObjectName(QStringLiteral("pushButtonCheckAgain"));
    connect(again, &QPushButton::clicked, this, &PortCheckWindow::checkAgain);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("pushButtonClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(again);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelSubject);
    layout->addWidget(scroll, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // The first check runs during construction, so the window opens already filled.
    checkAgain();
}

PortCheckWindow *PortCheckWindow::showFor(const QString &portName, QWidget *parent)
{
    // Only a direct child counts, so a check window opened by some other widget is not taken over.
    auto *window = parent->findChild<PortCheckWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (window) {
        window->checkedPort = portName;
        window->checkAgain();
    } else {
        window = new PortCheckWindow(portName, parent);
    }
    window->show();
    // Centres the dialog on the parent's frame geometry, that is the parent with its window frame,
    // each time it is shown.
    window->move(parent->frameGeometry().center() - window->rect().center());
    window->raise();
    window->activateWindow();
    return window;
}

void PortCheckWindow::checkAgain()
{
    const QString device = PortCheck::devicePathForPort(checkedPort);
    // With no device path the check itself is not run; a single blocking finding tells the user to
    // choose a port.
    if (device.isEmpty()) {
        showFindings(device, {PortFinding{PortFinding::Severity::Blocks, PortFinding::Cause::DeviceMissing,
                                          tr("No serial port is chosen: plug in the module's USB adapter and choose "
                                             "its port in the tool bar."),
                                          QString()}});
        return;
    }
    showFindings(device, check.checkDevice(device));
}

void PortCheckWindow::showFindings(const QString &device, const QList<PortFinding> &findings)
{
    labelSubject->setText(device.isEmpty() ? tr("Port check")
                                           : tr("Port check of %1 (%2)").arg(checkedPort, device));
    // Empties the layout of the previous rows and of the trailing stretch; the stretch item has no
    // widget, and deleting the null pointer does nothing.
    while (QLayoutItem *item = findingLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < findings.size(); ++i)
        findingLayout->addWidget(findingRow(i + 1, findings.at(i)));
    // The stretch keeps the rows packed at the top when they fill less than the area.
    findingLayout->addStretch();
}

QWidget *PortCheckWindow::findingRow(int index, const PortFinding &finding)
{
    auto *row = new QFrame(findingList);
    row->setObjectName(QStringLiteral("finding%1").arg(index));
    row->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(row);

    QString caption;
    switch (finding.severity) {
    case PortFinding::Severity::Blocks:
        caption = tr("Blocks the port");
        break;
    case PortFinding::Severity::Slows:
        caption = tr("Slows or disturbs the port");
        break;
    case PortFinding::Severity::Note:
        caption = tr("Note");
        break;
    }
    auto *severity = new QLabel(caption, row);
    severity->setObjectName(QStringLiteral("findingSeverity%1").arg(index));
    severity->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(severityColour(finding.severity)));
    layout->addWidget(severity);

    // What the system said (a program's name, an adapter's maker) is shown as
    // text, never read as markup.
    auto *sentence = new QLabel(finding.sentence, row);
    sentence->setObjectName(QStringLiteral("findingText%1").arg(index));
    sentence->setTextFormat(Qt::PlainText);
    sentence->setWordWrap(true);
    sentence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(sentence);

    if (!finding.command.isEmpty()) {
        auto *command = new QLineEdit(finding.command, row);
        command->setObjectName(QStringLiteral("findingCommand%1").arg(index));
        command->setReadOnly(true);
        command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Cursor at the start, so a long command shows its beginning rather than its end.
        command->setCursorPosition(0);
        auto *copy = new QPushButton(tr("Copy"), row);
        copy->setObjectName(QStringLiteral("pushButtonCopy%1").arg(index));
        // The lambda keeps its own copy of the command text and does not read the line edit.
        const QString text = finding.command;
        connect(copy, &QPushButton::clicked, copy, [copy, text] {
            QGuiApplication::clipboard()->setText(text);
            // The label stays "Copied" until the next check rebuilds the rows.
            copy->setText(tr("Copied"));
        });
        auto *commandRow = new QHBoxLayout;
        commandRow->addWidget(command, 1);
        commandRow->addWidget(copy);
        layout->addLayout(commandRow);
    }
    return row;
}
