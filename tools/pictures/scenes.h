#ifndef SCENES_H
#define SCENES_H

#include "scene.h"

#include <vector>

// The pictures qorpictures draws: those of the README, one scene each.
//
// A new picture is one more row in scenes.cpp: a name, the file, the stage it
// needs (the module's parameters and version, the update server), the steps
// from a freshly shown main window to the moment worth picturing (Do::click,
// Do::waitForText... on object names), and the widget to grab. A step that
// opens a window the scene then pictures must also close it again (the runner
// closes what is left, but a scene that ends tidy is easier to extend). A
// widget without an object name gets one in the program that builds it; a
// window built without one can be named by a step (Do::nameWindowOf).
std::vector<Scene> readmeScenes();

#endif
