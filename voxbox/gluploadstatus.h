#ifndef GLUPLOADSTATUS_H
#define GLUPLOADSTATUS_H

#include <QPixmap>
#include <QWidget>

class QGroupBox;
class QLabel;
class QMovie;
class QPushButton;

// The page shown while a submission goes up: an animation while waiting,
// then a smiling or crying face with its message.
class GLUploadStatus : public QWidget
{
    Q_OBJECT

public:
    explicit GLUploadStatus(QWidget *parent = nullptr);

    void showWaiting();
    void stopWaiting();
    void showSuccess();
    // The error state; `detail`, when given, says below the message what
    // went wrong (as plain text: it may carry a server's words).
    void showError(const QString &detail = QString());

signals:
    void returnToClient();

private:
    void showResult(const QString &picturePath, QLabel *message);

    QGroupBox *groupBox = nullptr;
    QPushButton *pushButtonReturn = nullptr;
    QLabel *labelWait = nullptr;
    QLabel *labelText1 = nullptr;
    QLabel *labelPic = nullptr;
    QLabel *labelText2 = nullptr;
    QLabel *labelText3 = nullptr;
    QLabel *labelDetail = nullptr;
    QMovie *movie = nullptr;
    QPixmap resultPicture;
};

#endif
