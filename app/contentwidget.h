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
    // The Info page is made by completeStart(), or earlier when asked for here.
    updatesettingpage *updatePage();

    // Once the window's first picture is up: the settings page is completed
    // (help page, preview) and the Info page made.
    void completeStart();

signals:
    void noticeStatusChanged(QString str);
    void displayCloseCOMPort();
    void diagnosticsRequested();  ///< the Info page's, whenever it is made
    void reconnectRequested();    ///< likewise

public slots:
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);
    // Basic page first, then the Info page; whichever is visible.
    void updateAllPages();

private:
    // Keeps the choice in sys.ini; a notice when it cannot.
    void storeFontChoice(const QString &source);

    QStackedWidget *stack = nullptr;
    updatesettingpage *update = nullptr;  ///< null until first needed
    BasicSettingPage *basic = nullptr;
    VUZIVEVovadu *link = nullptr;
    quint8 language = 0;
};

#endif
