#ifndef TITLEWIDGET_H
#define TITLEWIDGET_H

#include <QWidget>

class QLabel;
class sysButton;

// The main window's own title bar: name, language menu button, feedback,
// minimise and close buttons. Dragging the bar (outside the buttons) moves the window.
class titleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit titleWidget(QWidget *parent = nullptr);

    // Presses within this many pixels of the right edge belong to the buttons.
    static constexpr int buttonArea = 170;

signals:
    void showMin();
    void showMax();
    void showMenu();
    void showFeedback();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool inButtonArea(int x) const { return x + buttonArea > width() - 1; }

    int dragOriginX = 0;
    int dragOriginY = 0;
    bool dragging = false;
    sysButton *menuButton = nullptr;
    sysButton *minButton = nullptr;
    sysButton *closeButton = nullptr;
    sysButton *feedbackButton = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *languageLabel = nullptr;
    QWidget *window = nullptr;  ///< the widget the drag moves: the parent, looked up once
};

#endif
