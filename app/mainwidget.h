#ifndef MAINWIDGET_H
#define MAINWIDGET_H

#include <QWidget>

class QTranslator;

// The program's only top-level window.
class mainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit mainWidget(QWidget *parent = nullptr);
    ~mainWidget() override;

    int language() const { return languageNumber; }

public slots:
    void langChangeToEn();
    void langChangeToZh();

private:
    int languageNumber = 0;  ///< read from "System/lang" at construction; fixed for the run
    QTranslator *translator = nullptr;
};

#endif
