#ifndef GLUPLOADSTATUS_H
#define GLUPLOADSTATUS_H

#include <QPixmap>
#include <QWidget>

#include <memory>

class QLabel;
class QMovie;

namespace Ui {
class GLUploadStatus;
}

// The page shown while a submission goes up: an animation while waiting,
// then a smiling or crying face with its message. The one-paragraph messages
// wrap onto a second line rather than being cut off (fonts wider than Arial,
// longer translations); the success message already has two paragraphs and
// no room for a third line.
class GLUploadStatus : public QWidget
{
    Q_OBJECT

public:
    explicit GLUploadStatus(QWidget *parent = nullptr);
    ~GLUploadStatus() override;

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

    std::unique_ptr<Ui::GLUploadStatus> ui;
    QMovie *movie = nullptr;
    QPixmap resultPicture;
};

#endif
