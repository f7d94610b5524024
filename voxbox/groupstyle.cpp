/*
 * Builds the style sheet text for the program's group boxes, with the caller's top margin as the
 * only part that varies.
 */
#include "groupstyle.h"

QString groupStyleSheet(const QString &topMargin)
{
    // The margin text is placed unchanged into margin-top through the single %1 placeholder.
    return QStringLiteral(
               "QGroupBox{background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #EEEEEE,stop:1 #FFFFFF);"
               "border:1px solid gray;border-radius:4px;margin-top:%1;}"
               "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top center;padding:1px 5px;"
               "border-radius:3px;color:white;background-color:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
               "stop:0 rgba(74,74,74,255),stop:1 rgba(36,36,36,255));}")
        .arg(topMargin);
}
