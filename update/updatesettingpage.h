#ifndef UPDATESETTINGPAGE_H
#define UPDATESETTINGPAGE_H

#include "upgradelog.h"

#include <QWidget>
#include <functional>

class OnlineCheck;
struct UpdateConfig;
class UpgradeSession;
class VUZIVEVovadu;

namespace Ui {
class updatesettingpage;
}

// The Info page: device, firmware and software information, the help document,
// the firmware upgrade from a local file and the online check for newer
// firmware, whose result the download dialog starts from.
class updatesettingpage : public QWidget
{
    Q_OBJECT

public:
    // language: 0 English, 1 Chinese (chooses the help folder).
    updatesettingpage(QWidget *parent, VUZIVEVovadu *link, quint8 language);
    ~updatesettingpage() override;

    // Shows what the shared device state and the link know now, reads the
    // installed software version and starts a new online check.
    void refreshInformation();

    // Asks for a firmware file: true with the path when the user chose one.
    // Replaceable, so tests can answer without a dialog.
    using FirmwareChooser = std::function<bool(QWidget *parent, QString *path)>;
    static void setFirmwareChooser(FirmwareChooser chooser);

signals:
    // Sent just before an upgrade takes the serial port from the link.
    void displayCloseCOMPort();
    // An online check ended, whatever its outcome.
    void onlineCheckFinished();
    // "Save diagnostics..." was pressed.
    void diagnosticsRequested();

public slots:
    void openFirmwareFile();
    void startUpgrade();
    void cancelUpgrade();
    void updateFirmware();
    void updateSoftware();

private:
    void readPackages();
    void showOnlineState(const UpdateConfig &config, bool newer);
    void upgradeEnded();

    Ui::updatesettingpage *ui;
    VUZIVEVovadu *link = nullptr;  ///< not owned
    quint16 currentVersion = 0;    ///< firmware version x 10, taken at the last refresh
    QString docBase;

    UpgradeSession *upgrade = nullptr;
    QString firmwarePath;
    bool upgrading = false;
    UpgradeLog::ProgressLine progress;

    OnlineCheck *onlineCheck = nullptr;
    int latestVersion = 0;  ///< hundredths
    QString latestName;
    qint64 latestSize = 0;  ///< bytes, as the description announced
    QByteArray latestSha256;  ///< empty when the description announced no digest
    QString latestPath;
    QString updateContent;
};

#endif
