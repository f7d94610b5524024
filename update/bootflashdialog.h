#ifndef BOOTFLASHDIALOG_H
#define BOOTFLASHDIALOG_H

#include <QDialog>
#include <QPointer>

#include <memory>

class FirmwareReceiver;
class OnlineCheck;
class QNetworkAccessManager;
class QNetworkReply;
struct UpdateConfig;
class UpgradeSession;
class VUZIVEVovadu;

namespace Ui {
class BootflashDialog;
}

// The firmware download dialog: shows the module's and the server's firmware
// versions, checks the server again on request, downloads the newest firmware
// into "firmware/" (under the working directory, or the user's data folder
// for an installed program: ProgramFiles::firmwareHome()) and flashes it. One button
// does the three jobs in turn: Download, Start Upgrade, Stop Upgrade. When a
// run ends the link is connected again.
class BootflashDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BootflashDialog(QWidget *parent);
    ~BootflashDialog() override;

    void setLink(VUZIVEVovadu *link);
    // The module's version (tenths) when the dialog opens; afterwards the dialog
    // follows what the module reports through the link.
    void setCurrentVersion(quint16 version);
    // What the last check found: version in hundredths, the firmware file's
    // name, announced size (bytes) and SHA-256 digest (32 bytes; empty when
    // the description gave none), and the release notes.
    void setLatest(quint16 version, const QString &name, qint64 size, const QByteArray &sha256, const QString &notes);
    // The last firmware file this dialog downloaded completely; empty when none.
    QString downloadedFirmware() const { return upgradePath; }

public slots:
    void refreshXml();
    void downloadFirmware();
    // The firmware download's reply.
    void httpFinished();
    void httpReadyRead();
    void updateDataReadProgress(qint64 received, qint64 total);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the action button does next.
    enum class State {
        NothingDownloaded,   ///< Download
        FirmwareDownloaded,  ///< Start Upgrade
        Upgrading,           ///< Stop Upgrade; the loader holds the port
    };

    void abandonRequest();
    void showCheck(const UpdateConfig &config, bool newer);
    void checkFailed(const QString &detail = QString());
    void firmwareHeadersArrived();
    void reportDownloadFailure(const QString &transferError);
    void showLatest(int version);
    void startLoader();
    void followModuleVersion();
    void withdrawOfferNoLongerNewer();
    void upgradeEnded();
    void setUpgradeRunning(bool running);

    Ui::BootflashDialog *ui;
    VUZIVEVovadu *link = nullptr;  ///< not owned
    UpgradeSession *upgrade = nullptr;
    QNetworkAccessManager *manager = nullptr;
    OnlineCheck *onlineCheck = nullptr;
    QPointer<QNetworkReply> reply;  ///< the firmware download in flight
    std::unique_ptr<FirmwareReceiver> firmwareFile;  ///< receives the firmware download
    QString downloadingPath;            ///< where firmwareFile lands when complete
    QString upgradePath;                ///< the last completely downloaded firmware file
    int offeredVersion = 0;             ///< hundredths: of the firmware the last check named
    int downloadingVersion = 0;         ///< hundredths: of firmwareFile
    int upgradeVersion = 0;             ///< hundredths: of upgradePath
    quint16 currentVersion = 100;       ///< tenths
    quint16 latestVersion = 0;          ///< hundredths
    QString latestName;
    qint64 latestSize = 0;  ///< bytes, as the description announced
    QByteArray latestSha256;  ///< empty when the description announced no digest
    QString latestPath;
    QString updateContent;
    State state = State::NothingDownloaded;
};

#endif
