#ifndef SYSBUTTON_H
#define SYSBUTTON_H

#include <QPixmap>
#include <QPushButton>

// A flat window button drawn from a sprite of four frames side by side
// (normal, hover, pressed, unused). Emits clicked() on every release that
// follows a press, whatever the button and wherever the pointer is by then.
class sysButton : public QPushButton
{
    Q_OBJECT

public:
    enum State { Normal = 0, Hover = 1, Pressed = 2 };

    // spriteName is a file under ":/images/sysButton/".
    sysButton(const QString &spriteName, const QString &toolTip, QWidget *parent = nullptr);

    int state() const { return buttonState; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(int state);

    int buttonState = Normal;
    QPixmap sprite;
    int frameWidth = 0;
    int frameHeight = 0;
};

#endif
