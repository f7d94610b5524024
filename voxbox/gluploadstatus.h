#ifndef GLUPLOADSTATUS_H
#define GLUPLOADSTATUS_H

#include "uploadfailure.h"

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
    // The error state, with a line below the message that says which step
    // failed and the server's words. A second failure of the same submission
    // (the watchdog's, after a failed step) leaves the first one shown.
    void showError(const UploadFailure &failure);

    static QString detailText(const UploadFailure &failure);

signals:
    void returnToClient();

private:
    void showResult(const QString &picturePath, QLabel *message);

    std::unique_ptr<Ui::GLUploadStatus> ui;
    QMovie *movie = nullptr;
    QPixmap resultPicture;
    bool errorShown = false;
};

#endif
