#ifndef DIAGNOSTICSWINDOW_H
#define DIAGNOSTICSWINDOW_H

#include "diagnosticsbundle.h"

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

// "Save diagnostics": shows what the archive will hold, part by part with its
// size, lets the user untick any part, and writes the archive where the user
// says. The parts are collected once, when the window opens, so what it lists
// is exactly what is saved.
class DiagnosticsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DiagnosticsWindow(const DiagnosticsBundle &bundle, QWidget *parent = nullptr);

    // Asks for the archive's name; empty when the user cancels. Tests put
    // their own in place of the file dialog.
    using FileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &suggestedPath,
                                              const QString &filter)>;
    void setFileChooser(FileChooser chooser) { chooseFile = std::move(chooser); }

    // The last archive written, empty before one is.
    QString savedPath() const { return lastSaved; }

signals:
    void saved(const QString &path);

private:
    void onSave();
    void refreshTotal();

    std::vector<DiagnosticsPart> parts;
    std::vector<QCheckBox *> checkBoxes;
    QLabel *labelTotal = nullptr;
    QLabel *labelResult = nullptr;
    QPushButton *pushButtonSave = nullptr;
    FileChooser chooseFile;
    QString lastSaved;
};

#endif
