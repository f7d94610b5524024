/*
 * Builds the title bar and moves the window by hand: a press outside the right-hand button area
 * records where in the bar it landed, and each move with the left button held shifts the parent by
 * the pointer's offset from that spot. Menu, feedback and minimise clicks go out as signals, close
 * quits the application, and a double click outside the buttons emits showMax.
 */
#include "titlewidget.h"

#include "sysbutton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

titleWidget::titleWidget(QWidget *parent)
    : QWidget(parent)
{
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Bold);

    titleLabel = new QLabel(tr("    QOR-OSD    "), this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setStyleSheet(QStringLiteral(
        "QLabel {background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 #6a509b, "
        "stop: 1 #6a509b);            border: 0px solid gray;            border-radius: 2px;"
        "            color: #ffffff;}"));
    titleLabel->setContentsMargins(5, 0, 0, 0);
    titleLabel->setFixedHeight(20);
    titleLabel->setFont(font);

    languageLabel = new QLabel(tr("Language"), this);
    languageLabel->setObjectName(QStringLiteral("languageLabel"));
    QPalette white = languageLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    languageLabel->setPalette(white);
    font.setWeight(QFont::Normal);
    languageLabel->setFont(font);

    menuButton = new sysButton(QStringLiteral("title_bar_menu.png"), tr("Language"), this);
    feedbackButton = new sysButton(QStringLiteral("title_bar_feedback.png"), tr("Feedback"), this);
    minButton = new sysButton(QStringLiteral("sys_button_min.png"), tr("Min"), this);
    closeButton = new sysButton(QStringLiteral("sys_button_close.png"), tr("Close"), this);
    menuButton->setObjectName(QStringLiteral("menuButton"));
    feedbackButton->setObjectName(QStringLiteral("feedbackButton"));
    minButton->setObjectName(QStringLiteral("minButton"));
    closeButton->setObjectName(QStringLiteral("closeButton"));

    connect(menuButton, &sysButton::clicked, this, &titleWidget::showMenu);
    connect(feedbackButton, &sysButton::clicked, this, &titleWidget::showFeedback);
    connect(minButton, &sysButton::clicked, this, &titleWidget::showMin);
    // Close quits the application directly rather than through a signal of this widget.
    connect(closeButton, &sysButton::clicked, qApp, &QCoreApplication::quit);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(languageLabel);
    layout->addWidget(menuButton);
    layout->addWidget(feedbackButton);
    layout->addWidget(minButton);
    layout->addWidget(closeButton);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    setFixedHeight(25);
    dragging = false;
}

void titleWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // With a bar 600 wide, x + 170 > 599 puts every x from 430 on in the button area; such a press
    // starts no drag.
    if (inButtonArea(pos.x()))
        return;
    dragOriginX = pos.x();
    dragOriginY = pos.y();
    dragging = true;
}

void titleWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !dragging)
        return;
    // The parent is looked up at the first drag and kept from then on.
    if (!window)
        window = parentWidget();
    if (!window)
        return;
    const QPoint pos = event->position().toPoint();
    // The position is relative to the bar, which moves with the window: pressed at (100, 10) and
    // now at (130, 12), the window moves by (30, 2), putting the pressed spot back under the
    // pointer.
    window->move(window->pos() + QPoint(pos.x() - dragOriginX, pos.y() - dragOriginY));
}

void titleWidget::mouseReleaseEvent(QMouseEvent *)
{
    // A release of any mouse button ends the drag.
    dragging = false;
}

void titleWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!inButtonArea(event->position().toPoint().x()))
        emit showMax();
}
