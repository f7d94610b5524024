#ifndef BASICSETTINGPAGE_H
#define BASICSETTINGPAGE_H

#include <QMutex>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include "fontuploadprogress.h"
#include "shownvaluesstate.h"

#include <array>
#include <functional>
#include <memory>

struct OsdParameters;
class FontCatalog;
class FontDialog;
class FontUploadView;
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
    // Whole: the page is complete when made. PictureFirst: made for a window's
    // first picture, without what that picture can do without: the help page
    // (its room kept empty), the fonts and the preview drawn from them (its
    // room kept empty), until completeStart().
    enum class Start { Whole, PictureFirst };

    // language: 0 English, 1 Chinese (chooses the help folder).
    BasicSettingPage(QWidget *parent, VUZIVEVovadu *link, quint8 language, Start start = Start::Whole);
    ~BasicSettingPage() override;

    // Loads every control from the shared parameter record.
    void refreshFromDevice();

    // What a page made with Start::PictureFirst left out: the help page is
    // loaded and shown, the preview drawn. Once; nothing for a whole page.
    void completeStart();

    // The MCM file "Font Update" sends while the bundled default font is
    // chosen; the compiled-in font unless changed.
    void setFontFile(const QString &path) { fontFile = path; }

    // The fonts to choose from and the chosen one, which "Font Update" sends
    // and the preview draws.
    const FontCatalog &fontCatalog() const { return catalog(); }
    int chosenFont() const { return chosenFontIndex; }
    QString chosenFontSource() const;
    // Chooses a listed font: redraws the preview, announces fontChoiceChanged().
    void chooseFont(int index);
    // The choice remembered from an earlier run (empty: the default). A source
    // that is missing or refused leaves the default chosen, with a notice.
    void restoreFontChoice(const QString &source);
    // The "Fonts..." dialog, created on first use and shown.
    FontDialog *showFontDialog();

    using UploadEnd = FontUploadEnd;
    // The last font upload (or the one running): shown on the page and in the dialog.
    const FontUploadProgress &fontUploadProgress() const { return uploadProgress; }

signals:
    void noticeStatusChanged(QString str);
    void fontChoiceChanged(const QString &source);

public slots:
    void updateTelemetryInfo();
    // Shows whether the values are the module's (greyed with a note when
    // not) and enables what needs the module. The page follows the link's
    // announcements by itself; this is for a port closed without one.
    void followConnection();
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
    void onFonts();
    void onTimeOut();

private:
    enum class WaitResult { Pending, Acked, Rejected, Disconnected, Timeout, Aborted };

    // Read when first needed: the bundled fonts cost a first picture their reading.
    FontCatalog &catalog() const;
    void updatePreview();
    // The preview of the chosen font for a screen and indents, drawn once per choice.
    QPixmap drawnPreview(bool attitude, bool left, bool right);
    // After a new choice: the preview as the controls ask, or the default one.
    void redrawPreview();
    // An alarm edit: highlight the box and store the value (sent on Return/Enter).
    void storeEdit(QWidget *box, const QString &changedStyle, const std::function<void(OsdParameters &)> &apply);
    // A layout choice: update the preview, store it and send it at once.
    void storeLayout(const std::function<void(OsdParameters &)> &apply);
    void sendParameters();
    // After any edit: the note may change (an edit answers "discarded").
    void noteEdit();
    bool linkConnected() const;
    void showValuesState();
    // Write Flash, Font Update and the dialog's Upload: usable while connected
    // (the last two while no upload runs); otherwise their tool tip says why not.
    void updateActions();
    UploadEnd uploadFont();
    void showUploadProgress();
    WaitResult waitForCharacterAck();
    WaitResult checkCharacterState() const;

    Ui::BasicSettingPage *ui;
    QPointer<VUZIVEVovadu> link;
    QString helpFolderUrl;
    QUrl helpPageToLoad;  ///< until completeStart() for a page made picture first
    bool pendingStart = false;  ///< made picture first, completeStart() still to come
    int helpPageHeight = 0;  ///< px, without the note above it
    QString fontFile = QStringLiteral(":/Chars/qor_osd.mcm");
    bool updatingFromDevice = false;
    QMutex pageMutex;
    QPixmap previewPixmap;
    mutable std::unique_ptr<FontCatalog> fonts;  ///< see catalog()
    int chosenFontIndex = 0;
    QPointer<FontDialog> fontDialog;
    std::array<QPixmap, 8> drawnPreviews;  ///< for the chosen font, by screen and indents; null until drawn
    qint16 timeoutTicks = 0;
    QTimer *uploadTimer;
    QEventLoop *activeWait = nullptr;  ///< the font upload's wait, while one runs
    bool uploadAborted = false;
    bool uploadRunning = false;
    FontUploadProgress uploadProgress;
    FontUploadView *uploadView = nullptr;
    ShownValuesState shownValues;

    QString changedSpinStyle;
    QString normalSpinStyle;
    QString changedDoubleSpinStyle;
    QString normalDoubleSpinStyle;
};

#endif
