#ifndef FONTUPLOADVIEW_H
#define FONTUPLOADVIEW_H

#include <QWidget>

struct FontUploadProgress;
class QLabel;
class QProgressBar;

// A font upload where the user looks: a progress bar counting the characters
// the module took and a line that says how far it is or how it ended (red
// when it failed). Hidden until the first upload; the end stays shown.
class FontUploadView : public QWidget
{
    Q_OBJECT

public:
    explicit FontUploadView(QWidget *parent = nullptr);

    void showProgress(const FontUploadProgress &progress);

private:
    QProgressBar *bar;
    QLabel *line;
};

#endif
