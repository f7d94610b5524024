#ifndef GROUPSTYLE_H
#define GROUPSTYLE_H

#include <QString>

// The feedback program's group boxes: light vertical gradient, thin grey
// frame, centred dark title. Only the space above the frame differs.
QString groupStyleSheet(const QString &topMargin);

#endif
