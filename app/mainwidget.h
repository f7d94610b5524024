#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include <QWidget>

class DiagnosticsSources;
class PortWatcher;
class QTranslator;
class VUZIVEVovadu;
class contentWidget;
class statusWidget;
class titleWidget;
class toolWidget;

// The program's only top-level window: a frameless, rounded window holding the
// title bar, the tool bar, the page container and the status bar. It owns the
// link thread and wires everything together.
class mainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit mainWidget(QWidget *parent = nullptr);
    ~mainWidget() override;

    int language() const { return languageNumber; }
    VUZIVEVovadu *linkThread() const { return link; }
    DiagnosticsSources *diagnosticsSources() const { return diagnostics; }

    // The part of the start the first picture does not need: the settings
    // page's help page and preview, the Info page, the link thread, the
    // channel voxbox asks for diagnostics through, the port list with the
    // saved port chosen, the window icon (main). Runs once, by itself right
    // after the window's first paint (or a moment after it is shown, should
    // no paint come); may be called earlier.
    void completeStart();
    bool isStartCompleted() const { return startDone; }

    // The menu's top-left corner, in window coordinates.
    static constexpr int languageMenuX = 708;
    static constexpr int languageMenuY = 30;

signals:
    void startCompleted();

public slots:
    void showMin();
    void showLanguage();
    void showFeedback();
    // "Save diagnostics...": the save window with every part, collected now.
    void showDiagnostics();
    void langChangeToEn();
    void langChangeToZh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restorePort();
    // Stores the language; on failure says so in a notice and returns false.
    bool storeLanguage(int language);
    // Message boxes without a parent, as before, opened centred on this window.
    void showNotice(const QString &text);
    void showRestartNotice(int language, const QString &text);

    int languageNumber = 0;  ///< read from "System/lang" at construction; fixed for the run
    bool startScheduled = false;
    bool startDone = false;
    VUZIVEVovadu *link = nullptr;  ///< owned, no Qt parent
    toolWidget *tool = nullptr;
    statusWidget *status = nullptr;
    PortWatcher *portWatcher = nullptr;  ///< follows ports that come and go
    contentWidget *content = nullptr;
    titleWidget *title = nullptr;
    QTranslator *translator = nullptr;
    DiagnosticsSources *diagnostics = nullptr;  ///< also answers voxbox's requests for the archive
};

#endif
