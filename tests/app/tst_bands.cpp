/*
 * Qt Test suite for the window's bands — title bar, tool bar and status bar — and the sysButton
 * and ClickedLabel widgets they use. Each test slot builds its own widgets, drives them with
 * synthetic mouse, enter and leave events, and checks states, signal counts through QSignalSpy,
 * layout order, accessible names and shown text. Each _data slot supplies rows to the test of the
 * same name. initTestCase registers resources once before any widget is built.
 */
#include "clickedlabel.h"
#include "namedchild.h"
#include "showntext.h"
#include "startup.h"
#include "statuswidget.h"
#include "sysbutton.h"
#include "titlewidget.h"
#include "toolwidget.h"

#include <QAccessible>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_Bands : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, so widgets built in tests find the registered resources.
    void initTestCase();

    void sysButton_sizeIsOneSpriteFrame_data();
    void sysButton_sizeIsOneSpriteFrame();
    void sysButton_statesFollowTheMouse();
    void sysButton_clickedOnEveryRelease_data();
    void sysButton_clickedOnEveryRelease();

    void clickedLabel_hoverUnderlinesAndRestoresExactly();
    void clickedLabel_textSetWhileHoveredSurvivesLeave();
    void clickedLabel_releaseEmitsClicked();

    void titleBar_pressStartsDragOnlyLeftOfButtons_data();
    void titleBar_pressStartsDragOnlyLeftOfButtons();
    void titleBar_doubleClickOutsideButtonsAsksToMaximise_data();
    void titleBar_doubleClickOutsideButtonsAsksToMaximise();
    void titleBar_buttonsEmitTheirSignals();
    void bands_rowOrderLeftToRight();
    void iconButtons_haveNamesAndToolTips_data();
    void iconButtons_haveNamesAndToolTips();

    void toolBar_connectToggles();
    void toolBar_closeRequestWhileConnectedDisconnects();
    void toolBar_closeRequestWhileNotConnectedChangesNothing();
    void toolBar_portLostReturnsToConnectSilently_data();
    void toolBar_portLostReturnsToConnectSilently();
    void toolBar_portListIsReplaced();
    void toolBar_refreshAsksForDevices();
    void toolBar_pageListRows();

    void statusBar_codeTable_data();
    void statusBar_codeTable();
    void statusBar_noticeShownUnchanged_data();
    void statusBar_noticeShownUnchanged();
    void statusBar_closeRequestShowsUnconnected();
    void statusBar_namesShownAsText_data();
    void statusBar_namesShownAsText();

private:
    // Both send the event directly, so hover state changes without a real pointer or a shown
    // window.
    static void enter(QWidget *w);
    static void leave(QWidget *w);
};

void tst_Bands::initTestCase()
{
    Startup::registerResources();
}

void tst_Bands::enter(QWidget *w)
{
    // Local and global points match the same spot; sendEvent delivers synchronously, so the next
    // line already sees the new state.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &event);
}

void tst_Bands::leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

void tst_Bands::sysButton_sizeIsOneSpriteFrame_data()
{
    QTest::addColumn<QString>("sprite");
    QTest::addColumn<QSize>("size");
    // Three sprites give the same frame size; the close button's frame is wider.
    QTest::newRow("menu") << "title_bar_menu.png" << QSize(33, 22);
    QTest::newRow("feedback") << "title_bar_feedback.png" << QSize(33, 22);
    QTest::newRow("minimise") << "sys_button_min.png" << QSize(33, 22);
    QTest::newRow("close") << "sys_button_close.png" << QSize(47, 22);
}

void tst_Bands::sysButton_sizeIsOneSpriteFrame()
{
    QFETCH(QString, sprite);
    QFETCH(QSize, size);
    sysButton button(sprite, QStringLiteral("tip"));
    // Equal minimum and maximum mean the button has a fixed size.
    QCOMPARE(button.minimumSize(), size);
    QCOMPARE(button.maximumSize(), size);
    QCOMPARE(button.toolTip(), QStringLiteral("tip"));
    QVERIFY(button.isFlat());
}

void tst_Bands::sysButton_statesFollowTheMouse()
{
    sysButton button(QStringLiteral("sys_button_min.png"), QString());
    // isValid fails if the spy could not connect to the signal.
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QVERIFY(clicked.isValid());
    QCOMPARE(button.state(), int(sysButton::Normal));
    enter(&button);
    QCOMPARE(button.state(), int(sysButton::Hover));
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.state(), int(sysButton::Pressed));
    // A press alone must not click; only the release does.
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // After the release the pointer is still over the button, so it returns to Hover, not Normal.
    QCOMPARE(button.state(), int(sysButton::Hover));
    QCOMPARE(clicked.count(), 1);
    leave(&button);
    QCOMPARE(button.state(), int(sysButton::Normal));
}

void tst_Bands::sysButton_clickedOnEveryRelease_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<QPoint>("releaseAt");
    // Each row expects exactly one click, including a right-button press and a release far outside
    // the button.
    QTest::newRow("left on the button") << Qt::LeftButton << QPoint(5, 5);
    QTest::newRow("right on the button") << Qt::RightButton << QPoint(5, 5);
    QTest::newRow("left after leaving") << Qt::LeftButton << QPoint(200, 200);
}

void tst_Bands::sysButton_clickedOnEveryRelease()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(QPoint, releaseAt);
    sysButton button(QStringLiteral("sys_button_close.png"), QString());
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QVERIFY(clicked.isValid());
    // The press is inside the button in every row; only the release point varies.
    QTest::mousePress(&button, mouseButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, mouseButton, {}, releaseAt);
    QCOMPARE(clicked.count(), 1);
}

void tst_Bands::clickedLabel_hoverUnderlinesAndRestoresExactly()
{
    ClickedLabel label;
    // Leading and trailing spaces and markup check that the hover wrapping gives back the text
    // unchanged.
    const QString text = QStringLiteral("  Online Upgrade <b>now</b> ");
    label.setText(text);
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    enter(&label);
    // On enter the text is wrapped in underline tags.
    QCOMPARE(label.text(), QStringLiteral("<u>") + text + QStringLiteral("</u>"));
    leave(&label);
    QCOMPARE(label.text(), text);
}

void tst_Bands::clickedLabel_textSetWhileHoveredSurvivesLeave()
{
    ClickedLabel label;
    label.setText(QStringLiteral("No updates"));
    enter(&label);
    // Set while hovered: leaving must keep this text, not the one held when the pointer entered.
    label.setText(QStringLiteral("Online Upgrade"));
    leave(&label);
    QCOMPARE(label.text(), QStringLiteral("Online Upgrade"));
}

void tst_Bands::clickedLabel_releaseEmitsClicked()
{
    ClickedLabel label;
    label.setText(QStringLiteral("Update Online"));
    QSignalSpy clicked(&label, &ClickedLabel::clicked);
    QVERIFY(clicked.isValid());
    // mouseClick sends a press and a release.
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

void tst_Bands::titleBar_pressStartsDragOnlyLeftOfButtons_data()
{
    QTest::addColumn<int>("pressX");
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<bool>("moves");
    // The rows place the drag boundary between x = 679 and x = 680, and a right-button press never
    // drags.
    QTest::newRow("x=679 left: last pixel of the drag area") << 679 << Qt::LeftButton << true;
    QTest::newRow("x=680 left: first pixel of the button area") << 680 << Qt::LeftButton << false;
    QTest::newRow("x=10 left") << 10 << Qt::LeftButton << true;
    QTest::newRow("x=10 right button held") << 10 << Qt::RightButton << false;
}

void tst_Bands::titleBar_pressStartsDragOnlyLeftOfButtons()
{
    QFETCH(int, pressX);
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(bool, moves);

    QWidget window;
    // The title spans the whole 850-pixel window; x from 680 on is expected to be the button area.
    window.setFixedSize(850, 600);
    auto *title = new titleWidget(&window);
    title->setGeometry(0, 0, 850, 25);
    // Moved before showing, so the starting position is known.
    window.move(100, 100);
    window.show();
    // The window must be exposed for moves to apply and for pos to report them.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();

    QTest::mousePress(title, mouseButton, {}, QPoint(pressX, 10));
    // Built by hand so the held button is reported in buttons; the pointer goes 30 pixels left and
    // 5 down from the press.
    QMouseEvent move(QEvent::MouseMove, QPointF(pressX - 30, 15), title->mapToGlobal(QPointF(pressX - 30, 15)),
                     Qt::NoButton, mouseButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &move);
    QTest::mouseRelease(title, mouseButton, {}, QPoint(pressX - 30, 15));

    // A drag moves the window by exactly the pointer's offset, (-30, 5).
    QCOMPARE(window.pos(), moves ? start + QPoint(-30, 5) : start);

    // After the release nothing drags any more.
    const QPoint afterRelease = window.pos();
    // This move still reports the left button held, yet after the release it must not move the
    // window.
    QMouseEvent stray(QEvent::MouseMove, QPointF(5, 5), title->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(title, &stray);
    QCOMPARE(window.pos(), afterRelease);
}

void tst_Bands::titleBar_doubleClickOutsideButtonsAsksToMaximise_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");
    // The same boundary as dragging: 679 is still in the drag area, 680 is not.
    QTest::newRow("title label") << 20 << 1;
    QTest::newRow("x=679") << 679 << 1;
    QTest::newRow("x=680") << 680 << 0;
}

void tst_Bands::titleBar_doubleClickOutsideButtonsAsksToMaximise()
{
    QFETCH(int, x);
    QFETCH(int, expected);
    titleWidget title;
    title.resize(850, 25);
    QSignalSpy showMax(&title, &titleWidget::showMax);
    QVERIFY(showMax.isValid());
    // expected is 1 or 0: one showMax to the left of the boundary, none on the buttons.
    QTest::mouseDClick(&title, Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(showMax.count(), expected);
}

void tst_Bands::titleBar_buttonsEmitTheirSignals()
{
    titleWidget title;
    QSignalSpy menu(&title, &titleWidget::showMenu);
    QVERIFY(menu.isValid());
    QSignalSpy feedback(&title, &titleWidget::showFeedback);
    QVERIFY(feedback.isValid());
    QSignalSpy minimise(&title, &titleWidget::showMin);
    QVERIFY(minimise.isValid());
    // namedChild finds each button by object name, so the test depends on those names.
    QTest::mouseClick(namedChild<sysButton>(&title, "menuButton"), Qt::LeftButton);
    QTest::mouseClick(namedChild<sysButton>(&title, "feedbackButton"), Qt::LeftButton);
    QTest::mouseClick(namedChild<sysButton>(&title, "minButton"), Qt::LeftButton);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(feedback.count(), 1);
    QCOMPARE(minimise.count(), 1);
    // The band's height is expected to be 25 pixels.
    QCOMPARE(title.height(), 25);
}

void tst_Bands::bands_rowOrderLeftToRight()
{
    // Object names of the widgets in each band's row; "|" marks a stretch.
    auto rowOf = [](QWidget *band) {
        QStringList row;
        QLayout *layout = band->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget *w = layout->itemAt(i)->widget();
            row << (w ? w->objectName() : QStringLiteral("|"));
        }
        return row;
    };
    titleWidget title;
    // The stretch after the title pushes the language label and buttons to the right.
    QCOMPARE(rowOf(&title), QStringList({"titleLabel", "|", "languageLabel", "menuButton", "feedbackButton",
                                         "minButton", "closeButton"}));
    QCOMPARE(namedChild<QLabel>(&title, "titleLabel")->text(), QStringLiteral("    QOR-OSD    "));
    toolWidget tool;
    QCOMPARE(rowOf(&tool), QStringList({"pageList", "portBox", "refreshButton", "connectButton"}));
    // The tool band keeps 5-pixel margins left and right and none above or below.
    QCOMPARE(tool.layout()->contentsMargins(), QMargins(5, 0, 5, 0));
    statusWidget status;
    // The trailing stretch keeps the label and button on the left.
    QCOMPARE(rowOf(&status), QStringList({"statusLabel", "pushButtonPortCheck", "|"}));
}

void tst_Bands::iconButtons_haveNamesAndToolTips_data()
{
    // Picks which band the button is searched in.
    QTest::addColumn<bool>("inToolBar");  ///< else in the title bar
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");  ///< what a screen reader announces; the tool tip says the same
    QTest::newRow("language") << false << "menuButton" << "Language";
    QTest::newRow("feedback") << false << "feedbackButton" << "Feedback";
    QTest::newRow("minimise") << false << "minButton" << "Min";
    QTest::newRow("close") << false << "closeButton" << "Close";
    QTest::newRow("refresh the ports") << true << "refreshButton" << "Refresh the port list";
}

void tst_Bands::iconButtons_haveNamesAndToolTips()
{
    QFETCH(bool, inToolBar);
    QFETCH(QString, button);
    QFETCH(QString, name);
    // A picture and nothing else to read: the name must be given.
    titleWidget title;
    toolWidget tool;
    QWidget *found = inToolBar ? namedChild<QWidget>(&tool, button) : namedChild<QWidget>(&title, button);
    QVERIFY(found);
    // The interface gives what a screen reader reads for the widget.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(found);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), QAccessible::Button);
    // The tool tip must say the same as the accessible name.
    QCOMPARE(found->toolTip(), name);
}

void tst_Bands::toolBar_connectToggles()
{
    toolWidget tool;
    auto *button = namedChild<QPushButton>(&tool, "connectButton");
    QVERIFY(button);
    QSignalSpy connectSpy(&tool, &toolWidget::serialConnect);
    QVERIFY(connectSpy.isValid());
    QSignalSpy disconnectSpy(&tool, &toolWidget::serialDisconnect);
    QVERIFY(disconnectSpy.isValid());
    // At start the button offers Connect and the port can be chosen.
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(tool.portBox()->isEnabled());

    // The first click connects and locks the port choice.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(connectSpy.count(), 1);
    QCOMPARE(disconnectSpy.count(), 0);
    QCOMPARE(button->text(), QStringLiteral("Disconnect"));
    QVERIFY(!tool.portBox()->isEnabled());

    // The second click disconnects and unlocks it.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(connectSpy.count(), 1);
    QCOMPARE(disconnectSpy.count(), 1);
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(tool.portBox()->isEnabled());
}

void tst_Bands::toolBar_closeRequestWhileConnectedDisconnects()
{
    toolWidget tool;
    auto *button = namedChild<QPushButton>(&tool, "connectButton");
    // Called before the spy exists, so its own emission is not counted.
    tool.connectPort();
    QSignalSpy disconnectSpy(&tool, &toolWidget::serialDisconnect);
    QVERIFY(disconnectSpy.isValid());
    // A close request while connected emits one disconnect and resets the button.
    tool.onDisplayCloseCOMPort();
    QCOMPARE(disconnectSpy.count(), 1);
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(tool.portBox()->isEnabled());
    // The next press connects again.
    QSignalSpy connectSpy(&tool, &toolWidget::serialConnect);
    QVERIFY(connectSpy.isValid());
    tool.connectPort();
    QCOMPARE(connectSpy.count(), 1);
}

void tst_Bands::toolBar_closeRequestWhileNotConnectedChangesNothing()
{
    toolWidget tool;
    auto *button = namedChild<QPushButton>(&tool, "connectButton");
    QSignalSpy connectSpy(&tool, &toolWidget::serialConnect);
    QVERIFY(connectSpy.isValid());
    QSignalSpy disconnectSpy(&tool, &toolWidget::serialDisconnect);
    QVERIFY(disconnectSpy.isValid());
    // When not connected, a close request emits neither signal.
    tool.onDisplayCloseCOMPort();
    QCOMPARE(connectSpy.count() + disconnectSpy.count(), 0);
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(tool.portBox()->isEnabled());
}

void tst_Bands::toolBar_portLostReturnsToConnectSilently_data()
{
    // Port loss is checked both in the connected state and in the starting state.
    QTest::addColumn<bool>("connectPressed");
    QTest::newRow("after Connect") << true;
    QTest::newRow("while showing Connect") << false;
}

void tst_Bands::toolBar_portLostReturnsToConnectSilently()
{
    QFETCH(bool, connectPressed);
    toolWidget tool;
    auto *button = namedChild<QPushButton>(&tool, "connectButton");
    if (connectPressed)
        tool.connectPort();
    QSignalSpy connectSpy(&tool, &toolWidget::serialConnect);
    QVERIFY(connectSpy.isValid());
    QSignalSpy disconnectSpy(&tool, &toolWidget::serialDisconnect);
    QVERIFY(disconnectSpy.isValid());

    // The link has no port already: nothing to ask of it.
    tool.onPortLost();
    QCOMPARE(connectSpy.count() + disconnectSpy.count(), 0);
    QCOMPARE(button->text(), QStringLiteral("Connect"));
    QVERIFY(tool.portBox()->isEnabled());

    // One press connects again.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(connectSpy.count(), 1);
    QCOMPARE(disconnectSpy.count(), 0);
    QCOMPARE(button->text(), QStringLiteral("Disconnect"));
}

void tst_Bands::toolBar_portListIsReplaced()
{
    toolWidget tool;
    QSignalSpy current(tool.portBox(), &QComboBox::currentTextChanged);
    QVERIFY(current.isValid());
    // The second list replaces the first; COM3, chosen before, is in both lists.
    tool.updatePortCombo({QStringLiteral("COM1"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    tool.portBox()->setCurrentIndex(1);
    tool.updatePortCombo({QStringLiteral("COM10"), QStringLiteral("COM3")});
    QCOMPARE(tool.portBox()->count(), 2);
    QCOMPARE(tool.portBox()->itemText(0), QStringLiteral("COM10"));
    QCOMPARE(tool.portBox()->itemText(1), QStringLiteral("COM3"));
    // The previously chosen COM3 is not re-selected: the first entry is current.
    QCOMPARE(tool.portBox()->currentText(), QStringLiteral("COM10"));
    // The last change signal carries the new current text.
    QCOMPARE(current.last().at(0).toString(), QStringLiteral("COM10"));

    // An empty list empties the box, and the last signal carries an empty text.
    tool.updatePortCombo({});
    QCOMPARE(tool.portBox()->count(), 0);
    QCOMPARE(current.last().at(0).toString(), QString());
}

void tst_Bands::toolBar_refreshAsksForDevices()
{
    toolWidget tool;
    // Each refresh click must request the device list exactly once.
    QSignalSpy ask(&tool, &toolWidget::askCommrtThreadUpdateDevices);
    QVERIFY(ask.isValid());
    QTest::mouseClick(namedChild<QPushButton>(&tool, "refreshButton"), Qt::LeftButton);
    QCOMPARE(ask.count(), 1);
}

void tst_Bands::toolBar_pageListRows()
{
    toolWidget tool;
    QListWidget *list = tool.pageList();
    // Two pages, with the first selected at start.
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Basic"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Info"));
    for (int row = 0; row < 2; ++row) {
        // Rows can be selected but not edited or dragged, and each has an icon.
        QCOMPARE(list->item(row)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QVERIFY(!list->item(row)->icon().isNull());
    }
    // The tool band is expected to be 100 pixels high.
    QCOMPARE(tool.height(), 100);
}

void tst_Bands::statusBar_codeTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");  // null: the label keeps its text
    // Only the codes listed with a text change the label; the codes between them are ignored.
    QTest::newRow("1 saved") << 1 << "Save Flash OK";
    QTest::newRow("129 save failed") << 129 << "Save Flash Error";
    QTest::newRow("251 uploading") << 251 << "Parameters Uploading...";
    QTest::newRow("252 uploaded") << 252 << "Parameters Uploaded";
    QTest::newRow("253 connected") << 253 << "Connected";
    QTest::newRow("254 never sent, still mapped") << 254 << "Unconnected";
    QTest::newRow("255 disconnected") << 255 << "Disconnected";
    QTest::newRow("0 ignored") << 0 << QString();
    QTest::newRow("2 ignored") << 2 << QString();
    QTest::newRow("128 ignored") << 128 << QString();
    QTest::newRow("250 ignored") << 250 << QString();
    QTest::newRow("256 ignored") << 256 << QString();
}

void tst_Bands::statusBar_codeTable()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    statusWidget status;
    // The label starts as a run of spaces, not empty.
    QCOMPARE(status.text(), QStringLiteral("               "));
    // The QString overload sets a known text, so an ignored code can be seen to keep it.
    status.statusTextChanged(QStringLiteral("before"));
    // The quint16 cast selects the code overload; 256 fits in quint16 and must be ignored, not
    // read as 0.
    status.statusTextChanged(quint16(code));
    QCOMPARE(status.text(), expected.isNull() ? QStringLiteral("before") : expected);
}

void tst_Bands::statusBar_noticeShownUnchanged_data()
{
    QTest::addColumn<QString>("notice");
    // A null string empties the label; spaces must be kept exactly.
    QTest::newRow("empty empties the label") << QString();
    QTest::newRow("spaces kept") << "  Write Flash  ";
}

void tst_Bands::statusBar_noticeShownUnchanged()
{
    QFETCH(QString, notice);
    statusWidget status;
    // A code first, so the notice replaces text the code set.
    status.statusTextChanged(quint16(253));
    status.statusTextChanged(notice);
    QCOMPARE(status.text(), notice);
}

void tst_Bands::statusBar_closeRequestShowsUnconnected()
{
    statusWidget status;
    status.statusTextChanged(quint16(253));
    // After a close request the label reads Unconnected; the band is expected to be 40 pixels
    // high.
    status.onDisplayCloseCOMPort();
    QCOMPARE(status.text(), QStringLiteral("Unconnected"));
    QCOMPARE(status.height(), 40);
}

void tst_Bands::statusBar_namesShownAsText_data()
{
    QTest::addColumn<QString>("kind");  ///< "notice" or "no answer"
    QTest::addColumn<QString>("name");  ///< a file or port name that looks like markup
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("toolTip");  ///< what the tool tip shows; empty: none
    // Names that look like markup, to check that the label shows them literally.
    const QString font = QStringLiteral("<font size=7 color=red>big</font>.mcm");
    const QString image = QStringLiteral("<img src=\"/nonexistent/qor.png\">.mcm");
    // The notice text with %1 replaced by the name.
    const QString notice = QStringLiteral("Font not loaded, the bundled font is used: %1: not a regular file");
    QTest::newRow("font tag in a notice") << "notice" << font << notice.arg(font) << QString();
    QTest::newRow("image tag in a notice") << "notice" << image << notice.arg(image) << QString();
    const QString port = QStringLiteral("<b>COM3</b>");
    // The port name appears twice in the shown text and once in the tool tip.
    QTest::newRow("port name in the no-answer text and tool tip")
        << "no answer" << port
        << QStringLiteral("%1 does not answer: check that the module has power and that %1 is its port").arg(port)
        << QStringLiteral("No answer from the module on %1. Usual causes: the wrong port is chosen, the module is "
                          "not powered, or another program holds the port.")
               .arg(port);
}

void tst_Bands::statusBar_namesShownAsText()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, toolTip);
    statusWidget status;
    // A notice is passed whole; for no answer only the port name is passed and the widget builds
    // both texts.
    if (kind == QLatin1String("notice"))
        status.statusTextChanged(shown);
    else
        status.showNoAnswer(name);
    auto *label = namedChild<QLabel>(&status, "statusLabel");
    QVERIFY(label);
    // The expected value is the literal string, markup included.
    QCOMPARE(ShownText::ofLabel(label), shown);
    // Notices expect an empty tool tip.
    QCOMPARE(ShownText::ofToolTip(label->toolTip()), toolTip);
}

// QTEST_MAIN creates the application object and runs every test slot in order.
QTEST_MAIN(tst_Bands)
#include "tst_bands.moc"
