#ifndef STATUSWIDGET_H
#define STATUSWIDGET_H

#include <QWidget>

class QLabel;

// The status bar: one line of white text at the left edge.
class statusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit statusWidget(QWidget *parent = nullptr);

    QString text() const;

public slots:
    // Maps a link status code to its text; codes outside the table are ignored.
    void statusTextChanged(quint16 text);
    void statusTextChanged(QString str);
    void onDisplayCloseCOMPort();

private:
    void showText(const QString &text);

    QLabel *statusLabel = nullptr;
};

#endif
