#ifndef GLUSERFEEDBACKCLIENT_H
#define GLUSERFEEDBACKCLIENT_H

#include "attachmentfile.h"
#include "diagnosticsrequest.h"
#include "uploadfailure.h"

#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class GLFtpObject;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Ui {
class GLUserFeedbackClient;
}

// The page on which the user writes a report, gives a contact and attaches
// up to three pictures and three files (5 MB together), then submits it to
// the upload engine it owns. Ticking "Attach diagnostics" asks a running
// overlaydesk for its diagnostics archive, which is then listed and sent
// like a file (within the same 5 MB), from memory.
class GLUserFeedbackClient : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxPictures = 3;
    static constexpr int kMaxFiles = 3;
    static constexpr qint64 kMaxPictureBytes = 1048576;
    static constexpr qint64 kMaxTotalBytes = 5242880;

    explicit GLUserFeedbackClient(QWidget *parent = nullptr);
    ~GLUserFeedbackClient() override;

    // Attach checks and bookkeeping without any dialog: the refusal message,
    // or an empty string when the path was attached. Only a regular file
    // that opens is attached.
    QString attachPicture(const QString &path);
    QString attachFile(const QString &path);

    // Submission without any dialog: checks every attachment again (still a
    // regular file, readable, within the limits at its present size), then
    // starts the upload and emits startUpload(). Returns the refusal message,
    // or an empty string when the upload started; after a refusal nothing
    // has been sent.
    QString submit();

    // Back to the form as it was at the start: no text, no contact, nothing
    // attached.
    void clear();

    // The diagnostics archive as it will be sent: empty unless the box is
    // ticked and overlaydesk gave one.
    QString diagnosticsName() const { return diagnosticsFile; }
    QByteArray diagnosticsArchive() const { return diagnosticsBytes; }
    // Where the archive is asked for; tests point it at a channel of their own.
    DiagnosticsRequest *diagnosticsRequest() const { return askDiagnostics; }

    QStringList pictures() const { return pictureList; }
    QStringList files() const { return fileList; }
    qint64 attachedBytes() const { return totalBytes; }
    GLFtpObject *engine() const { return ftp; }

    // "(1.50 MB)", "(2.00KB)", "(512 B)".
    static QString sizeText(qint64 bytes);
    // A tool tip that shows `text` as it is, whatever markup it holds.
    static QString plainToolTip(const QString &text);

    // Picks the file to attach; the file dialog unless a test replaces it.
    using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &filter)>;
    void setFileChooser(FileChooser chooser) { chooseFile = std::move(chooser); }

signals:
    void startUpload();
    // The engine's result, relayed as it comes.
    void uploadError(const UploadFailure &failure);
    void uploadFinished();

public slots:
    void submitFeedback();
    void stateDisplay(QString strText);
    void addFiles();
    void addPics();
    void deleteFile1();
    void deleteFile2();
    void deleteFile3();
    void deletePic1();
    void deletePic2();
    void deletePic3();
    void textEditChanged();
    void lineEditChanged(QString strText);

private:
    QString attach(const QString &path, bool isPicture);
    QString refusalText(AttachmentFile::Status status, const QString &path) const;
    void removeAttachment(bool isPicture, int index);
    void refreshPictureSlots();
    void refreshFileRows();
    void updateSubmitEnabled(const QString &contact);
    void showNotice(const QString &text);
    void onDiagnosticsToggled(bool checked);
    void diagnosticsArrived(const DiagnosticsRequest::Result &result);
    // Forgets the archive and unticks the box, showing `why` (if any) beside it.
    void dropDiagnostics(const QString &why = QString());
    void showDiagnosticsRow(const QString &text, bool problem);
    QString diagnosticsFailureText(const DiagnosticsRequest::Result &result) const;

    std::unique_ptr<Ui::GLUserFeedbackClient> ui;
    // The numbered slots and rows of the form, by index.
    QGroupBox *groupBoxPic[kMaxPictures] = {};
    QLabel *labelPic[kMaxPictures] = {};
    QPushButton *pushButtonDeletePic[kMaxPictures] = {};
    QLabel *labelFileName[kMaxFiles] = {};
    QPushButton *pushButtonDelete[kMaxFiles] = {};

    GLFtpObject *ftp = nullptr;
    QStringList fileList;
    QStringList pictureList;
    qint64 totalBytes = 0;
    // Sizes as they were when attached: a file that changes on disk
    // afterwards must not unbalance totalBytes when it is removed.
    QList<qint64> fileSizes;
    QList<qint64> pictureSizes;
    QList<QPixmap> pictureThumbnails;   // as shown in the slots

    DiagnosticsRequest *askDiagnostics = nullptr;
    QString diagnosticsFile;
    QByteArray diagnosticsBytes;        // counted in totalBytes while held

    FileChooser chooseFile;
};

#endif
