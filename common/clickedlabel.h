#ifndef CLICKEDLABEL_H
#define CLICKEDLABEL_H

#include <QLabel>

// A blue label that behaves like a link: underlined while hovered, clicked() on release.
class ClickedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickedLabel(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString plainText;  ///< the text without the underline markup, kept while hovered
};

#endif
