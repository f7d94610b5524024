/*
 * Builds the feedback window and switches it between the form and the upload status page. The
 * constructor reads the language from the settings file, installs its translation, fixes the size,
 * centres the window and puts only the form into a single vertical layout. The form's startUpload
 * moves to the status page, the page's returnToClient moves back, and the form's upload results
 * are passed on to the page. submissionSucceeded is set only by uploadFinished and cleared on each
 * switch, and it decides whether returning to the form clears it.
 */
#include "glmainwidget.h"

#include "gluploadstatus.h"
#include "gluserfeedbackclient.h"
#include "programfiles.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTranslator>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 602;
constexpr int kHeight = 342;
} // namespace

QString GLMainWidget::translationFile(int language)
{
    const QString dir = ProgramFiles::dataFolder();
    switch (language) {
    case 0:
        return dir + QStringLiteral("/language/voxbox_en.qm");
    case 1:
        return dir + QStringLiteral("/language/voxbox_zh.qm");
    default:
        return QString();
    }
}

GLMainWidget::GLMainWidget(QWidget *parent)
    : QWidget(parent)
{
    const QSettings settings(ProgramFiles::settingsFile(), QSettings::IniFormat);
    // A missing key reads as 0, which selects the English file.
    language = settings.value(QStringLiteral("System/lang"), 0).toInt();

    // Owned by the window, so a second window in a test starts clean.
    auto *translator = new QTranslator(this);
    const QString qm = translationFile(language);
    // A skipped or failed load leaves the translator empty; it is installed anyway, and tr() then
    // gives the source texts.
    if (!qm.isEmpty())
        (void)translator->load(qm);
    QCoreApplication::installTranslator(translator);

    setWindowTitle(tr("Feedback"));
    resize(kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Half the screen minus half the window: on a 1920 x 1080 screen the window goes to (659,
        // 369).
        move(area.width() / 2 - kWidth / 2, area.height() / 2 - kHeight / 2);
    }

    form = new GLUserFeedbackClient(this);
    statusPage = new GLUploadStatus(this);
    statusPage->hide();

    layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    setLayout(layout);

    connect(form, &GLUserFeedbackClient::startUpload, this, &GLMainWidget::goToStatusWidget);
    connect(statusPage, &GLUploadStatus::returnToClient, this, &GLMainWidget::goToClientWidget);
    connect(form, &GLUserFeedbackClient::uploadError, this, &GLMainWidget::uploadError);
    connect(form, &GLUserFeedbackClient::uploadFinished, this, &GLMainWidget::uploadFinished);
}

void GLMainWidget::goToClientWidget()
{
    // What went up is not offered again for another identical submission.
    if (submissionSucceeded)
        form->clear();
    submissionSucceeded = false;
    layout->removeWidget(statusPage);
    layout->addWidget(form);
    statusPage->hide();
    statusPage->stopWaiting();
    form->show();
}

void GLMainWidget::goToStatusWidget()
{
    submissionSucceeded = false;
    layout->removeWidget(form);
    layout->addWidget(statusPage);
    statusPage->show();
    statusPage->showWaiting();
    form->hide();
}

void GLMainWidget::uploadError(const UploadFailure &failure)
{
    statusPage->showError(failure);
}

void GLMainWidget::uploadFinished()
{
    submissionSucceeded = true;
    statusPage->showSuccess();
}
