/*
 * Lists the README's scenes as data. Each row gives the picture's name, summary and file, the
 * stage setup, the steps and the widget to grab. The steps are assembled from small helpers joined
 * with Steps' `+`. The helpers return Step or Steps values whose lambdas capture paths, names and
 * bytes by value, because SceneRunner calls them on later ticks. Several scenes share the same
 * opening steps: connecting, reaching the Info page once the update check reports newer firmware,
 * and opening the font dialog. Faults and pacing are put on the simulated module by steps run
 * through stage.module() after connecting.
 */
#include "scenes.h"

#include "fontgridwidget.h"
#include "mainwidget.h"
#include "simulatedfirmware.h"
#include "simulatedmodule.h"
#include "updatesettingpage.h"
#include "widgetpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolTip>

namespace {

// The checks' own bounds are 30 s; a loaded machine answers well within them.
constexpr int onlineCheckPatienceMs = 35000;
// The character the pointer rests on in the font dialog: "A".
constexpr int hoveredCharacter = 0x41;

// Only the update server differs from a default Setup.
Stage::Setup withUpdateServer()
{
    Stage::Setup setup;
    setup.updateServer = true;
    return setup;
}

Steps onInfoPageWithNewerFirmware()
{
    // The label changes only after the online check answers, so this wait gets the longer online
    // patience rather than the default.
    return {
        Do::clickItem(QStringLiteral("pageList"), "toolWidget", "Info"),
        Do::waitForText(QStringLiteral("labelUpdateFirmware"), "updatesettingpage", "New firmware available!",
                        onlineCheckPatienceMs),
    };
}

// Points at the middle of a widget and brings up its tool tip, as resting the
// pointer there does; waits until the tool tip reads `source` of `context`.
Steps toolTipOf(const QString &path, const char *context, const char *source)
{
    // The same lambda serves the hover and the help event, so both point at one spot.
    const auto middle = [](QWidget *widget) { return widget->rect().center(); };
    return {
        Do::hover(path, QStringLiteral("the middle"), middle),
        Do::act(QStringLiteral("rest the pointer on %1").arg(path), [path, middle](Stage &stage) {
            // The widget is looked up by object name under the main window. If it is not there, no
            // event is sent, and the next step keeps waiting with "no tool tip is shown" until its
            // patience runs out.
            auto *widget = stage.window().findChild<QWidget *>(path);
            if (!widget)
                return;
            // Example: for a 120x30 widget, rect().center() is (59,14). The event carries that
            // point and its global counterpart.
            QHelpEvent rest(QEvent::ToolTip, middle(widget), widget->mapToGlobal(middle(widget)));
            // sendEvent delivers at once, so the widget handles the tool tip request before this
            // step returns.
            QCoreApplication::sendEvent(widget, &rest);
        }),
        Do::waitUntil(QStringLiteral("the tool tip \"%1\"").arg(QLatin1String(source)), [context, source](Stage &) {
        // The text is translated on each attempt, so it is compared in whatever language is
        // installed for the stage.
        const QString expected = QCoreApplication::translate(context, source);
        if (!QToolTip::isVisible())
            return StepOutcome::notYet(QStringLiteral("no tool tip is shown"));
        // A different tool tip keeps the step waiting and reports what it reads.
        return QToolTip::text() == expected
                   ? StepOutcome::done()
                   : StepOutcome::notYet(QStringLiteral("the tool tip reads \"%1\"").arg(QToolTip::text()));
        }),
    };
}

Steps openFontDialog()
{
    // The name given by nameWindowOf is what later paths such as "FontDialog/labelCharacter", and
    // the scene's grab, look for.
    return {
        Do::click(QStringLiteral("pushButtonFonts")),
        Do::waitForVisible(QStringLiteral("fontGrid")),
        Do::nameWindowOf(QStringLiteral("fontGrid"), QStringLiteral("FontDialog")),
    };
}

Step releaseNotesShown()
{
    return Do::waitUntil(QStringLiteral("the download dialog shows the release notes"), [](Stage &stage) {
        return Check::textContains(QStringLiteral("BootflashDialog/textEdit"), stage.setup().releaseNotes.value(0));
    });
}

// Writes `bytes` into the scene's working folder and has "Open Firmware" choose
// it, as the user would in the file dialog.
Step chooseFirmware(const QString &name, const QByteArray &bytes)
{
    // Example: "firmware-refused" passes 1234 bytes of text. That is the 28-byte line repeated 50
    // times (1400 bytes), cut to 1234, which is not a multiple of 16.
    return Do::act(QStringLiteral("choose %1 as the firmware file").arg(name), [name, bytes](Stage &) {
        // The file lands in the current folder, which main() has set to the run's temporary
        // folder, not the output folder.
        const QString path = QDir::current().absoluteFilePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
        // This stands in for the file dialog: it hands back `path` and returns true, as if the
        // user had accepted it. It is set when this step runs, so the Open Firmware click that
        // follows uses it.
        updatesettingpage::setFirmwareChooser([path](QWidget *, QString *chosen) {
            *chosen = path;
            return true;
        });
    });
}

// On the Info page, once the check has found the server's newer firmware, a
// local file is chosen and the upgrade started.
Steps upgradeFromInfoPage(const QString &name, const QByteArray &bytes)
{
    // The chooser must be set before the Open Firmware click, and the file opened before the
    // upgrade starts, so these three steps keep this order.
    return onInfoPageWithNewerFirmware() + Steps{
        chooseFirmware(name, bytes),
        Do::click(QStringLiteral("pushButtonOpenFile")),
        Do::click(QStringLiteral("pushButtonStartUpgrade")),
    };
}

// The summary under the progress bar, once the run is over.
Step summaryShown(const QString &labelPath, int patienceMs = Step::DefaultPatienceMs)
{
    return Do::waitUntil(QStringLiteral("%1 sums the run up").arg(labelPath), [labelPath](Stage &) {
        const WidgetPath::Found found = WidgetPath::find(labelPath);
        // A missing label keeps the step waiting, whereas the progress bar checks fail at once.
        if (!found.widget)
            return StepOutcome::notYet(found.error);
        const auto *label = qobject_cast<QLabel *>(found.widget);
        // The step is done only for a shown QLabel that has text. Any other widget found on the
        // path never completes the step, and it times out.
        return label && label->isVisible() && !label->text().isEmpty() ? StepOutcome::done()
                                                                      : StepOutcome::notYet(QStringLiteral("hidden"));
    }, patienceMs);
}

Step firmwareDownloaded()
{
    return Do::waitUntil(QStringLiteral("the firmware is downloaded"), [](Stage &) {
        // The button's text, compared in the stage's language, is what marks the download as
        // finished. The step gets the online patience.
        return Check::textIs(QStringLiteral("pushButtonDownloadFirmware"),
                             QCoreApplication::translate("BootflashDialog", "Start Upgrade"));
    }, onlineCheckPatienceMs);
}

} // namespace

std::vector<Scene> readmeScenes()
{
    // Each row is brace-initialised in Scene's field order: name, summary, fileBase, setup, steps,
    // grab. forUser keeps its default of true, so every scene is drawn in each language asked for.
    // A fileBase with a folder, such as "pictures/...", puts the picture in that subfolder of the
    // output.
    return {
        {QStringLiteral("main-window"),
         QStringLiteral("overlaydesk connected to the module: the basic settings page with the module's values"),
         QStringLiteral("screenshot"),
         Stage::Setup(),
         Do::connectToModule(),
         QStringLiteral("mainWidget")},

        {QStringLiteral("info-page"),
         QStringLiteral("the Info page, connected, with newer firmware on the update server"),
         QStringLiteral("info-installed"),
         withUpdateServer(),
         Do::connectToModule() + onInfoPageWithNewerFirmware(),
         QStringLiteral("mainWidget")},

        {QStringLiteral("download-dialog"),
         QStringLiteral("the firmware download dialog offering 1.30 to a module at 1.20, with the release notes"),
         QStringLiteral("download-dialog"),
         withUpdateServer(),
         Do::connectToModule() + onInfoPageWithNewerFirmware()
             + Steps{
                 Do::click(QStringLiteral("labelUpdateFirmware")),
                 Do::waitForVisible(QStringLiteral("BootflashDialog")),
                 releaseNotesShown(),
             },
         QStringLiteral("BootflashDialog")},

        {QStringLiteral("font-dialog"),
         QStringLiteral("\"Fonts...\" on the settings page, the pointer on a character"),
         QStringLiteral("fontdialog"),
         Stage::Setup(),
         Do::connectToModule() + openFontDialog()
             + Steps{
                 Do::hover(QStringLiteral("fontGrid"), QStringLiteral("character 0x41"),
                           [](QWidget *grid) {
                               auto *fontGrid = qobject_cast<FontGridWidget *>(grid);
                               // A widget that is not a FontGridWidget gets (-1,-1), a point
                               // outside it.
                               return fontGrid ? fontGrid->characterRect(hoveredCharacter).center() : QPoint(-1, -1);
                           }),
                 Do::waitUntil(QStringLiteral("labelCharacter names the character"), [](Stage &) {
                     // labelCharacter is reached through the window named by openFontDialog().
                     return Check::textIs(QStringLiteral("FontDialog/labelCharacter"),
                                       FontGridWidget::characterName(hoveredCharacter));
                 }),
             },
         QStringLiteral("FontDialog")},

        {QStringLiteral("fonts-uploading"),
         QStringLiteral("the Fonts dialog while the chosen font goes to the module, its progress under Upload"),
         QStringLiteral("pictures/fonts-uploading"),
         Stage::Setup(),
         Do::connectToModule() + openFontDialog()
             + Steps{
                 Do::click(QStringLiteral("FontDialog/pushButtonUpload")),
                 Do::waitUntil(QStringLiteral("a third of the font is uploaded"), [](Stage &) {
                     const WidgetPath::Found found = WidgetPath::find(QStringLiteral("FontDialog/progressBarFontUpload"));
                     auto *bar = qobject_cast<QProgressBar *>(found.widget);
                     // A missing bar fails the scene at once instead of waiting.
                     if (!bar)
                         return StepOutcome::failed(found.error);
                     // The step waits until the bar reaches 90, reporting the value it shows on
                     // each attempt.
                     return bar->value() >= 90 ? StepOutcome::done()
                                               : StepOutcome::notYet(QStringLiteral("it shows %1").arg(bar->value()));
                 }),
             },
         QStringLiteral("FontDialog")},

        {QStringLiteral("settings-disconnected"),
         QStringLiteral("the settings page after Disconnect: the last connection's values greyed, a note, the "
                        "actions that need the module disabled"),
         QStringLiteral("pictures/settings-disconnected"),
         Stage::Setup(),
         Do::connectToModule()
             + Steps{
                 Do::click(QStringLiteral("connectButton")),
                 Do::waitForText(QStringLiteral("statusLabel"), "statusWidget", "Disconnected"),
                 Do::waitForVisible(QStringLiteral("labelModuleState")),
             }
             + toolTipOf(QStringLiteral("pushButtonWriteFlash"), "BasicSettingPage", "Connect to the module first"),
         QStringLiteral("mainWidget")},

        // A text file chosen as firmware: refused with its reason before the
        // port is taken, so the module stays connected.
        {QStringLiteral("firmware-refused"),
         QStringLiteral("the Info page refusing a text file chosen as firmware, the module still connected"),
         QStringLiteral("pictures/firmware-refused"),
         withUpdateServer(),
         Do::connectToModule()
             + upgradeFromInfoPage(QStringLiteral("notes.osdf"),
                                   QByteArray("Flight notes, not firmware.\n").repeated(50).left(1234))
             + Steps{summaryShown(QStringLiteral("labelUpgradeSummary"))},
         QStringLiteral("mainWidget")},

        // The download dialog's upgrade of 1.30, refused by the module's erase.
        {QStringLiteral("upgrade-failed"),
         QStringLiteral("the download dialog after a failed upgrade: the log, the bar and the summary"),
         QStringLiteral("pictures/upgrade-failed"),
         withUpdateServer(),
         Do::connectToModule() + onInfoPageWithNewerFirmware()
             + Steps{
                 Do::click(QStringLiteral("labelUpdateFirmware")),
                 Do::waitForVisible(QStringLiteral("BootflashDialog")),
                 releaseNotesShown(),
                 Do::click(QStringLiteral("pushButtonDownloadFirmware")),
                 firmwareDownloaded(),
                 Do::act(QStringLiteral("the module refuses the erase"), [](Stage &stage) {
                     // The fault is added only after the download, so the download and the
                     // connection go through untouched. It takes effect on the upgrade that the
                     // next click starts, and the text uses the bootloader's own fault format.
                     stage.module().bootloader().addFaultFromText(QStringLiteral("erase=17"));
                 }),
                 Do::click(QStringLiteral("pushButtonDownloadFirmware")),
                 summaryShown(QStringLiteral("BootflashDialog/labelUpgradeSummary"), onlineCheckPatienceMs),
             },
         QStringLiteral("BootflashDialog")},

        // A 64 KiB firmware over a wire paced like the real one: pictured
        // while its blocks are written.
        {QStringLiteral("upgrade-progress"),
         QStringLiteral("the Info page during an upgrade: the bar with the percentage and the block being written"),
         QStringLiteral("pictures/upgrade-progress"),
         withUpdateServer(),
         Do::connectToModule()
             + Steps{Do::act(QStringLiteral("pace the bootloader at 115200 baud"), [](Stage &stage) {
                 // The pacing is set right after connecting and before the upgrade starts, so the
                 // 64 KiB body takes long enough to be pictured mid-way.
                 stage.module().bootloader().setPaceBaud(115200);
             })}
             + upgradeFromInfoPage(QStringLiteral("fw-1.30.osdf"), SimulatedFirmware::file(13, 64 * 1024))
             + Steps{Do::waitUntil(QStringLiteral("a third of the blocks is written"), [](Stage &) {
                   // The firmware stamped by file(13, 64 * 1024) names version 1.30. Its
                   // 65536-byte body is already a multiple of 16.
                   const WidgetPath::Found found = WidgetPath::find(QStringLiteral("progressBarUpgrade"));
                   const auto *bar = qobject_cast<QProgressBar *>(found.widget);
                   if (!bar)
                       return StepOutcome::failed(found.error);
                   // With a maximum of 100, a value of 33 or more is a third. Until then, the step
                   // reports the bar's own text.
                   return bar->isVisible() && bar->maximum() == 100 && bar->value() >= 33
                       ? StepOutcome::done()
                       : StepOutcome::notYet(QStringLiteral("it shows \"%1\"").arg(bar->text()));
               }, onlineCheckPatienceMs)},
         QStringLiteral("mainWidget")},

        {QStringLiteral("diagnostics"),
         QStringLiteral("\"Save diagnostics...\" while connected: every part the archive will hold, each with its "
                        "size, to untick before saving"),
         QStringLiteral("pictures/diagnostics"),
         Stage::Setup(),
         Do::connectToModule()
             + Steps{
                 Do::act(QStringLiteral("choose Save diagnostics..."),
                         [](Stage &stage) { stage.window().showDiagnostics(); }),
                 Do::waitForVisible(QStringLiteral("DiagnosticsWindow")),
             },
         QStringLiteral("DiagnosticsWindow")},
    };
}
