// The basic settings page, offscreen, with a real link to the simulated module
// over a pseudo-terminal: its controls and texts, the help page, refresh,
// edits and their highlight, sending and the flash write.
#include "basicsettingpagerig.h"
#include "devicestate.h"
#include "fontdialog.h"
#include "frame.h"
#include "namedchild.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <memory>

// Lets OsdParameters serve as a QTest data column and as a QFETCH type, as refresh_data() uses it.
Q_DECLARE_METATYPE(OsdParameters)

namespace {

constexpr int Patience = 10000;  ///< ms; an upper bound for "it happened", never a speed goal

// The page's expected style sheets for an edited (yellow) and an unedited (white) box. They are
// compared as exact strings, so the run of spaces inside must match too.
const QString changedSpin = QStringLiteral("QSpinBox {background-color: #fdff40;                            border:1px solid gray;}");
const QString normalSpin = QStringLiteral("QSpinBox {background-color: #ffffff;                            border:1px solid gray;}");
const QString changedDoubleSpin = QStringLiteral("QDoubleSpinBox {background-color: #fdff40;                            border:1px solid gray;}");
const QString normalDoubleSpin = QStringLiteral("QDoubleSpinBox {background-color: #ffffff;                            border:1px solid gray;}");

} // namespace

// Each test slot gets a fresh rig from init() and loses it in cleanup(). The module, link and page
// pointers are borrowed from that rig and hold only between the two.
class TestBasicSettingPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void spinBoxes_data();
    void spinBoxes();
    void texts_data();
    void texts();
    void helpPage_data();
    void helpPage();
    void refresh_data();
    void refresh();
    void preview_data();
    void preview();
    void editDistance_storesEveryStepSendsOnReturnClearsOnAck();
    void voltageByKeypadEnter_sendsTenthsTruncated();
    void layoutControls_data();
    void layoutControls();
    void writeFlash_data();
    void writeFlash();
    void notConnected_valuesGreyedActionsWaitForModule_data();
    void notConnected_valuesGreyedActionsWaitForModule();
    void alarmSpinBoxes_announcedByTheirOwnCaption_data();
    void alarmSpinBoxes_announcedByTheirOwnCaption();
    void offlineEdit_notSentReplacedByModuleValues_data();
    void offlineEdit_notSentReplacedByModuleValues();

private:
    // QVERIFY2 returns from this helper only, so a caller keeps running after a failed connection;
    // QTest has still recorded the failure.
    void connectLink();
    // Ends the connection as `how` says: "user" (Disconnect), "silence" (the module stops answering).
    void loseConnection(const QString &how);
    // What the page shows about its values and its actions, for a comparison.
    void verifyShownAsCurrent(bool current);
    // Looks up a control of the page by object name through namedChild.
    template <typename T>
    T *child(const char *name) const
    {
        return namedChild<T>(page, name);
    }

    // Owns the module, link and page. Resetting it tears all three down in the order the rig's
    // destructor gives.
    std::unique_ptr<BasicSettingPageRig> rig;
    ModuleResponder *module = nullptr;
    VUZIVEVovadu *link = nullptr;
    // A QPointer, so it reads null if the rig or a test deletes the page.
    QPointer<BasicSettingPage> page;
};

// A new rig per test, so every slot starts from the moduleStart() values and a link that is not
// yet connected.
void TestBasicSettingPage::init()
{
    rig = std::make_unique<BasicSettingPageRig>();
    QVERIFY2(rig->start(), qPrintable(rig->errorString()));
    module = &rig->module();
    link = &rig->link();
    page = rig->page();
}

void TestBasicSettingPage::cleanup()
{
    rig.reset();  // the page first, then the link, the module and the port folder
}

void TestBasicSettingPage::connectLink()
{
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
}

// The maximum column is a double so that one column serves both box kinds; integer boxes are
// converted to double for the comparison.
void TestBasicSettingPage::spinBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("satCount") << "spinBoxSatNum" << 99.0 << 0 << "";
    QTest::newRow("voltage") << "doubleSpinBoxVoltage" << 99.99 << 2 << "V";
    QTest::newRow("distance") << "spinBoxDistance" << 10000.0 << 0 << "m";
    QTest::newRow("heightMin") << "spinBoxHeightMin" << 10000.0 << 0 << "m";
    QTest::newRow("heightMax") << "spinBoxHeightMax" << 10000.0 << 0 << "m";
}

void TestBasicSettingPage::spinBoxes()
{
    QFETCH(QString, name);
    QFETCH(double, maximum);
    QFETCH(int, decimals);
    QFETCH(QString, suffix);

    // Searching for QAbstractSpinBox finds both QSpinBox and QDoubleSpinBox; the qobject_cast
    // below picks which checks apply.
    auto *box = page->findChild<QAbstractSpinBox *>(name);
    QVERIFY(box);
    if (auto *doubleBox = qobject_cast<QDoubleSpinBox *>(box)) {
        QCOMPARE(doubleBox->minimum(), 0.0);
        QCOMPARE(doubleBox->maximum(), maximum);
        QCOMPARE(doubleBox->singleStep(), 1.0);
        QCOMPARE(doubleBox->decimals(), decimals);
        QCOMPARE(doubleBox->suffix(), suffix);
        QCOMPARE(doubleBox->prefix(), QString());
    } else {
        auto *intBox = qobject_cast<QSpinBox *>(box);
        QVERIFY(intBox);
        QCOMPARE(intBox->minimum(), 0);
        QCOMPARE(double(intBox->maximum()), maximum);
        QCOMPARE(intBox->singleStep(), 1);
        // An integer box has no decimals, so its row must say 0. Only the double box has its
        // prefix checked.
        QCOMPARE(decimals, 0);
        QCOMPARE(intBox->suffix(), suffix);
    }
    QCOMPARE(box->minimumSize(), QSize(70, 20));
    QCOMPARE(box->maximumSize(), QSize(70, 20));
    // The masks keep just the horizontal and vertical alignment bits, so any other flag does not
    // fail the comparison.
    QCOMPARE(box->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(box->font().family(), QStringLiteral("Arial"));
    QCOMPARE(box->font().weight(), QFont::Normal);
}

void TestBasicSettingPage::texts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // An empty text here means the group box is expected to have no title.
    QTest::newRow("help") << "groupBox" << "";
    QTest::newRow("preview") << "groupBoxPreview" << "Preview";
    QTest::newRow("adjust") << "groupBoxAdjust" << "Adjust";
    QTest::newRow("screenType") << "groupBoxAdjust_2" << "Default Screen Type";
    QTest::newRow("alarms") << "groupBoxWarningSetting" << "Alarm Setting";
    QTest::newRow("buttons") << "groupBox_2" << "";
    QTest::newRow("left") << "checkBoxLeft" << "Left Indent";
    QTest::newRow("right") << "checkBoxRight" << "Right Indent";
    QTest::newRow("attitude") << "radioButtonType1" << "Screen : ATT";
    QTest::newRow("position") << "radioButtonType2" << "Screen : POS";
    QTest::newRow("satCountLabel") << "labelSatNum" << "Sat. Count";
    QTest::newRow("voltageLabel") << "labelVoltage" << "Voltage";
    QTest::newRow("distanceLabel") << "labelDistance" << "Distance";
    QTest::newRow("heightMinLabel") << "labelHeightRange" << "Min Altitude";
    QTest::newRow("heightMaxLabel") << "labelSatNum_5" << "Max Altitude";
    QTest::newRow("writeFlash") << "pushButtonWriteFlash" << "Write Flash";
    QTest::newRow("writeFont") << "pushButtonWriteFont" << "Font Update";
}

void TestBasicSettingPage::texts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    QWidget *widget = page->findChild<QWidget *>(name);
    QVERIFY(widget);
    // A widget that is none of the three kinds leaves this empty. That passes only for a row
    // expecting an empty text.
    QString shown;
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        shown = group->title();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    QCOMPARE(shown, text);
    QCOMPARE(widget->font().family(), QStringLiteral("Arial"));
}

void TestBasicSettingPage::helpPage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("inWorkingDir");  ///< the page lies under the working directory, not beside the program
    QTest::addColumn<QString>("folder");

    // Language 0 reads from en_US and 1 from zh_CN, each looked up in the program's directory.
    QTest::newRow("englishBesideProgram") << 0 << false << "doc/en_US";
    QTest::newRow("chineseBesideProgram") << 1 << false << "doc/zh_CN";
    // Whatever folder the program is started in, its pages are not shown.
    QTest::newRow("onlyInWorkingDirNotShown") << 0 << true << "doc/en_US";
}

void TestBasicSettingPage::helpPage()
{
    QFETCH(int, language);
    QFETCH(bool, inWorkingDir);
    QFETCH(QString, folder);

    // The help page is written either beside the program or only under a temporary working
    // directory. The expectations show that only the program's directory is searched.
    QTemporaryDir workingDir;
    QVERIFY(workingDir.isValid());
    const QDir base(inWorkingDir ? workingDir.path() : QCoreApplication::applicationDirPath());
    QVERIFY(base.mkpath(folder));
    const QString pagePath = base.filePath(folder + QStringLiteral("/setting.html"));
    QFile help(pagePath);
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.write("<html><body><p>help for the settings</p></body></html>");
    help.close();

    // The working directory is changed only around the constructor. It is restored before any
    // check can return early, so later tests see the usual directory.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingDir.path()));
    BasicSettingPage helpPage(nullptr, link, quint8(language));
    QDir::setCurrent(previous);
    // The folder beside the program is removed right after construction so that later rows and
    // runs start without it. The text checks below therefore rely on the page having been loaded
    // during construction.
    if (!inWorkingDir)
        QDir(base.filePath(QStringLiteral("doc"))).removeRecursively();

    auto *view = helpPage.findChild<QTextBrowser *>(QStringLiteral("webView"));
    QVERIFY(view);
    // When the page sits only under the working directory, the browser gets no source at all and
    // none of its text.
    QCOMPARE(view->source(), inWorkingDir ? QUrl() : QUrl::fromLocalFile(pagePath));
    QCOMPARE(view->toPlainText().contains(QLatin1String("help for the settings")), !inWorkingDir);
}

void TestBasicSettingPage::refresh_data()
{
    QTest::addColumn<OsdParameters>("params");
    // Example: 1 | 2 | 2 << 2 = 11 means left and right checked with the position radio button; 0
    // in bits 2-3 sets neither radio button.
    QTest::addColumn<int>("startChecks");  ///< bit 0 left, bit 1 right, bits 2-3 radio (0 none, 1, 2)
    QTest::addColumn<int>("expectChecks");
    QTest::addColumn<QString>("preview");

    QTest::newRow("allZerosShowsNothingChosen") << OsdParameters() << 0 << 0 << "://images/s1_no.png";

    OsdParameters allOn = BasicSettingPageRig::moduleStart();
    allOn.leftIndent = 1;
    allOn.rightIndent = 0xFF;
    allOn.screenType = 2;
    QTest::newRow("allOnPositionScreen") << allOn << 0 << (1 | 2 | 2 << 2) << "://images/s2_lr.png";

    OsdParameters rightFlagOne = BasicSettingPageRig::moduleStart();
    rightFlagOne.rightIndent = 1;  // right "on" is 0xFF: 1 leaves the box as it was
    // Starts as 10 (right checked, position) and expects 6: right is still checked, and the
    // attitude button follows screenType 1 from moduleStart().
    QTest::newRow("rightFlagOneLeavesBoxChecked") << rightFlagOne << (2 | 2 << 2) << (2 | 1 << 2)
                                                   << "://images/s1_r.png";

    OsdParameters leftFlagFF = BasicSettingPageRig::moduleStart();
    leftFlagFF.leftIndent = 0xFF;  // left "on" is 1: 0xFF leaves the box as it was
    QTest::newRow("leftFlagFFLeavesBoxUnchecked") << leftFlagFF << 0 << (1 << 2) << "://images/s1_no.png";
    QTest::newRow("leftFlagFFLeavesBoxChecked") << leftFlagFF << 1 << (1 | 1 << 2) << "://images/s1_l.png";

    OsdParameters screen3 = BasicSettingPageRig::moduleStart();
    screen3.screenType = 3;
    screen3.leftIndent = 1;
    // screenType 3 leaves the position button as it was set (2 << 2). leftIndent 1 checks left,
    // giving 9 and the s2_l picture.
    QTest::newRow("screenType3LeavesRadioButtons") << screen3 << (2 << 2) << (1 | 2 << 2) << "://images/s2_l.png";

    OsdParameters outOfRange = BasicSettingPageRig::moduleStart();
    outOfRange.heightMinAlarm = -20;
    outOfRange.distanceAlarm = 20000;
    outOfRange.satCountAlarm = 200;
    // The record keeps -20, 20000 and 200. The boxes show 0, 10000 and 99, and the record is
    // checked below to be unchanged.
    QTest::newRow("outOfRangeClampedForDisplayOnly") << outOfRange << 0 << (1 << 2) << "://images/s1_no.png";
}

void TestBasicSettingPage::refresh()
{
    QFETCH(OsdParameters, params);
    QFETCH(int, startChecks);
    QFETCH(int, expectChecks);
    QFETCH(QString, preview);

    auto *left = child<QCheckBox>("checkBoxLeft");
    auto *right = child<QCheckBox>("checkBoxRight");
    auto *type1 = child<QRadioButton>("radioButtonType1");
    auto *type2 = child<QRadioButton>("radioButtonType2");
    // The controls are set before the refresh so that rows can show which flag values leave a
    // control untouched.
    left->setChecked(startChecks & 1);
    right->setChecked(startChecks & 2);
    if ((startChecks >> 2) == 1)
        type1->setChecked(true);
    if ((startChecks >> 2) == 2)
        type2->setChecked(true);

    // refreshFromDevice() reads the shared deviceState() record, so the parameters go there rather
    // than to the module.
    deviceState().modify([&](DeviceState &s) { s.params = params; });
    page->refreshFromDevice();

    QCOMPARE(left->isChecked(), bool(expectChecks & 1));
    QCOMPARE(right->isChecked(), bool(expectChecks & 2));
    QCOMPARE(type1->isChecked(), (expectChecks >> 2) == 1);
    QCOMPARE(type2->isChecked(), (expectChecks >> 2) == 2);
    // The satellite count is only capped above, at 99; the other alarms are bounded to 0..10000,
    // as the spin box ranges are.
    QCOMPARE(child<QSpinBox>("spinBoxSatNum")->value(), qMin(int(params.satCountAlarm), 99));
    QCOMPARE(child<QSpinBox>("spinBoxDistance")->value(), qBound(0, int(params.distanceAlarm), 10000));
    QCOMPARE(child<QSpinBox>("spinBoxHeightMin")->value(), qBound(0, int(params.heightMinAlarm), 10000));
    QCOMPARE(child<QSpinBox>("spinBoxHeightMax")->value(), qBound(0, int(params.heightMaxAlarm), 10000));
    // The voltage shows at the box's two decimals. For example, 10.5 is shown as 10.5, while
    // 11.157 would show as 11.16.
    QCOMPARE(child<QDoubleSpinBox>("doubleSpinBoxVoltage")->value(), qRound(params.voltageAlarm * 100) / 100.0);

    // Filling the controls neither writes back nor highlights.
    QVERIFY(deviceState().params() == params);
    for (const char *name : {"spinBoxSatNum", "spinBoxDistance", "spinBoxHeightMin", "spinBoxHeightMax"})
        QCOMPARE(child<QSpinBox>(name)->styleSheet(), normalSpin);
    QCOMPARE(child<QDoubleSpinBox>("doubleSpinBoxVoltage")->styleSheet(), normalDoubleSpin);

    // The preview is compared pixel for pixel with the resource image, converted to the label's
    // format so that a format difference alone does not fail.
    const QImage shown = child<QLabel>("labelPicture")->pixmap().toImage();
    QCOMPARE(shown.size(), QSize(369, 206));
    QVERIFY(shown == QImage(preview).convertToFormat(shown.format()));
}

void TestBasicSettingPage::preview_data()
{
    QTest::addColumn<int>("screenType");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("image");

    // Eight rows, each named by its image. For example, screen 2 with only left gives
    // "://images/s2_l.png".
    for (int screenType = 1; screenType <= 2; ++screenType)
        for (bool left : {true, false})
            for (bool right : {true, false}) {
                const QString image = QStringLiteral("://images/s%1_%2.png")
                                          .arg(screenType)
                                          .arg(left ? (right ? "lr" : "l") : (right ? "r" : "no"));
                QTest::newRow(qPrintable(image)) << screenType << left << right << image;
            }
}

void TestBasicSettingPage::preview()
{
    QFETCH(int, screenType);
    QFETCH(bool, left);
    QFETCH(bool, right);
    QFETCH(QString, image);

    OsdParameters params = BasicSettingPageRig::moduleStart();
    params.screenType = quint8(screenType);
    // The two indents use different "on" values, left 1 and right 0xFF, as layoutControls() shows
    // the page storing them.
    params.leftIndent = left ? 1 : 0;
    params.rightIndent = right ? 0xFF : 0;
    deviceState().modify([&](DeviceState &s) { s.params = params; });
    page->refreshFromDevice();

    const QImage expected(image);
    QCOMPARE(expected.size(), QSize(369, 206));
    const QImage shown = child<QLabel>("labelPicture")->pixmap().toImage();
    QVERIFY(shown == expected.convertToFormat(shown.format()));
}

void TestBasicSettingPage::editDistance_storesEveryStepSendsOnReturnClearsOnAck()
{
    connectLink();
    auto *distance = child<QSpinBox>("spinBoxDistance");
    QCOMPARE(distance->value(), 100);

    // Each arrow step writes the shared record at once and highlights the box. Twenty steps take
    // 100 to 120.
    for (int expected = 101; expected <= 120; ++expected) {
        QTest::keyClick(distance, Qt::Key_Up);
        QCOMPARE(deviceState().params().distanceAlarm, qint16(expected));
        QCOMPARE(distance->styleSheet(), changedSpin);
    }
    QTest::qWait(150);  // several poll periods: an edit alone sends nothing
    QCOMPARE(module->commandCount(Frame::CmdWriteParams), 0);
    QCOMPARE(distance->styleSheet(), changedSpin);

    // Return starts the send. The highlight is cleared only when the link signals
    // parametersUploadedOk, which the rig delivers to clearSpinBoxStyle through a queued
    // connection.
    QTest::keyClick(distance, Qt::Key_Return);
    QCOMPARE(distance->value(), 120);
    QCOMPARE(distance->styleSheet(), changedSpin);  // Return alone keeps the highlight
    QTRY_COMPARE_WITH_TIMEOUT(module->parameters().distanceAlarm, qint16(120), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(distance->styleSheet(), normalSpin, Patience);
    // A plain send gives the page no notice to show.
    QVERIFY(rig->notices().isEmpty());
}

void TestBasicSettingPage::voltageByKeypadEnter_sendsTenthsTruncated()
{
    connectLink();
    auto *voltage = child<QDoubleSpinBox>("doubleSpinBoxVoltage");
    // setValue still goes through the box's value change, so it stores 11.15 and highlights just
    // as typing would.
    voltage->setValue(11.15);
    QCOMPARE(deviceState().params().voltageAlarm, 11.15f);
    QCOMPARE(voltage->styleSheet(), changedDoubleSpin);

    // KeypadModifier makes this the keypad Enter key, not Return; both must send.
    QTest::keyClick(voltage, Qt::Key_Enter, Qt::KeypadModifier);
    // 111 tenths on the wire, which the module reads back as 11.1 V.
    QTRY_COMPARE_WITH_TIMEOUT(module->parameters().voltageAlarm, 11.1f, Patience);
}

void TestBasicSettingPage::layoutControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");

    // Two clicks turn a checkbox on and then off. The radio buttons take one click each.
    QTest::newRow("rightIndentOnStoresFF") << "checkBoxRight" << 1 << "rightIndent" << 0xFF;
    QTest::newRow("rightIndentOffStores0") << "checkBoxRight" << 2 << "rightIndent" << 0;
    QTest::newRow("leftIndentOnStores1") << "checkBoxLeft" << 1 << "leftIndent" << 1;
    QTest::newRow("leftIndentOffStores0") << "checkBoxLeft" << 2 << "leftIndent" << 0;
    QTest::newRow("positionScreenStores2") << "radioButtonType2" << 1 << "screenType" << 2;
    QTest::newRow("attitudeScreenStores1") << "radioButtonType1" << 1 << "screenType" << 1;
}

void TestBasicSettingPage::layoutControls()
{
    QFETCH(QString, control);
    QFETCH(int, clicks);
    QFETCH(QString, field);
    QFETCH(int, expected);

    OsdParameters start = BasicSettingPageRig::moduleStart();
    start.screenType = 2;  // so that each radio button changes something
    start.leftIndent = 0;
    start.rightIndent = 0;
    // Set before connecting so that the page takes these values from the module when the link
    // comes up.
    module->setParameters(start);
    connectLink();

    // Reads the field that the row names from either record; anything but the two indents means
    // screenType.
    const auto fieldOf = [&](const OsdParameters &p) {
        return field == QLatin1String("rightIndent") ? int(p.rightIndent)
            : field == QLatin1String("leftIndent")   ? int(p.leftIndent)
                                                     : int(p.screenType);
    };
    // Writes are counted from here. Each click must add one more write within Patience before the
    // next click is made.
    const int writesBefore = module->commandCount(Frame::CmdWriteParams);
    auto *button = page->findChild<QAbstractButton *>(control);
    QVERIFY(button);
    for (int i = 0; i < clicks; ++i) {
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdWriteParams) > writesBefore + i, Patience);
    }
    QCOMPARE(fieldOf(deviceState().params()), expected);
    // Sent at once, without Return and without a highlight.
    QTRY_COMPARE_WITH_TIMEOUT(fieldOf(module->parameters()), expected, Patience);
    // A layout click sends without highlighting the alarm boxes.
    QCOMPARE(child<QSpinBox>("spinBoxDistance")->styleSheet(), normalSpin);
}

void TestBasicSettingPage::writeFlash_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("connectedRequestsSave") << true;
    QTest::newRow("disconnectedDoesNothing") << false;
}

void TestBasicSettingPage::writeFlash()
{
    QFETCH(bool, connected);
    if (connected)
        connectLink();
    // The spy is made after connecting, so only status changes from the click onward are recorded.
    QSignalSpy status(link, &VUZIVEVovadu::statusChangedText);
    QVERIFY(status.isValid());

    child<QPushButton>("pushButtonWriteFlash")->click();

    if (connected) {
        QCOMPARE(rig->notices(), QStringList({QStringLiteral("Save Flash Now...")}));
        QTRY_VERIFY_WITH_TIMEOUT(status.contains(QList<QVariant>({QVariant::fromValue(quint16(1))})), Patience);
    } else {
        QVERIFY(rig->notices().isEmpty());
        // The button is disabled when not connected, and click() on a disabled button does
        // nothing.
        QVERIFY(!child<QPushButton>("pushButtonWriteFlash")->isEnabled());
        connectLink();  // a request set while disconnected would go out now
        // Once telemetry polls reach the module, the link is past its connect exchange, and no
        // flash request has been carried over.
        QTRY_VERIFY_WITH_TIMEOUT(module->lastCommand() == Frame::CmdPollTelemetry, Patience);
        QCOMPARE(module->lastFlashRequest(), quint8(0));
    }
}

void TestBasicSettingPage::loseConnection(const QString &how)
{
    // The spy is attached before the connection ends, so the status change is not missed.
    QSignalSpy status(link, &VUZIVEVovadu::statusChangedText);
    QVERIFY(status.isValid());
    if (how == QLatin1String("user")) {
        link->disconnectCom();
    } else {
        ModuleFaults silent;
        // With silentAfterFrames at 0, the module answers no further frames.
        silent.silentAfterFrames = 0;
        module->setFaults(silent);
    }
    QTRY_VERIFY_WITH_TIMEOUT(status.contains(QList<QVariant>({QVariant::fromValue(quint16(255))})), Patience);
    // Faults are cleared so that a later connectLink() can succeed.
    module->setFaults(ModuleFaults());
}

namespace {
// The darkest grey level in the text area of a spin box as drawn (left of its arrows).
int darkestText(QAbstractSpinBox *box)
{
    // Skips a 3-pixel border and the rightmost 20 pixels where the arrows are. Returns 255 if that
    // area is empty, and otherwise the darkest grey from 0 to 255.
    const QImage drawn = box->grab().toImage();
    int darkest = 255;
    for (int y = 3; y < drawn.height() - 3; ++y)
        for (int x = 3; x < drawn.width() - 20; ++x)
            darkest = qMin(darkest, qGray(drawn.pixel(x, y)));
    return darkest;
}

// How far the picture strays from grey: the largest channel spread of a pixel.
int colourfulness(QWidget *picture)
{
    // Samples every second pixel in both directions. A pure grey gives 0, while a pixel of (200,
    // 100, 50) gives 150.
    const QImage drawn = picture->grab().toImage();
    int spread = 0;
    for (int y = 0; y < drawn.height(); y += 2)
        for (int x = 0; x < drawn.width(); x += 2) {
            const QColor c = drawn.pixelColor(x, y);
            spread = qMax(spread, qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue())));
        }
    return spread;
}
} // namespace

// When current, text darker than 70 and a picture spread above 60 are expected; when not, text
// lighter than 110 and a spread below 16.
void TestBasicSettingPage::verifyShownAsCurrent(bool current)
{
    auto *note = child<QLabel>("labelModuleState");
    QCOMPARE(note->isVisible(), !current);
    if (!current)
        QVERIFY2(note->text().startsWith(QLatin1String("Not connected: ")), qPrintable(note->text()));
    // Greyed values, a grey picture.
    for (const char *name : {"spinBoxDistance", "doubleSpinBoxVoltage"}) {
        const int darkest = darkestText(child<QAbstractSpinBox>(name));
        QVERIFY2(current ? darkest < 70 : darkest > 110, qPrintable(QStringLiteral("%1: %2").arg(name).arg(darkest)));
    }
    const int spread = colourfulness(child<QLabel>("labelPicture"));
    QVERIFY2(current ? spread > 60 : spread < 16, qPrintable(QString::number(spread)));

    // The font dialog is opened from the page so that its upload button can be checked with the
    // page's own buttons; it is closed at the end.
    FontDialog *dialog = page->showFontDialog();
    const QString why = current ? QString() : QStringLiteral("Connect to the module first");
    for (QPushButton *action : {child<QPushButton>("pushButtonWriteFlash"), child<QPushButton>("pushButtonWriteFont"),
                                namedChild<QPushButton>(dialog, "pushButtonUpload")}) {
        QCOMPARE(action->isEnabled(), current);
        // The upload button's tooltip is checked only when not connected.
        if (!current || action->objectName() != QLatin1String("pushButtonUpload"))
            QCOMPARE(action->toolTip(), why);
    }
    dialog->close();
}

void TestBasicSettingPage::notConnected_valuesGreyedActionsWaitForModule_data()
{
    QTest::addColumn<QString>("lost");  ///< how the connection ended; empty: there was none
    QTest::newRow("never connected") << QString();
    QTest::newRow("disconnected by the user") << "user";
    QTest::newRow("module fell silent") << "silence";
}

void TestBasicSettingPage::notConnected_valuesGreyedActionsWaitForModule()
{
    QFETCH(QString, lost);
    link->setTimeoutPolls(10);
    OsdParameters colourful = BasicSettingPageRig::moduleStart();
    // Screen type 2 gives the picture enough colour to pass the spread check once connected.
    colourful.screenType = 2;
    module->setParameters(colourful);
    QString expected = QStringLiteral("Not connected: no values were read from the module yet.");
    if (!lost.isEmpty()) {
        connectLink();
        verifyShownAsCurrent(true);
        loseConnection(lost);
        expected = QStringLiteral("Not connected: the values shown are from the last connection.");
        QCOMPARE(child<QSpinBox>("spinBoxDistance")->value(), 100);  // still shown, greyed
    } else {
        page->refreshFromDevice();  // the record's zeros: a grey picture all the same
    }
    verifyShownAsCurrent(false);
    QVERIFY(child<QLabel>("labelModuleState")->text().startsWith(expected));

    // The button is disabled, so the click produces no notice.
    child<QPushButton>("pushButtonWriteFlash")->click();
    QVERIFY(rig->notices().isEmpty());

    // Reconnecting must bring back the normal text, picture and enabled actions.
    connectLink();
    verifyShownAsCurrent(true);
}

void TestBasicSettingPage::alarmSpinBoxes_announcedByTheirOwnCaption_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");  ///< what a screen reader announces
    QTest::newRow("satellites") << "spinBoxSatNum" << "labelSatNum" << "Satellite count alarm";
    QTest::newRow("voltage") << "doubleSpinBoxVoltage" << "labelVoltage" << "Voltage alarm";
    QTest::newRow("distance") << "spinBoxDistance" << "labelDistance" << "Distance alarm";
    QTest::newRow("min altitude") << "spinBoxHeightMin" << "labelHeightRange" << "Minimum altitude alarm";
    QTest::newRow("max altitude") << "spinBoxHeightMax" << "labelSatNum_5" << "Maximum altitude alarm";
}

void TestBasicSettingPage::alarmSpinBoxes_announcedByTheirOwnCaption()
{
    QFETCH(QString, box);
    QFETCH(QString, caption);
    QFETCH(QString, name);
    auto *spinBox = child<QAbstractSpinBox>(qPrintable(box));
    // Returns null when no interface exists for the box, hence the check before it is used.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(spinBox);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // The caption beside it leads to it (its label for assistive tools).
    QCOMPARE(child<QLabel>(qPrintable(caption))->buddy(), spinBox);
}

void TestBasicSettingPage::offlineEdit_notSentReplacedByModuleValues_data()
{
    QTest::addColumn<bool>("connectedBefore");
    QTest::addColumn<QString>("edit");  ///< "distance" (arrow and Return) or "indent" (a click, sent at once when connected)
    QTest::newRow("alarm value, never connected") << false << "distance";
    QTest::newRow("alarm value, after a connection") << true << "distance";
    QTest::newRow("indent, after a connection") << true << "indent";
}

void TestBasicSettingPage::offlineEdit_notSentReplacedByModuleValues()
{
    QFETCH(bool, connectedBefore);
    QFETCH(QString, edit);
    if (connectedBefore) {
        connectLink();
        // A user disconnect leaves the values from the last connection on the page.
        loseConnection(QStringLiteral("user"));
    }
    auto *distance = child<QSpinBox>("spinBoxDistance");
    auto *left = child<QCheckBox>("checkBoxLeft");
    if (edit == QLatin1String("distance")) {
        QTest::keyClick(distance, Qt::Key_Up);
        QTest::keyClick(distance, Qt::Key_Return);
        // An edit made offline is stored and highlighted, but Return does not send it.
        QCOMPARE(distance->styleSheet(), changedSpin);
    } else {
        left->click();
        // The click is stored in the shared record even while disconnected.
        QCOMPARE(deviceState().params().leftIndent, quint8(1));
    }
    auto *note = child<QLabel>("labelModuleState");
    QVERIFY2(note->text().contains(QLatin1String("Changes made now are not sent")), qPrintable(note->text()));
    page->refreshFromDevice();  // a page change while disconnected: the edit stays marked
    if (edit == QLatin1String("distance"))
        QCOMPARE(distance->styleSheet(), changedSpin);

    // On connecting, the page takes the module's values: distance 100 and left unchecked, as
    // moduleStart() leaves it.
    connectLink();
    // Nothing of the edit reached the module; the page shows the module's values and says so.
    QCOMPARE(module->commandCount(Frame::CmdWriteParams), 0);
    QCOMPARE(distance->value(), 100);
    QCOMPARE(distance->styleSheet(), normalSpin);
    QVERIFY(!left->isChecked());
    const QString discarded =
        QStringLiteral("The changes made while not connected were discarded: the page shows the module's values.");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), discarded);
    // The discard is announced once through noticeStatusChanged, with the same text as the note.
    QCOMPARE(rig->notices(), QStringList{discarded});

    // The next edit goes out as usual and the note has said its piece.
    QTest::keyClick(distance, Qt::Key_Up);
    // The first edit after the discard hides the note.
    QVERIFY(!note->isVisible());
    QTest::keyClick(distance, Qt::Key_Return);
    // One step up from the module's 100 gives 101.
    QTRY_COMPARE_WITH_TIMEOUT(module->parameters().distanceAlarm, qint16(101), Patience);
}

// Runs each private slot in declaration order, with init() before and cleanup() after each one.
QTEST_MAIN(TestBasicSettingPage)
#include "tst_basicsettingpage.moc"
