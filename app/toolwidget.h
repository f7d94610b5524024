#ifndef TOOLWIDGET_H
#define TOOLWIDGET_H

#include "comportmap.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;

using StringList = QStringList;

// The connection tool bar: page list, port box, refresh and connect buttons.
// It never touches the port; it only emits requests the main window wires to the link.
class toolWidget : public QWidget
{
    Q_OBJECT

public:
    explicit toolWidget(QWidget *parent = nullptr);

    QComboBox *portBox() const { return portCombo; }
    QListWidget *pageList() const { return pages; }
    // The tool tip of a port's entry (rich text, one line each): its device,
    // and its USB maker, product and serial number when known.
    static QString portToolTip(const ComPortMap::PortDetails &port);

signals:
    void serialConnect();
    void serialDisconnect();
    void askCommrtThreadUpdateDevices();

public slots:
    void connectPort();
    // As Connect, unless a connection was asked for already.
    void connectAgain();
    // The box lists `portNames`. While not connected it tells the link its
    // first entry; while connected the port in use stays chosen and the link
    // hears nothing.
    void updatePortCombo(StringList portNames);
    void refreshDevices();
    void onDisplayCloseCOMPort();
    // The link is without a port by itself (it went away or failed to open):
    // back to "Connect" with the port box enabled; nothing is emitted. When
    // the port in use has already left the box, its first entry is chosen
    // (and the port box tells the link).
    void onPortLost();
    // What each port is, shown as its entry's tool tip (now and after refreshes).
    void describePorts(const QList<ComPortMap::PortDetails> &ports);
    // The ports changed by themselves (plugged, unplugged): the box lists
    // `ports`. While not connected a port among `appeared` is chosen, else the
    // chosen one stays when it is still there; the port box tells the link.
    // While connected the port in use stays chosen and the link hears nothing.
    void followPorts(const QList<ComPortMap::PortDetails> &ports, const QStringList &appeared);

private:
    void requestDisconnect();
    void showDisconnected();
    void fillPortBox(const QStringList &names);

    QPushButton *connectButton = nullptr;
    QPushButton *refreshButton = nullptr;
    QComboBox *portCombo = nullptr;
    bool connected = false;  ///< the user's last request, cleared when the link loses the port
    QListWidget *pages = nullptr;
    QHash<QString, QString> portToolTips;  ///< by port name, from the last description of the ports
};

#endif
