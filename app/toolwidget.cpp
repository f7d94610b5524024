/*
 * Builds the tool strip (page list, port box, refresh and connect buttons) and keeps the port box
 * in step with the ports. The connected flag, set by connectPort and cleared by showDisconnected,
 * decides how a new port list lands: when disconnected, the box is rebuilt openly and may move to
 * a new port; when connected, it is rebuilt under a signal blocker and held on the port in use.
 * fillPortBox reads the tips that describePorts stores by name, so followPorts runs describePorts
 * first. Connect and refresh only emit signals.
 */
#include "toolwidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const char *const pageListStyle =
    "QListWidget { background: transparent; border: none; color: white; }"
    "QListWidget::item { background: transparent; border: none; color: white; }"
    "QListWidget::item:selected { color: #00cccc; border-image: url(://images/bi.png); }";

const char *const portBoxStyle =
    "QComboBox { border: 1px solid gray; border-radius: 4px; padding: 1px 18px 1px 3px; min-width: 6em;"
    " background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #E1E1E1, stop: 1 #D3D3D3); }"
    "QComboBox:on { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #D3D3D3, stop: 1 #E1E1E1); }"
    "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 15px;"
    " border-left-width: 1px; border-left-color: darkgray; border-left-style: solid;"
    " border-top-right-radius: 3px; border-bottom-right-radius: 3px; }"
    "QComboBox::down-arrow { image: url(:/images/1downarrow.png); }"
    "QComboBox::down-arrow:on { top: 1px; left: 1px; }";

const char *const refreshButtonStyle =
    "QPushButton { border: 1px solid #222222; border-radius: 5px; min-width: 24px; color: black;"
    " background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 0.3 #eeeeee,"
    " stop: 0.7 #dddddd, stop: 1 #aaaaaa); }"
    "QPushButton:hover { border-radius: 4px; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
    " stop: 0 #ffffff, stop: 0.3 #eeeeee, stop: 0.7 #dddddd, stop: 1 #cccccc); }"
    "QPushButton:pressed { border: 2px solid black; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
    " stop: 0 #aaaaaa, stop: 0.3 #dddddd, stop: 0.7 #eeeeee, stop: 1 #ffffff); }";

const char *const connectButtonStyle =
    "QPushButton { border: 1px solid #222222; border-radius: 4px; min-width: 80px; color: black;"
    " background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #b9ccdd, stop: 0.5 #0f95ca,"
    " stop: 1 #0b75b3); }"
    "QPushButton:hover { border-radius: 4px; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
    " stop: 0 #b9ccdd, stop: 0.5 #0f95ca, stop: 1 #cccccc); }"
    "QPushButton:pressed { border: 2px solid black; background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,"
    " stop: 0 #0b75b3, stop: 0.5 #0f95ca, stop: 1 #b9ccdd); }";

} // namespace

toolWidget::toolWidget(QWidget *parent)
    : QWidget(parent)
{
    const QFont font(QStringLiteral("Arial"));

    connectButton = new QPushButton(tr("Connect"), this);
    connectButton->setObjectName(QStringLiteral("connectButton"));
    connectButton->setFont(font);
    connectButton->setMinimumSize(60, 30);
    connectButton->setStyleSheet(QLatin1String(connectButtonStyle));

    refreshButton = new QPushButton(this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setFixedSize(24, 24);
    refreshButton->setIcon(QIcon(QStringLiteral(":/images/refresh.ico")));
    refreshButton->setStyleSheet(QLatin1String(refreshButtonStyle));
    refreshButton->setToolTip(tr("Refresh the port list"));
    refreshButton->setAccessibleName(refreshButton->toolTip());

    portCombo = new QComboBox(this);
    portCombo->setObjectName(QStringLiteral("portBox"));
    portCombo->setEditable(false);
    portCombo->setFont(font);
    portCombo->setMinimumSize(60, 20);
    portCombo->setStyleSheet(QLatin1String(portBoxStyle));
    portCombo->setAccessibleName(tr("Serial port"));

    pages = new QListWidget(this);
    pages->setObjectName(QStringLiteral("pageList"));
    pages->setViewMode(QListView::IconMode);
    pages->setIconSize(QSize(50, 50));
    pages->setMovement(QListView::Static);
    pages->setMaximumWidth(600);
    pages->setMaximumHeight(90);
    pages->setSpacing(10);
    pages->setFocusPolicy(Qt::NoFocus);
    pages->setDragDropMode(QAbstractItemView::NoDragDrop);
    pages->setDragEnabled(false);
    pages->setStyleSheet(QLatin1String(pageListStyle));
    pages->setAccessibleName(tr("Pages"));

    QFont rowFont(QStringLiteral("Arial"));
    rowFont.setWeight(QFont::Bold);
    // Row order sets the indices: Basic is row 0, which setCurrentRow selects at the end, and Info
    // is row 1.
    const struct { const char *icon; QString text; } rows[] = {
        {"://images/tool_view.png", tr("Basic")},
        {"://images/tool_info.png", tr("Info")},
    };
    for (const auto &row : rows) {
        auto *item = new QListWidgetItem(pages);
        item->setData(Qt::DisplayRole, row.text);
        item->setData(Qt::DecorationRole, QIcon(QLatin1String(row.icon)));
        item->setTextAlignment(Qt::AlignHCenter);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setFont(rowFont);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->addWidget(pages);
    layout->addWidget(portCombo);
    layout->addWidget(refreshButton);
    layout->addWidget(connectButton);
    setFixedHeight(100);

    connect(connectButton, &QPushButton::clicked, this, &toolWidget::connectPort);
    connect(refreshButton, &QPushButton::clicked, this, &toolWidget::refreshDevices);

    pages->setCurrentRow(0);
}

void toolWidget::connectPort()
{
    // The first press emits serialConnect and at once shows Disconnect and locks the port box,
    // before any result; the controls come back through showDisconnected or onPortLost.
    if (!connected) {
        emit serialConnect();
        connectButton->setText(tr("Disconnect"));
        connected = true;
        portCombo->setEnabled(false);
    } else {
        requestDisconnect();
    }
}

// Does nothing while connected, so it never turns into a disconnect request.
void toolWidget::connectAgain()
{
    if (!connected)
        connectPort();
}

void toolWidget::requestDisconnect()
{
    // Emits the request, then resets the controls at once without waiting for the link.
    emit serialDisconnect();
    showDisconnected();
}

void toolWidget::showDisconnected()
{
    connectButton->setText(tr("Connect"));
    connected = false;
    portCombo->setEnabled(true);
}

void toolWidget::updatePortCombo(StringList portNames)
{
    // While disconnected, the box is rebuilt with its signals on, so listeners hear the choice it
    // lands on.
    if (!connected) {
        portCombo->clear();
        fillPortBox(portNames);
        return;
    }
    // The link has this port open: it keeps its name (an upgrade and the
    // settings at exit use it), and the box keeps showing it.
    const QString inUse = portCombo->currentText();
    // Blocked so the clear and refill reach no listener; the port in use is chosen again, and when
    // it is no longer listed, findText gives -1 and the box shows no choice.
    const QSignalBlocker quiet(portCombo);
    portCombo->clear();
    fillPortBox(portNames);
    portCombo->setCurrentIndex(portCombo->findText(inUse));
}

void toolWidget::fillPortBox(const QStringList &names)
{
    for (const QString &name : names) {
        portCombo->addItem(name);
        // value() gives an empty string for a name describePorts has not seen, so that item gets
        // no tool tip.
        portCombo->setItemData(portCombo->count() - 1, portToolTips.value(name), Qt::ToolTipRole);
    }
}

QString toolWidget::portToolTip(const ComPortMap::PortDetails &port)
{
    // The USB strings come from the device: shown as text, never as markup.
    const auto line = [](const QString &text, const QString &value) { return text.arg(value.toHtmlEscaped()); };
    // Without a device path, the port's name stands in the first line.
    QStringList lines{line(tr("Device: %1"), port.device.isEmpty() ? port.name : port.device)};
    if (!port.manufacturer.isEmpty())
        lines << line(tr("Maker: %1"), port.manufacturer);
    if (!port.product.isEmpty())
        lines << line(tr("Product: %1"), port.product);
    if (!port.serialNumber.isEmpty())
        lines << line(tr("Serial number: %1"), port.serialNumber);
    // The <qt> tag makes the tip rich text, so <br> separates the lines.
    return QStringLiteral("<qt>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</qt>");
}

void toolWidget::describePorts(const QList<ComPortMap::PortDetails> &ports)
{
    // Rebuilt from scratch, so ports that left lose their tips; the items already in the box are
    // updated in place.
    portToolTips.clear();
    for (const ComPortMap::PortDetails &port : ports)
        portToolTips.insert(port.name, portToolTip(port));
    for (int i = 0; i < portCombo->count(); ++i)
        portCombo->setItemData(i, portToolTips.value(portCombo->itemText(i)), Qt::ToolTipRole);
}

void toolWidget::followPorts(const QList<ComPortMap::PortDetails> &ports, const QStringList &appeared)
{
    describePorts(ports);
    QStringList names;
    for (const ComPortMap::PortDetails &port : ports)
        names << port.name;
    // When connected with no ports, the code goes on: the box is emptied under the blocker and
    // left with no choice.
    if (names.isEmpty() && !connected) {
        portCombo->clear();  // the link hears that no port is left to choose
        return;
    }
    QString chosen = portCombo->currentText();
    // While disconnected, the first newly appeared port wins: a box on COM1 with COM5 plugged in
    // moves to COM5; otherwise the current choice stays.
    if (!connected) {
        for (const QString &name : names) {
            if (appeared.contains(name)) {
                chosen = name;
                break;
            }
        }
    }
    {
        // Rebuilt quietly: the link hears only the choice at the end.
        const QSignalBlocker quiet(portCombo);
        portCombo->clear();
        fillPortBox(names);
        // When disconnected, the quiet index is -1, so the unblocked setCurrentIndex below is
        // always a change and is heard, even when it picks the same port.
        portCombo->setCurrentIndex(connected ? portCombo->findText(chosen) : -1);
    }
    if (!connected)
        portCombo->setCurrentIndex(qMax(0, portCombo->findText(chosen)));
}

void toolWidget::refreshDevices()
{
    // Only asks for a new port list; the box is not touched here.
    emit askCommrtThreadUpdateDevices();
}

void toolWidget::onDisplayCloseCOMPort()
{
    // Only while connected, so a closed port is not asked to disconnect again.
    if (connected)
        requestDisconnect();
}

void toolWidget::onPortLost()
{
    // Resets the controls without emitting serialDisconnect.
    showDisconnected();
    // If no port is chosen, for example because the one in use vanished during a connected
    // rebuild, the first port is chosen; an empty box stays empty.
    if (portCombo->currentIndex() < 0 && portCombo->count() > 0)
        portCombo->setCurrentIndex(0);
}
