#ifndef SCENE_H
#define SCENE_H

#include "stage.h"
#include "step.h"

#include <QString>

// One picture: what it plays against, how to get there, and what is pictured.
struct Scene
{
    QString name;      ///< what --scene names, e.g. "download-dialog"
    QString summary;   ///< one line for --list
    QString fileBase;  ///< "download-dialog": download-dialog.png, download-dialog_zh.png
    Stage::Setup setup;
    Steps steps;       ///< from the freshly shown main window to the picture
    QString grab;      ///< the widget pictured (see WidgetPath), with the tool tips and menus over it
    bool forUser = true;  ///< drawn in every language asked for; otherwise in English only
};

#endif
