#ifndef CONTENTWIDGET_H
#define CONTENTWIDGET_H

#include <QWidget>

class BasicSettingPage;
class QListWidgetItem;
class QStackedWidget;
class VUZIVEVovadu;
class updatesettingpage;

// The band between the tool bar and the status bar: one page at a time, the
// tiled background and the application style sheet for both pages.
class contentWidget : public QWidget
{
    Q_OBJECT

public:
    // link and language (the "System/lang" number) are handed on to the pages;
    // the main window connects the link's signals.
    contentWidget(QWidget *parent, VUZIVEVovadu *link, quint8 language);

    QStackedWidget *pageStack() const { return stack; }
    BasicSettingPage *basicPage() const { return basic; }
    updatesettingpage *updatePage() const { return update; }

signals:
    void noticeStatusChanged(QString str);
    void displayCloseCOMPort();

public slots:
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);
    // Basic page first, then the Info page; whichever is visible.
    void updateAllPages();

private:
    // Keeps the choice in sys.ini; a notice when it cannot.
    void storeFontChoice(const QString &source);

    QStackedWidget *stack = nullptr;
    updatesettingpage *update = nullptr;
    BasicSettingPage *basic = nullptr;
};

#endif
