#ifndef GLMAINWIDGET_H
#define GLMAINWIDGET_H

#include "uploadfailure.h"

#include <QWidget>

class GLUploadStatus;
class GLUserFeedbackClient;
class QVBoxLayout;

// The feedback window: a fixed 602 x 342 window centred on the primary
// screen that shows either the form or the upload status page.
class GLMainWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GLMainWidget(QWidget *parent = nullptr);

    // "<data folder>/language/voxbox_en.qm" for 0, "..._zh.qm" for 1, empty otherwise.
    static QString translationFile(int language);

public slots:
    void goToClientWidget();
    void goToStatusWidget();
    void uploadError(const UploadFailure &failure);
    void uploadFinished();

private:
    QVBoxLayout *layout = nullptr;
    GLUserFeedbackClient *form = nullptr;
    GLUploadStatus *statusPage = nullptr;
    int language = 0;
    bool submissionSucceeded = false;   ///< the status page shows a success
};

#endif
