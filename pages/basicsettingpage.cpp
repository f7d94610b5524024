/*
 * Shows the module's alarm limits and OSD layout choices, stores edits in the shared device state,
 * and uploads a font to the module one character at a time over the link. Spin-box edits go
 * through storeEdit() and are sent only on Enter. Layout check boxes and radio buttons go through
 * storeLayout(), which redraws the preview and sends at once when shownValues allows.
 * refreshFromDevice() copies the device's parameters into the widgets with updatingFromDevice set,
 * so the change slots store nothing. The link's connection changes reach followConnection() and
 * shownValues, and showValuesState() greys the values, fits the note and enables the actions. A
 * font upload runs inside onWriteFont(), waiting for each character's answer in a nested event
 * loop.
 */
#include "basicsettingpage.h"
#include "ui_basicsettingpage.h"

#include "devicestate.h"
#include "dialogplacement.h"
#include "fontcatalog.h"
#include "fontdialog.h"
#include "fontpreview.h"
#include "fontuploadview.h"
#include "frame.h"
#include "helpfolder.h"
#include "mcmfontreader.h"

#include "vuzivevovadu.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsColorizeEffect>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QTimer>

// Kept outside the anonymous namespace: Q_INIT_RESOURCE cannot be used inside a namespace.
static void initPagesResources()
{
    // The preview images and the font file live in this static library.
    Q_INIT_RESOURCE(pages);
}

namespace {
constexpr int uploadTickInterval = 20;  ///< ms
// uploadFont() zeroes timeoutTicks for each character, and checkCharacterState() needs more than
// 50 ticks; at 20 ms a tick that is about 1.02 s without an answer.
constexpr int uploadTickLimit = 50;     ///< a character times out after the 51st tick
// Scales charIndex to a percentage in uploadFont(): index 128 gives 128 * 100 / 255 = 50%.
constexpr int lastCharacterIndex = 255;

// Values that are not the module's (not connected): grey text, a grey picture.
const char *const notCurrentValuesStyle = "QLabel, QAbstractSpinBox, QCheckBox, QRadioButton { color: #8a8a8a; }";
// Chosen by showValuesState(): this style when the values are not the module's, the next one when
// they are.
const char *const notCurrentNoteStyle =
    "QLabel { background: #fff3c4; border: 1px solid #c9a227; border-radius: 3px; padding: 3px 6px; color: black; }";
const char *const informationNoteStyle =
    "QLabel { background: #e4f1fb; border: 1px solid #6a9fc9; border-radius: 3px; padding: 3px 6px; color: black; }";
}

BasicSettingPage::BasicSettingPage(QWidget *parent, VUZIVEVovadu *link, quint8 language, Start start)
    : QWidget(parent)
    , ui(new Ui::BasicSettingPage)
    , link(link)
    , uploadTimer(new QTimer(this))
{
    initPagesResources();
    // setupUi() comes first: every later step reaches widgets through ui.
    ui->setupUi(this);

    uploadTimer->setInterval(uploadTickInterval);
    // A coarse timer could fire early and count the 51 ticks in less than the intended time.
    uploadTimer->setTimerType(Qt::PreciseTimer);  // the time-out counts ticks: none may come early
    connect(uploadTimer, &QTimer::timeout, this, &BasicSettingPage::onTimeOut);

    // The full height the help page may take; showValuesState() subtracts the note's height from
    // it.
    helpPageHeight = ui->webView->maximumHeight();
    const QString helpFolder = HelpFolder::locate(language);
    helpFolderUrl = HelpFolder::folderUrl(helpFolder);
    ui->webView->setStyleSheet(QStringLiteral("background-color:transparent"));
    QFont helpFont = ui->webView->document()->defaultFont();
    helpFont.setFamily(QStringLiteral("Arial"));
    ui->webView->document()->setDefaultFont(helpFont);
    const QUrl helpPage(helpFolderUrl + QStringLiteral("setting.html"));
    const bool helpPageFound = QFileInfo::exists(helpPage.toLocalFile());
    // What ://images/s1_no.png shows, drawn from the chosen font.
    ui->labelPicture->setFixedSize(FontPreview::Width, FontPreview::Height);
    // Start::Whole loads the help page and draws the preview now. Otherwise both wait for
    // completeStart(), and pendingStart keeps the note and the grey effect off until then.
    if (start == Start::Whole) {
        if (helpPageFound)
            ui->webView->setSource(helpPage);
        redrawPreview();
    } else {
        // Hidden, it keeps its room: nothing else on the page moves when it comes.
        QSizePolicy policy = ui->webView->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        ui->webView->setSizePolicy(policy);
        ui->webView->hide();
        pendingStart = true;
        if (helpPageFound)
            helpPageToLoad = helpPage;
    }

    connect(ui->spinBoxDistance, &QSpinBox::valueChanged, this, &BasicSettingPage::onDistanceChanged);
    connect(ui->spinBoxSatNum, &QSpinBox::valueChanged, this, &BasicSettingPage::onSatNumChanged);
    connect(ui->spinBoxHeightMin, &QSpinBox::valueChanged, this, &BasicSettingPage::onHeightMinChanged);
    connect(ui->spinBoxHeightMax, &QSpinBox::valueChanged, this, &BasicSettingPage::onHeightMaxChanged);
    connect(ui->doubleSpinBoxVoltage, &QDoubleSpinBox::valueChanged, this, &BasicSettingPage::onVoltageChanged);
    connect(ui->pushButtonWriteFlash, &QPushButton::clicked, this, &BasicSettingPage::onWriteFlash);
    connect(ui->pushButtonWriteFont, &QPushButton::clicked, this, &BasicSettingPage::onWriteFont);
    connect(ui->pushButtonFonts, &QPushButton::clicked, this, &BasicSettingPage::onFonts);
    connect(ui->checkBoxLeft, &QCheckBox::clicked, this, &BasicSettingPage::onAdjustLeft);
    connect(ui->checkBoxRight, &QCheckBox::clicked, this, &BasicSettingPage::onAdjustRight);
    connect(ui->radioButtonType1, &QRadioButton::clicked, this, &BasicSettingPage::onScreenType1);
    connect(ui->radioButtonType2, &QRadioButton::clicked, this, &BasicSettingPage::onScreenType2);

    // Twenty-eight spaces between the two halves of each style sheet.
    const QString blanks(28, QLatin1Char(' '));
    // Yellow marks an edit that was stored; clearSpinBoxStyle() puts back the white style.
    changedSpinStyle = QStringLiteral("QSpinBox {background-color: #fdff40;") + blanks
        + QStringLiteral("border:1px solid gray;}");
    normalSpinStyle = QStringLiteral("QSpinBox {background-color: #ffffff;") + blanks
        + QStringLiteral("border:1px solid gray;}");
    changedDoubleSpinStyle = QStringLiteral("QDoubleSpinBox {background-color: #fdff40;") + blanks
        + QStringLiteral("border:1px solid gray;}");
    normalDoubleSpinStyle = QStringLiteral("QDoubleSpinBox {background-color: #ffffff;") + blanks
        + QStringLiteral("border:1px solid gray;}");

    // Each alarm box by its own caption: not all by the group's "Alarm Setting".
    const struct { QLabel *caption; QAbstractSpinBox *box; QString name; } alarms[] = {
        {ui->labelSatNum, ui->spinBoxSatNum, tr("Satellite count alarm")},
        {ui->labelVoltage, ui->doubleSpinBoxVoltage, tr("Voltage alarm")},
        {ui->labelDistance, ui->spinBoxDistance, tr("Distance alarm")},
        {ui->labelHeightRange, ui->spinBoxHeightMin, tr("Minimum altitude alarm")},
        {ui->labelSatNum_5, ui->spinBoxHeightMax, tr("Maximum altitude alarm")},
    };
    for (const auto &alarm : alarms) {
        // The caption's shortcut then moves focus to its box.
        alarm.caption->setBuddy(alarm.box);
        alarm.box->setAccessibleName(alarm.name);
    }
    ui->labelPicture->setAccessibleName(tr("Preview of the OSD layout"));

    // Lets eventFilter() catch Enter in these boxes and send the parameters.
    ui->spinBoxDistance->installEventFilter(this);
    ui->spinBoxHeightMax->installEventFilter(this);
    ui->spinBoxHeightMin->installEventFilter(this);
    ui->spinBoxSatNum->installEventFilter(this);
    ui->doubleSpinBoxVoltage->installEventFilter(this);

    uploadView = new FontUploadView(ui->groupBox_2);
    // Under the buttons, above the spacer that keeps them at the top.
    ui->verticalLayoutButtons->insertWidget(ui->verticalLayoutButtons->count() - 1, uploadView);

    // With no link, linkConnected() is always false, so the values stay shown as not current and
    // the actions stay disabled.
    if (link) {
        // Every change of the connection comes with a status; a port lost on its own also with portLost().
        connect(link, &VUZIVEVovadu::statusChangedText, this, &BasicSettingPage::followConnection);
        connect(link, &VUZIVEVovadu::portLost, this, &BasicSettingPage::followConnection);
    }
    // Created once here; showValuesState() only switches it on or off.
    auto *greyPicture = new QGraphicsColorizeEffect(ui->labelPicture);
    greyPicture->setColor(QColor(0x9a, 0x9a, 0x9a));
    ui->labelPicture->setGraphicsEffect(greyPicture);
    // The state must match the connection before the first showValuesState(), or the note and
    // greying would describe the wrong case.
    shownValues.follow(linkConnected());
    showValuesState();
}

BasicSettingPage::~BasicSettingPage()
{
    // An upload waiting in a nested event loop must not come back into a
    // destroyed page: end its wait; it sees the page gone and returns.
    uploadAborted = true;
    if (activeWait)
        activeWait->quit();
    delete ui;
}

bool BasicSettingPage::linkConnected() const
{
    return link && link->isConnected();
}

void BasicSettingPage::sendParameters()
{
    if (link)
        link->sendCommand(Frame::CmdWriteParams);
}

void BasicSettingPage::updateTelemetryInfo()
{
    updatingFromDevice = false;
}

// Reads the old connection state before follow() changes it, so a bare connect or disconnect with
// an unchanged note still redraws. The status bar hears only about edits being discarded.
void BasicSettingPage::followConnection()
{
    const bool wasConnected = shownValues.isConnected();
    const bool noteChanged = shownValues.follow(linkConnected());
    if (noteChanged && shownValues.note() == ShownValuesState::Note::EditsDiscarded)
        emit noticeStatusChanged(shownValues.noteText());
    if (noteChanged || wasConnected != shownValues.isConnected())
        showValuesState();
}

void BasicSettingPage::completeStart()
{
    // Runs its work once; later calls do nothing.
    if (!pendingStart)
        return;
    pendingStart = false;
    // Loaded only now: a hidden page is laid out whenever the window is, the
    // costliest part of a first picture.
    if (!helpPageToLoad.isEmpty())
        ui->webView->setSource(helpPageToLoad);
    helpPageToLoad.clear();
    ui->webView->show();
    redrawPreview();
    showValuesState();  // the note above the help page, and the preview greyed
}

FontCatalog &BasicSettingPage::catalog() const
{
    // Built on first use and kept for the page's life, so the returned reference stays valid.
    if (!fonts)
        fonts = std::make_unique<FontCatalog>();
    return *fonts;
}

void BasicSettingPage::showValuesState()
{
    const bool current = shownValues.isConnected();
    // The note comes with the help page: wrapping its words costs a first
    // picture more than the values greyed below say.
    const QString note = pendingStart ? QString() : shownValues.noteText();
    ui->labelModuleState->setText(note);
    ui->labelModuleState->setStyleSheet(QLatin1String(current ? informationNoteStyle : notCurrentNoteStyle));
    ui->labelModuleState->setVisible(!note.isEmpty());
    // The note sits above the help page, which gives up the room it takes.
    const int noteHeight = note.isEmpty() ? 0
                                          : ui->labelModuleState->heightForWidth(ui->webView->maximumWidth())
            + ui->verticalLayoutHelp->spacing();
    ui->webView->setFixedHeight(helpPageHeight - noteHeight);
    // An empty style sheet lets the widgets use their own colours again.
    const QString valuesStyle = current ? QString() : QLatin1String(notCurrentValuesStyle);
    ui->groupBoxPreview->setStyleSheet(valuesStyle);
    ui->groupBoxWarningSetting->setStyleSheet(valuesStyle);
    // Nothing to grey before the preview is drawn: the effect would still draw.
    ui->labelPicture->graphicsEffect()->setEnabled(!current && !pendingStart);
    updateActions();
}

void BasicSettingPage::updateActions()
{
    // Writing flash needs only a connection; a font upload also needs no upload running. The
    // tooltip explains only the missing connection.
    const bool usable = shownValues.isConnected() && !uploadRunning;
    const QString why = shownValues.isConnected() ? QString() : tr("Connect to the module first");
    ui->pushButtonWriteFlash->setEnabled(shownValues.isConnected());
    ui->pushButtonWriteFlash->setToolTip(why);
    ui->pushButtonWriteFont->setEnabled(usable);
    ui->pushButtonWriteFont->setToolTip(why);
    if (fontDialog)
        fontDialog->setUploadEnabled(usable, why);
}

void BasicSettingPage::storeEdit(QWidget *box, const QString &changedStyle,
                                 const std::function<void(OsdParameters &)> &apply)
{
    // setValue() calls in refreshFromDevice() emit valueChanged too; this guard keeps them from
    // being stored as edits.
    if (updatingFromDevice)
        return;
    box->setStyleSheet(changedStyle);
    {
        QMutexLocker locker(&pageMutex);
        // pageMutex is held around each change to the device state made by this page.
        deviceState().modify([&](DeviceState &s) { apply(s.params); });
    }
    noteEdit();
}

void BasicSettingPage::noteEdit()
{
    // The state is redrawn only if this edit changed the note, not on every keystroke.
    const ShownValuesState::Note before = shownValues.note();
    shownValues.edited();
    if (shownValues.note() != before)
        showValuesState();
}

void BasicSettingPage::onDistanceChanged(int val)
{
    // Stored but not sent: the spin boxes send only when eventFilter() sees Enter.
    storeEdit(ui->spinBoxDistance, changedSpinStyle, [val](OsdParameters &p) { p.distanceAlarm = qint16(val); });
}

void BasicSettingPage::onSatNumChanged(int val)
{
    storeEdit(ui->spinBoxSatNum, changedSpinStyle, [val](OsdParameters &p) { p.satCountAlarm = quint8(val); });
}

void BasicSettingPage::onHeightMinChanged(int val)
{
    storeEdit(ui->spinBoxHeightMin, changedSpinStyle, [val](OsdParameters &p) { p.heightMinAlarm = qint16(val); });
}

void BasicSettingPage::onHeightMaxChanged(int val)
{
    storeEdit(ui->spinBoxHeightMax, changedSpinStyle, [val](OsdParameters &p) { p.heightMaxAlarm = qint16(val); });
}

void BasicSettingPage::onVoltageChanged(double val)
{
    storeEdit(ui->doubleSpinBoxVoltage, changedDoubleSpinStyle,
              [val](OsdParameters &p) { p.voltageAlarm = float(val); });
}

bool BasicSettingPage::eventFilter(QObject *watched, QEvent *event)
{
    // Events for other objects go to the base class; other events for these boxes pass through
    // unhandled.
    if (watched != ui->spinBoxDistance && watched != ui->spinBoxHeightMax && watched != ui->spinBoxHeightMin
        && watched != ui->spinBoxSatNum && watched != ui->doubleSpinBoxVoltage)
        return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Not connected: the note says the edit waits to be replaced.
        if (shownValues.sendsEdits())
            sendParameters();
        // Enter is consumed even when nothing is sent, so the box does not act on it.
        return true;
    }
    return false;
}

void BasicSettingPage::clearSpinBoxStyle()
{
    ui->spinBoxDistance->setStyleSheet(normalSpinStyle);
    ui->spinBoxHeightMax->setStyleSheet(normalSpinStyle);
    ui->spinBoxHeightMin->setStyleSheet(normalSpinStyle);
    ui->spinBoxSatNum->setStyleSheet(normalSpinStyle);
    ui->doubleSpinBoxVoltage->setStyleSheet(normalDoubleSpinStyle);
}

void BasicSettingPage::storeLayout(const std::function<void(OsdParameters &)> &apply)
{
    // The preview follows the boxes even while the device's values are being shown, but only edits
    // are stored.
    updatePreview();
    if (updatingFromDevice)
        return;
    {
        QMutexLocker locker(&pageMutex);
        deviceState().modify([&](DeviceState &s) { apply(s.params); });
    }
    noteEdit();
    // Layout choices go to the module at once, unlike the alarm values.
    if (shownValues.sendsEdits())
        sendParameters();
}

void BasicSettingPage::onAdjustLeft(bool)
{
    // The module's left indent is 1 or 0; the right indent below is 0xFF or 0.
    const quint8 value = ui->checkBoxLeft->isChecked() ? 1 : 0;
    storeLayout([value](OsdParameters &p) { p.leftIndent = value; });
}

void BasicSettingPage::onAdjustRight(bool)
{
    const quint8 value = ui->checkBoxRight->isChecked() ? 0xFF : 0;
    storeLayout([value](OsdParameters &p) { p.rightIndent = value; });
}

void BasicSettingPage::onScreenType1()
{
    // Both radio slots set screenType from their own button: 1 is the attitude screen, 2 the
    // position screen.
    const quint8 value = ui->radioButtonType1->isChecked() ? 1 : 2;
    storeLayout([value](OsdParameters &p) { p.screenType = value; });
}

void BasicSettingPage::onScreenType2()
{
    const quint8 value = ui->radioButtonType2->isChecked() ? 2 : 1;
    storeLayout([value](OsdParameters &p) { p.screenType = value; });
}

void BasicSettingPage::updatePreview()
{
    const bool attitude = ui->radioButtonType1->isChecked();
    // With neither screen type chosen, the old picture stays.
    if (!attitude && !ui->radioButtonType2->isChecked())
        return;
    const bool left = ui->checkBoxLeft->isChecked();
    const bool right = ui->checkBoxRight->isChecked();
    previewPixmap = drawnPreview(attitude, left, right);
    ui->labelPicture->setPixmap(previewPixmap);
}

QPixmap BasicSettingPage::drawnPreview(bool attitude, bool left, bool right)
{
    // The shipped pictures ://images/s<1|2>_<lr|l|r|no>.png, drawn from the chosen font.
    QPixmap &drawn = drawnPreviews[size_t((attitude ? 0 : 4) + (left ? 2 : 0) + (right ? 1 : 0))];
    if (drawn.isNull()) {
        const FontPreview::Screen screen = attitude ? FontPreview::Screen::Attitude : FontPreview::Screen::Position;
        drawn = QPixmap::fromImage(FontPreview::render(catalog().at(chosenFontIndex).font, screen, left, right));
    }
    return drawn;
}

void BasicSettingPage::refreshFromDevice()
{
    // Brings shownValues up to date first, so hasOfflineEdits() below answers for the current
    // connection.
    followConnection();
    updatingFromDevice = true;
    const OsdParameters params = deviceState().params();

    ui->spinBoxSatNum->setValue(params.satCountAlarm);
    ui->spinBoxDistance->setValue(params.distanceAlarm);
    ui->doubleSpinBoxVoltage->setValue(params.voltageAlarm);
    ui->spinBoxHeightMin->setValue(params.heightMinAlarm);
    ui->spinBoxHeightMax->setValue(params.heightMaxAlarm);

    // An indent value other than the two known ones leaves the check box as it was. setChecked()
    // emits no clicked(), so storeLayout() is not called.
    if (params.leftIndent == 1)
        ui->checkBoxLeft->setChecked(true);
    else if (params.leftIndent == 0)
        ui->checkBoxLeft->setChecked(false);

    if (params.rightIndent == 0xFF)
        ui->checkBoxRight->setChecked(true);
    else if (params.rightIndent == 0)
        ui->checkBoxRight->setChecked(false);

    // A screen type other than 1 or 2 leaves both radio buttons unchanged.
    if (params.screenType == 1) {
        ui->radioButtonType1->setChecked(true);
        ui->radioButtonType2->setChecked(false);
    } else if (params.screenType == 2) {
        ui->radioButtonType2->setChecked(true);
        ui->radioButtonType1->setChecked(false);
    }

    updatingFromDevice = false;
    updatePreview();
    // Not connected, the record still holds the edits made meanwhile: they stay marked.
    if (!shownValues.hasOfflineEdits())
        clearSpinBoxStyle();
}

void BasicSettingPage::onWriteFlash()
{
    if (!linkConnected())
        return;
    // linkConnected() has already shown that link is not null.
    link->setFlashRequest(1);
    emit noticeStatusChanged(tr("Save Flash Now..."));
}

void BasicSettingPage::onTimeOut()
{
    // Counts only; waitForCharacterAck() also rechecks on every tick.
    ++timeoutTicks;
}

void BasicSettingPage::onWriteFont()
{
    if (!linkConnected() || uploadRunning)
        return;
    link->setCharRejected(false);
    uploadRunning = true;
    updateActions();
    uploadProgress.start(OsdFont::CharacterCount);
    showUploadProgress();

    // uploadFont() runs nested event loops, in which the page can be destroyed; after that no
    // member may be touched.
    const QPointer<BasicSettingPage> self(this);
    const UploadEnd end = uploadFont();
    if (!self)
        return;  // the page went away during the upload
    uploadProgress.finish(end);
    showUploadProgress();

    switch (end) {
    case UploadEnd::FileOpenFailed:
        emit noticeStatusChanged(tr("File open failed!"));
        break;
    case UploadEnd::HeadError:
        emit noticeStatusChanged(tr("File head error!"));
        break;
    case UploadEnd::Rejected:
        // A rejection resets the upload state before its notice is sent.
        uploadTimer->stop();
        uploadRunning = false;
        updateActions();
        emit noticeStatusChanged(tr("Characters uploaded error!"));
        return;
    case UploadEnd::Timeout:
        emit noticeStatusChanged(tr("Character upload timeout!"));
        break;
    case UploadEnd::Completed:
        emit noticeStatusChanged(tr("All characters uploaded OK!"));
        break;
    case UploadEnd::Disconnected:
    case UploadEnd::Aborted:
        break;
    }
    if (!self)
        return;  // a receiver of the notice destroyed the page
    uploadTimer->stop();
    uploadRunning = false;
    updateActions();
}

BasicSettingPage::UploadEnd BasicSettingPage::uploadFont()
{
    // The bundled default is read from its file as it goes, as it always was;
    // any other choice was read in whole and accepted when it was listed.
    QFile file(fontFile);
    // Used only for the bundled font, which is read from fontFile one character at a time.
    McmFontReader reader(&file);
    std::function<bool(McmFontReader::Character &)> nextCharacter;
    if (chosenFontIndex == 0) {
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return UploadEnd::FileOpenFailed;
        if (!reader.readHead())
            return UploadEnd::HeadError;
        nextCharacter = [&reader](McmFontReader::Character &character) { return reader.nextCharacter(character); };
    } else {
        const OsdFont &chosen = catalog().at(chosenFontIndex).font;
        // Any other font is captured by copy, and sent counts its characters up to CharacterCount.
        nextCharacter = [font = chosen, sent = 0](McmFontReader::Character &character) mutable {
            if (sent == OsdFont::CharacterCount)
                return false;
            character = font.character(sent++);
            return true;
        };
    }

    timeoutTicks = 0;
    uploadTimer->start();
    // charIndex counts the acknowledged characters from zero for this upload.
    deviceState().modify([](DeviceState &s) { s.charIndex = 0; });

    const QPointer<BasicSettingPage> self(this);
    McmFontReader::Character character;
    while (nextCharacter(character)) {
        // The character is in the shared state before its command is queued.
        deviceState().modify([&](DeviceState &s) { s.charBuffer = character; });
        if (!link)
            return UploadEnd::Disconnected;
        link->sendCommand(Frame::CmdWriteChar);
        // Cleared on this thread before any event loop runs; the link's answers are delivered on
        // this thread, so none can be lost in between.
        link->setCharAcked(false);
        // Each character gets its own time-out.
        timeoutTicks = 0;

        const WaitResult result = waitForCharacterAck();
        if (!self)
            return UploadEnd::Aborted;
        switch (result) {
        case WaitResult::Acked:
            break;
        case WaitResult::Rejected:
            return UploadEnd::Rejected;
        case WaitResult::Disconnected:
            return UploadEnd::Disconnected;
        case WaitResult::Timeout:
            return UploadEnd::Timeout;
        // waitForCharacterAck() turns Pending into Aborted, so it only appears here to cover every
        // value.
        case WaitResult::Pending:
        case WaitResult::Aborted:
            return UploadEnd::Aborted;
        }

        quint8 index = 0;
        // charIndex is 8 bits; the 256th answer wraps it from 255 to 0.
        deviceState().modify([&index](DeviceState &s) { index = ++s.charIndex; });
        ++uploadProgress.acknowledged;
        showUploadProgress();
        // charIndex wraps to 0 after the chip's last character: that one is 100%, not 0%.
        const int percent = (index == 0 ? lastCharacterIndex : index) * 100 / lastCharacterIndex;
        emit noticeStatusChanged(tr("%1% chars uploaded!").arg(percent));
        // A receiver of the notice may have destroyed the page.
        if (!self)
            return UploadEnd::Aborted;
    }
    return UploadEnd::Completed;
}

BasicSettingPage::WaitResult BasicSettingPage::checkCharacterState() const
{
    // The order settles overlaps: an abort first, a rejection before an ack, an ack before a lost
    // connection, and the time-out last.
    if (uploadAborted)
        return WaitResult::Aborted;
    if (!link)
        return WaitResult::Disconnected;
    if (link->charRejected())
        return WaitResult::Rejected;
    if (link->isCharAcked())
        return WaitResult::Acked;
    if (!linkConnected())
        return WaitResult::Disconnected;
    if (timeoutTicks > uploadTickLimit)
        return WaitResult::Timeout;
    return WaitResult::Pending;
}

BasicSettingPage::WaitResult BasicSettingPage::waitForCharacterAck()
{
    WaitResult result = checkCharacterState();
    if (result != WaitResult::Pending)
        return result;

    // Sleep in an event loop instead of polling: the link's announcements,
    // the tick timer and the window all arrive in it, and every time it is about
    // to block (all pending events handled) the state is checked again.
    QEventLoop loop;
    const QPointer<BasicSettingPage> self(this);
    // Quits when the page is gone or the state is decided; the page itself is checked first,
    // before any member is read.
    const auto recheck = [this, self, &loop] {
        if (!self || checkCharacterState() != WaitResult::Pending)
            loop.quit();
    };
    // aboutToBlock fires each time the loop has handled its pending events, so the state is
    // rechecked after every burst of announcements.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, recheck);
    connect(uploadTimer, &QTimer::timeout, &loop, recheck);
    connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // The destructor uses activeWait to end this wait.
    activeWait = &loop;
    loop.exec();
    // The page is gone; activeWait belonged to it and is not reset.
    if (!self)
        return WaitResult::Aborted;
    activeWait = nullptr;

    result = checkCharacterState();
    // Anything that ended the loop without a decision (the application quitting)
    // ends the upload.
    return result == WaitResult::Pending ? WaitResult::Aborted : result;
}

void BasicSettingPage::showUploadProgress()
{
    // The dialog, when open, shows the same progress.
    uploadView->showProgress(uploadProgress);
    if (fontDialog)
        fontDialog->showUploadProgress(uploadProgress);
}

void BasicSettingPage::redrawPreview()
{
    // completeStart() draws it later.
    if (pendingStart)
        return;  // drawn by completeStart()
    if (ui->radioButtonType1->isChecked() || ui->radioButtonType2->isChecked()) {
        updatePreview();
        return;
    }
    // With no screen type chosen yet, the attitude screen without indents is shown.
    previewPixmap = drawnPreview(true, false, false);
    ui->labelPicture->setPixmap(previewPixmap);
}

QString BasicSettingPage::chosenFontSource() const
{
    return catalog().at(chosenFontIndex).source;
}

void BasicSettingPage::chooseFont(int index)
{
    // An index outside the catalogue is ignored.
    if (index < 0 || index >= catalog().count())
        return;
    chosenFontIndex = index;
    // Previews drawn in the old font are dropped.
    drawnPreviews.fill(QPixmap());
    redrawPreview();
    emit fontChoiceChanged(chosenFontSource());
}

void BasicSettingPage::restoreFontChoice(const QString &source)
{
    // The default needs no reading: a first picture goes without the fonts.
    int index = source.isEmpty() || source == FontCatalog::DefaultSource ? 0 : catalog().indexOf(source);
    FontFileError error;
    const bool readNow = index < 0;
    // A source that is not listed is read now; add() leaves the index negative and fills error
    // when that fails.
    if (readNow)
        index = catalog().add(source, &error);
    if (index < 0) {
        // Nobody listens yet while the window is being built: say it once the event loop runs.
        const QString notice = tr("Font not loaded, the bundled font is used: %1").arg(error.message());
        // Queued, so the notice is emitted once the event loop runs and its receivers are
        // connected.
        QMetaObject::invokeMethod(this, [this, notice] { emit noticeStatusChanged(notice); }, Qt::QueuedConnection);
        index = 0;
    }
    // The same font as drawn already (at start, the default): its previews stand.
    if (index != chosenFontIndex || readNow) {
        chosenFontIndex = index;
        drawnPreviews.fill(QPixmap());
    }
    redrawPreview();
    if (fontDialog)
        fontDialog->showChoice(index);
}

FontDialog *BasicSettingPage::showFontDialog()
{
    // Created once and kept; later calls only show it and bring it to the front.
    if (!fontDialog) {
        fontDialog = new FontDialog(&catalog(), chosenFontIndex, this);
        connect(fontDialog, &FontDialog::fontChosen, this, &BasicSettingPage::chooseFont);
        connect(fontDialog, &FontDialog::uploadRequested, this, &BasicSettingPage::onWriteFont);
        updateActions();
        fontDialog->showUploadProgress(uploadProgress);
        // It opens over the window, leaving the status bar below the page in view.
        fontDialog->ensurePolished();
        // fitHeight() comes after ensurePolished(), so the room is measured against the styled
        // dialog.
        fontDialog->fitHeight(DialogPlacement::roomAbove(this));
        DialogPlacement::centreOn(fontDialog, this);
    }
    fontDialog->show();
    fontDialog->raise();
    fontDialog->activateWindow();
    return fontDialog;
}

void BasicSettingPage::onFonts()
{
    showFontDialog();
}
