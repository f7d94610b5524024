#include "scenes.h"

#include "fontgridwidget.h"

namespace {

// The checks' own bounds are 30 s; a loaded machine answers well within them.
constexpr int onlineCheckPatienceMs = 35000;
// The character the pointer rests on in the font dialog: "A".
constexpr int hoveredCharacter = 0x41;

Stage::Setup withUpdateServer()
{
    Stage::Setup setup;
    setup.updateServer = true;
    return setup;
}

Steps onInfoPageWithNewerFirmware()
{
    return {
        Do::clickItem(QStringLiteral("pageList"), "toolWidget", "Info"),
        Do::waitForText(QStringLiteral("labelUpdateFirmware"), "updatesettingpage", "New firmware available!",
                        onlineCheckPatienceMs),
    };
}

Step releaseNotesShown()
{
    return Do::waitUntil(QStringLiteral("the download dialog shows the release notes"), [](Stage &stage) {
        return Check::textContains(QStringLiteral("BootflashDialog/textEdit"), stage.setup().releaseNotes.value(0));
    });
}

} // namespace

std::vector<Scene> readmeScenes()
{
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
         Do::connectToModule()
             + Steps{
                 Do::click(QStringLiteral("pushButtonFonts")),
                 Do::waitForVisible(QStringLiteral("fontGrid")),
                 Do::nameWindowOf(QStringLiteral("fontGrid"), QStringLiteral("FontDialog")),
                 Do::hover(QStringLiteral("fontGrid"), QStringLiteral("character 0x41"),
                           [](QWidget *grid) {
                               auto *fontGrid = qobject_cast<FontGridWidget *>(grid);
                               return fontGrid ? fontGrid->characterRect(hoveredCharacter).center() : QPoint(-1, -1);
                           }),
                 Do::waitUntil(QStringLiteral("labelCharacter names the character"), [](Stage &) {
                     return Check::textIs(QStringLiteral("FontDialog/labelCharacter"),
                                       FontGridWidget::characterName(hoveredCharacter));
                 }),
             },
         QStringLiteral("FontDialog")},
    };
}
