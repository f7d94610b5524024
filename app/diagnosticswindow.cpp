/*
 * A dialog collects the bundle once into parts, and each part gets one grid row: a check box, its
 * file name and its size. Ticking or unticking changes only that part's included flag and redraws
 * the total. onSave() asks chooseFile for a name, passes the parts and the moment it asked to
 * DiagnosticsArchive::write, and shows the result below the list. chooseFile starts as a
 * QFileDialog wrapper and setFileChooser() replaces it.
 */
#include "diagnosticswindow.h"

#include "diagnosticsarchive.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The default chooser passes its arguments straight to QFileDialog::getSaveFileName, which returns
// an empty string on cancel.
QString chooseWithDialog(QWidget *parent, const QString &caption, const QString &suggestedPath,
                         const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

} // namespace

// The parts are collected here, before any widget exists, and the rows below are built from this
// copy.
DiagnosticsWindow::DiagnosticsWindow(const DiagnosticsBundle &bundle, QWidget *parent)
    : QDialog(parent)
    , parts(bundle.collect())
    , chooseFile(chooseWithDialog)
{
    setObjectName(QStringLiteral("DiagnosticsWindow"));
    setWindowTitle(tr("Save diagnostics"));

    auto *labelIntro = new QLabel(tr("The archive holds these files, as plain text anyone can open and read. "
                                     "Untick what you do not want to send."),
                                  this);
    labelIntro->setObjectName(QStringLiteral("labelIntro"));
    labelIntro->setWordWrap(true);

    auto *grid = new QGridLayout;
    // The toggled lambda keeps the index i: parts is never resized after this loop, so the index
    // stays valid for the window's life.
    for (size_t i = 0; i < parts.size(); ++i) {
        const DiagnosticsPart &part = parts[i];
        auto *check = new QCheckBox(part.title, this);
        // Names come from the part's file name, as "checkBoxPart_sys.ini", so each row's widgets
        // can be found by name.
        check->setObjectName(QLatin1String("checkBoxPart_") + part.fileName);
        check->setChecked(part.included);
        auto *file = new QLabel(part.fileName, this);
        file->setObjectName(QLatin1String("labelPartFile_") + part.fileName);
        // The size shown is of the uncompressed content, in the locale's format.
        QString sizeText = locale().formattedDataSize(part.content.size());
        if (part.cut)
            sizeText = tr("%1 (cut to fit the archive)").arg(sizeText);
        auto *size = new QLabel(sizeText, this);
        size->setObjectName(QLatin1String("labelPartSize_") + part.fileName);
        size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(check, int(i), 0);
        grid->addWidget(file, int(i), 1);
        grid->addWidget(size, int(i), 2);
        checkBoxes.push_back(check);
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
            parts[i].included = on;
            refreshTotal();
        });
    }
    grid->setColumnStretch(0, 1);

    labelTotal = new QLabel(this);
    labelTotal->setObjectName(QStringLiteral("labelTotal"));
    labelResult = new QLabel(this);
    labelResult->setObjectName(QStringLiteral("labelResult"));
    labelResult->setWordWrap(true);
    // Selectable so the saved path or the error text can be copied.
    labelResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labelResult->hide();

    pushButtonSave = new QPushButton(tr("Save..."), this);
    pushButtonSave->setObjectName(QStringLiteral("pushButtonSave"));
    // Enter in the dialog presses Save.
    pushButtonSave->setDefault(true);
    auto *pushButtonClose = new QPushButton(tr("Close"), this);
    pushButtonClose->setObjectName(QStringLiteral("pushButtonClose"));
    connect(pushButtonSave, &QPushButton::clicked, this, &DiagnosticsWindow::onSave);
    connect(pushButtonClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pushButtonSave);
    buttons->addWidget(pushButtonClose);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labelIntro);
    layout->addLayout(grid);
    layout->addWidget(labelTotal);
    layout->addWidget(labelResult);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // 520 pixels wide at first, as tall as the layout needs.
    resize(520, sizeHint().height());

    // Run once here so the total and the Save button match the parts' initial included flags.
    refreshTotal();
}

void DiagnosticsWindow::refreshTotal()
{
    qint64 bytes = 0;
    int files = 0;
    for (const DiagnosticsPart &part : parts) {
        if (part.included) {
            bytes += part.content.size();
            ++files;
        }
    }
    // With nothing ticked Save is disabled, so the button cannot start a save of no parts.
    if (files == 0)
        labelTotal->setText(tr("Nothing is ticked: tick at least one part to save."));
    else
        labelTotal->setText(tr("In the archive: %1 of %2 parts, %3 before compression.")
                                .arg(files)
                                .arg(parts.size())
                                .arg(locale().formattedDataSize(bytes)));
    pushButtonSave->setEnabled(files > 0);
}

void DiagnosticsWindow::onSave()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Documents, or the home folder when that location is unknown or does not exist.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // The same moment names the file and goes to the archive writer, so both agree.
    const QString suggested = QDir(folder).filePath(DiagnosticsArchive::defaultFileName(now));
    const QString chosen = chooseFile(this, tr("Save diagnostics"), suggested,
                                      tr("Compressed tar archives (*.tar.gz);;Zip archives (*.zip)"));
    if (chosen.isEmpty())
        return;
    // The name goes through withArchiveSuffix first; that path is what is written, kept and
    // reported.
    const QString path = DiagnosticsArchive::withArchiveSuffix(chosen);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DiagnosticsArchive::Result result = DiagnosticsArchive::write(path, parts, now);
    QApplication::restoreOverrideCursor();

    labelResult->show();
    if (result.ok()) {
        lastSaved = path;
        // Clears the red colour an earlier failed save left.
        labelResult->setStyleSheet(QString());
        labelResult->setText(tr("Saved %1 (%2).").arg(QDir::toNativeSeparators(path),
                                                      locale().formattedDataSize(result.bytes)));
        // Emitted, and lastSaved updated, only when the write succeeds.
        emit saved(path);
    } else {
        labelResult->setStyleSheet(QStringLiteral("color: #c00000;"));
        labelResult->setText(tr("Not saved. %1").arg(result.message));
    }
}
