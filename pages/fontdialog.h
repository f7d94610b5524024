#ifndef FONTDIALOG_H
#define FONTDIALOG_H

#include <QDialog>

class FontCatalog;
class FontFileError;
class FontGridWidget;
class FontUploadView;
struct FontUploadProgress;
class QLabel;
class QListWidget;
class QPushButton;

// "Fonts...": the fonts to choose from, the chosen one's 256 characters, and
// the file actions (open an MCM file, import a PNG sheet, export either) and
// the upload. Choosing a row chooses the font at once; the page keeps the
// choice, the preview and the upload.
class FontDialog : public QDialog
{
    Q_OBJECT

public:
    FontDialog(FontCatalog *catalog, int chosen, QWidget *parent);

    // Shows the catalog again with row `chosen` selected (without announcing it).
    void showChoice(int chosen);
    // Draws the characters as large as the dialog's height may be at most
    // `room` (px), and takes that size.
    void fitHeight(int room);
    // Upload usable or not; `whyNot` becomes its tool tip (empty: the usual one).
    void setUploadEnabled(bool enabled, const QString &whyNot = QString());
    void showUploadProgress(const FontUploadProgress &progress);

    // What the buttons do once their file dialog has named a file. A refused
    // or unwritable file is reported in a message box; false then.
    bool openFont(const QString &path);
    bool exportPicture(const QString &path);
    bool saveMcm(const QString &path);
    // The same for the name a save dialog returned: the suffix is added when
    // missing, and an existing file of that longer name is replaced only once
    // the user agrees (a question box; nothing is written while it is shown).
    void exportPictureAs(const QString &chosen);
    void saveMcmAs(const QString &chosen);

signals:
    void fontChosen(int index);
    void uploadRequested();

private slots:
    void onRowChanged(int row);
    void onOpenFont();
    void onImportPicture();
    void onExportPicture();
    void onSaveMcm();

private:
    void refuse(const FontFileError &error);
    void writeAs(const QString &chosen, const QString &suffix, bool (FontDialog::*write)(const QString &));
    int chosenRow() const;
    // The loupe shows character `index` of the chosen font, large.
    void showInLoupe(int index);
    static QString uploadToolTip();

    FontCatalog *catalog;
    QListWidget *list;
    FontGridWidget *grid;
    static constexpr int LoupeZoom = 4;

    QLabel *hoveredLabel;
    QLabel *loupe;
    int loupedCharacter = -1;
    QPushButton *uploadButton;
    FontUploadView *uploadView;
    bool filling = false;
};

#endif
