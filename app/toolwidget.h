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

private:
    void requestDisconnect();

    QPushButton *connectButton = nullptr;
    QPushButton *refreshButton = nullptr;
    QComboBox *portCombo = nullptr;
    bool connected = false;  ///< the user's last request, not the link's real state
    QListWidget *pages = nullptr;
};

#endif
