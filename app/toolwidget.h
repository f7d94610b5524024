#ifndef TOOLWIDGET_H
#define TOOLWIDGET_H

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

signals:
    void serialConnect();
    void serialDisconnect();
    void askCommrtThreadUpdateDevices();

public slots:
    void connectPort();
    void updatePortCombo(StringList portNames);
    void refreshDevices();
    void onDisplayCloseCOMPort();
    // The link is without a port by itself (it went away or failed to open):
    // back to "Connect" with the port box enabled; nothing is emitted.
    void onPortLost();

private:
    void requestDisconnect();
    void showDisconnected();

    QPushButton *connectButton = nullptr;
    QPushButton *refreshButton = nullptr;
    QComboBox *portCombo = nullptr;
    bool connected = false;  ///< the user's last request, cleared when the link loses the port
    QListWidget *pages = nullptr;
};

#endif
