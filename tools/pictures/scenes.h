#ifndef SCENES_H
#define SCENES_H

#include "scene.h"

#include <vector>

// The pictures qorpictures draws: those of the README, one scene each.
//
// A new picture is one more row in scenes.cpp: a name, the file, the stage it
// needs (the module's parameters and version, the update server), the steps
// from a freshly shown main window to the moment worth picturing (Do::click,
// Do::waitForText... on object names), and the widget to grab. Windows the
// steps open need no closing: the runner closes them after the picture. A
// widget without an object name gets one in the code that builds it; a window
// built without one can be named by a step (Do::nameWindowOf). Scenes still to
// come (the rescue message, the port check) give the module its version in
// their Stage::Setup and its faults in a step, through Stage::module(), as
// "upgrade-failed" does.
std::vector<Scene> readmeScenes();

#endif
