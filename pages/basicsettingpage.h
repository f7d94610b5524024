#ifndef BASICSETTINGPAGE_H
#define BASICSETTINGPAGE_H

#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

struct OsdParameters;
class QEventLoop;
class QTimer;
class VUZIVEVovadu;

namespace Ui {
class BasicSettingPage;
}

// The OSD layout and alarm thresholds of the module, the flash write and the
// character font upload. The page edits the shared parameter record and asks
// the link to send it; it never builds frames itself.
class BasicSettingPage : public QWidget
{
    Q_OBJECT

public:
    // language: 0 English, 1 Chinese (chooses the help folder).
    BasicSettingPage(QWidget *parent, VUZIVEVovadu *link, quint8 language);
    ~BasicSettingPage() override;

    // Loads every control from the shared parameter record.
    void refreshFromDevice();

    // The MCM file "Font Update" sends; the compiled-in font unless changed.
    void setFontFile(const QString &path) { fontFile = path; }

    // How a font upload ended.
    enum class UploadEnd { Completed, FileOpenFailed, HeadError, Rejected, Timeout, Disconnected, Aborted };

signals:
    void noticeStatusChanged(QString str);

public slots:
    void updateTelemetryInfo();
    // Back to white: the module has taken the edited values.
    void clearSpinBoxStyle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onDistanceChanged(int val);
    void onSatNumChanged(int val);
    void onHeightMinChanged(int val);
    void onHeightMaxChanged(int val);
    void onVoltageChanged(double val);
    void onAdjustLeft(bool val);
    void onAdjustRight(bool val);
    void onScreenType1();
    void onScreenType2();
    void onWriteFlash();
    void onWriteFont();
    void onTimeOut();

private:
    enum class WaitResult { Pending, Acked, Rejected, Disconnected, Timeout, Aborted };

    void updatePreview();
    // An alarm edit: highlight the box and store the value (sent on Return/Enter).
    void storeEdit(QWidget *box, const QString &changedStyle, const std::function<void(OsdParameters &)> &apply);
    // A layout choice: update the preview, store it and send it at once.
    void storeLayout(const std::function<void(OsdParameters &)> &apply);
    void sendParameters();
    bool linkConnected() const;
    UploadEnd uploadFont();
    WaitResult waitForCharacterAck();
    WaitResult checkCharacterState() const;

    Ui::BasicSettingPage *ui;
    QPointer<VUZIVEVovadu> link;
    QString helpFolderUrl;
    QString fontFile = QStringLiteral(":/Chars/qor_osd.mcm");
    bool updatingFromDevice = false;
    QMutex pageMutex;
    QPixmap previewPixmap;
    qint16 timeoutTicks = 0;
    QTimer *uploadTimer;
    QEventLoop *activeWait = nullptr;  ///< the font upload's wait, while one runs
    bool uploadAborted = false;

    QString changedSpinStyle;
    QString normalSpinStyle;
    QString changedDoubleSpinStyle;
    QString normalDoubleSpinStyle;
};

#endif
