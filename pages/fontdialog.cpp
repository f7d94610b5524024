/*
 * Builds the "Fonts" dialog around the page's FontCatalog, which it does not own: a list of
 * entries, a grid of the chosen font's characters, a loupe for the character last pointed at, file
 * buttons and the upload controls. The list's selected row is the single source of the chosen
 * font. Picking a row redraws the grid and loupe and emits fontChosen. showChoice() rebuilds the
 * list silently, using the filling flag. Opening a file adds it to the catalog first, then
 * reselects it. Saving adds the suffix and asks before replacing a different existing file.
 * Message boxes are opened without exec(), so uploads and the link keep running.
 */
#include "fontdialog.h"

#include "fontcatalog.h"
#include "fontgridwidget.h"
#include "fontsheet.h"
#include "fontuploadview.h"
#include "mcmfontfile.h"
#include "osdfont.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

// All widgets are children of the dialog and are deleted with it. The catalog is only pointed to,
// and is read on every row change, loupe draw and save.
FontDialog::FontDialog(FontCatalog *catalog, int chosen, QWidget *parent)
    : QDialog(parent)
    , catalog(catalog)
    , list(new QListWidget(this))
    , grid(new FontGridWidget(this))
    , hoveredLabel(new QLabel(this))
    , loupe(new QLabel(this))
    , uploadButton(new QPushButton(tr("Upload"), this))
    , uploadView(new FontUploadView(this))
{
    setWindowTitle(tr("Fonts"));
    list->setObjectName(QStringLiteral("listWidgetFonts"));
    grid->setObjectName(QStringLiteral("fontGrid"));
    hoveredLabel->setObjectName(QStringLiteral("labelCharacter"));
    uploadButton->setObjectName(QStringLiteral("pushButtonUpload"));
    uploadButton->setToolTip(uploadToolTip());

    // Each button has autoDefault off, so pressing Return in the dialog does not click whichever
    // button has focus.
    const auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *open = button(tr("Open font..."), "pushButtonOpenFont");
    QPushButton *import = button(tr("Import picture..."), "pushButtonImportPicture");
    QPushButton *exportPng = button(tr("Export picture..."), "pushButtonExportPicture");
    QPushButton *save = button(tr("Save as MCM..."), "pushButtonSaveMcm");
    QPushButton *close = button(tr("Close"), "pushButtonClose");
    uploadButton->setAutoDefault(false);

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(tr("Fonts:"), this));
    side->addWidget(list, 1);
    side->addWidget(open);
    side->addWidget(import);
    side->addSpacing(8);
    side->addWidget(exportPng);
    side->addWidget(save);
    side->addSpacing(8);
    side->addWidget(uploadButton);
    side->addWidget(uploadView);
    side->addStretch(1);
    side->addWidget(close);

    loupe->setObjectName(QStringLiteral("labelLoupe"));
    loupe->setAccessibleName(tr("The character pointed at, enlarged"));
    grid->setAccessibleName(tr("The characters of the chosen font"));
    list->setAccessibleName(tr("Fonts"));
    loupe->setFixedSize(OsdFont::Width * LoupeZoom, OsdFont::Height * LoupeZoom);
    loupe->setFrameStyle(QFrame::Box | QFrame::Plain);
    loupe->setStyleSheet(QStringLiteral("QLabel { background: #808080; border: 1px solid #404040; }"));
    loupe->setFixedSize(loupe->width() + 2, loupe->height() + 2);
    hoveredLabel->setWordWrap(true);
    auto *hoveredRow = new QHBoxLayout;
    hoveredRow->addWidget(loupe, 0, Qt::AlignTop);
    hoveredRow->addWidget(hoveredLabel, 1, Qt::AlignTop);
    auto *gridColumn = new QVBoxLayout;
    gridColumn->addWidget(grid);
    gridColumn->addLayout(hoveredRow);
    gridColumn->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addLayout(gridColumn);
    // A few fonts at a time; more scroll. The column keeps its width whatever the names.
    list->setFixedWidth(190);
    list->setMaximumHeight(110);

    // currentRowChanged also fires while showChoice() clears and refills the list. onRowChanged
    // ignores those calls through the filling flag.
    connect(list, &QListWidget::currentRowChanged, this, &FontDialog::onRowChanged);
    connect(grid, &FontGridWidget::hovered, this, [this](int index) {
        hoveredLabel->setText(index < 0 ? QString() : FontGridWidget::characterName(index));
        // The loupe keeps the last character pointed at.
        if (index >= 0)
            showInLoupe(index);
    });
    connect(open, &QPushButton::clicked, this, &FontDialog::onOpenFont);
    connect(import, &QPushButton::clicked, this, &FontDialog::onImportPicture);
    connect(exportPng, &QPushButton::clicked, this, &FontDialog::onExportPicture);
    connect(save, &QPushButton::clicked, this, &FontDialog::onSaveMcm);
    connect(uploadButton, &QPushButton::clicked, this, &FontDialog::uploadRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    // Fills the list and grid silently: the page already holds this choice, so nothing is
    // announced back.
    showChoice(chosen);
}

void FontDialog::showChoice(int chosen)
{
    // Set around clear() and setCurrentRow(), so the row signals they raise do not reach the page
    // as a new choice.
    filling = true;
    list->clear();
    for (int i = 0; i < catalog->count(); ++i) {
        auto *item = new QListWidgetItem(catalog->at(i).name, list);
        // A file's name is shown as text: a tool tip takes markup for rich text.
        const FontCatalog::Entry &entry = catalog->at(i);
        item->setToolTip(entry.bundled ? tr("Bundled with the program")
                                       : Qt::convertFromPlainText(entry.source, Qt::WhiteSpaceNormal));
    }
    list->setCurrentRow(chosen);
    // The grid is set directly here, because onRowChanged skipped the row change this call caused.
    grid->setOsdFont(catalog->at(chosen).font);
    // The loupe keeps its character but redraws it in the font just selected.
    if (loupedCharacter >= 0)
        showInLoupe(loupedCharacter);
    filling = false;
}

void FontDialog::fitHeight(int room)
{
    // The whole sheet stays in view: smaller characters rather than a scroll bar.
    for (int zoom = 2; zoom >= 1; --zoom) {
        grid->setZoom(zoom);
        // Makes sizeHint() reflect the zoom just set, before it is compared with the room.
        layout()->activate();
        if (sizeHint().height() <= room)
            break;
    }
    // Not adjustSize(): that keeps a window within two thirds of the screen.
    resize(sizeHint());
}

void FontDialog::showInLoupe(int index)
{
    loupedCharacter = index;
    // Draws from chosenRow(), so callers must select the row before calling this for the loupe to
    // show the new font.
    loupe->setPixmap(QPixmap::fromImage(FontGridWidget::drawCharacter(catalog->at(chosenRow()).font, index, LoupeZoom)));
}

void FontDialog::setUploadEnabled(bool enabled, const QString &whyNot)
{
    uploadButton->setEnabled(enabled);
    // An empty reason brings back the usual tool tip once the upload is usable again.
    uploadButton->setToolTip(whyNot.isEmpty() ? uploadToolTip() : whyNot);
}

void FontDialog::showUploadProgress(const FontUploadProgress &progress)
{
    uploadView->showProgress(progress);
}

QString FontDialog::uploadToolTip()
{
    return tr("Upload the chosen font to the module, as \"Font Update\" does");
}

int FontDialog::chosenRow() const
{
    // currentRow() is -1 when no row is current. Clamping to 0 falls back to the default font, so
    // catalog->at() always gets a valid index.
    return qMax(0, list->currentRow());
}

void FontDialog::onRowChanged(int row)
{
    // Row -1 arrives when the list is cleared; there is no font to show for it.
    if (filling || row < 0)
        return;
    grid->setOsdFont(catalog->at(row).font);
    if (loupedCharacter >= 0)
        showInLoupe(loupedCharacter);
    emit fontChosen(row);
}

void FontDialog::refuse(const FontFileError &error)
{
    // Not exec(): the upload and the link keep running while it is shown.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Notice"), error.message(), QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);  // the file's name, never markup
    // open() returns at once, so the box deletes itself when closed rather than being freed here.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool FontDialog::openFont(const QString &path)
{
    FontFileError error;
    // On refusal, add() lists nothing and returns -1. On success it returns the new or replaced
    // index.
    const int index = catalog->add(path, &error);
    if (index < 0) {
        refuse(error);
        return false;
    }
    // showChoice() is silent, so the new choice is announced separately, after the list already
    // shows it.
    showChoice(index);
    emit fontChosen(index);
    return true;
}

bool FontDialog::exportPicture(const QString &path)
{
    FontFileError error;
    const FontCatalog::Entry &chosen = catalog->at(chosenRow());
    if (FontSheet::write(path, chosen.font, 1, &error, chosen.source))
        return true;
    refuse(error);
    return false;
}

bool FontDialog::saveMcm(const QString &path)
{
    FontFileError error;
    const FontCatalog::Entry &chosen = catalog->at(chosenRow());
    if (McmFontFile::write(path, chosen.font, &error, chosen.source))
        return true;
    refuse(error);
    return false;
}

void FontDialog::onOpenFont()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open font"), QString(),
                                                      tr("MAX7456 fonts (*.mcm);;All files (*)"));
    // An empty path means the file dialog was cancelled.
    if (!path.isEmpty())
        openFont(path);
}

void FontDialog::onImportPicture()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Import picture"), QString(),
                                                      tr("PNG font sheets (*.png)"));
    if (!path.isEmpty())
        openFont(path);
}

void FontDialog::onExportPicture()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export picture"), QString(),
                                                      tr("PNG font sheets (*.png)"));
    if (!path.isEmpty())
        exportPictureAs(path);
}

void FontDialog::onSaveMcm()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save as MCM"), QString(), tr("MAX7456 fonts (*.mcm)"));
    if (!path.isEmpty())
        saveMcmAs(path);
}

void FontDialog::exportPictureAs(const QString &chosen)
{
    writeAs(chosen, QStringLiteral(".png"), &FontDialog::exportPicture);
}

void FontDialog::saveMcmAs(const QString &chosen)
{
    writeAs(chosen, QStringLiteral(".mcm"), &FontDialog::saveMcm);
}

void FontDialog::writeAs(const QString &chosen, const QString &suffix, bool (FontDialog::*write)(const QString &))
{
    // For example, "font" becomes "font.png", while "FONT.PNG" is kept as it is, because the
    // suffix comparison ignores case.
    const QString path = chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix;
    // The file dialog asked about replacing the name it returned, not this one.
    if (path == chosen || !QFileInfo::exists(path)) {
        (this->*write)(path);
        // Writes at once when the name is unchanged or no file has the longer name.
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Question, tr("Notice"),
                                tr("%1 already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setTextFormat(Qt::PlainText);
    // No is the default, so pressing Return keeps the existing file.
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The lambda keeps its own copies of path and write, since writeAs() has returned before the
    // answer comes. Only Yes writes the file; No writes nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, box, path, write](QAbstractButton *button) {
        if (box->standardButton(button) == QMessageBox::Yes)
            (this->*write)(path);
    });
    box->open();
}
