#ifndef UPDATESETTINGPAGE_H
#define UPDATESETTINGPAGE_H

#include <QWidget>

class ClickedLabel;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTextEdit;
class VUZIVEVovadu;

// The Info page: device, firmware and software information and the help
// document. The firmware upgrade and the online check are not wired yet.
class updatesettingpage : public QWidget
{
    Q_OBJECT

public:
    // language: 0 English, 1 Chinese (chooses the help folder).
    updatesettingpage(QWidget *parent, VUZIVEVovadu *link, quint8 language);

    // Shows what the shared device state and the link know now.
    void refreshInformation();

signals:
    // Sent just before an upgrade takes the serial port from the link.
    void displayCloseCOMPort();

private:
    void buildForm();

    VUZIVEVovadu *link = nullptr;  ///< not owned
    quint16 currentVersion = 0;    ///< firmware version x 10, taken at the last refresh
    QString docBase;

    QGroupBox *groupBoxUpgradeNote = nullptr;
    QTextBrowser *webViewUpgrade = nullptr;
    QGroupBox *groupBoxDeviceInfo = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *labelDeviceId = nullptr;
    QGroupBox *groupBoxFirmwareInfo = nullptr;
    QLabel *label_10 = nullptr;
    QLabel *label_11 = nullptr;
    ClickedLabel *labelUpdateFirmware = nullptr;
    QTextEdit *textEdit = nullptr;
    QPushButton *pushButtonOpenFile = nullptr;
    QPushButton *pushButtonStartUpgrade = nullptr;
    QGroupBox *groupBoxSoftwareInfo = nullptr;
    QLabel *label = nullptr;
    QLabel *labelSoftwareVersion = nullptr;
    ClickedLabel *labelSoftwareUpdateOnline = nullptr;
    QLabel *label_9 = nullptr;
};

#endif
