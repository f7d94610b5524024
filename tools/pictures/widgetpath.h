#ifndef WIDGETPATH_H
#define WIDGETPATH_H

#include <QString>

class QWidget;

// Widgets as the scenes name them: by object name ("connectButton"), or by a
// path of object names ("BootflashDialog/pushButtonClose") where a name alone
// is not unique. The first part is looked for in every window of the
// application, each further part below the one before. Hidden widgets count:
// whether a widget may be clicked or pictured is the caller's question.
namespace WidgetPath {

struct Found
{
    QWidget *widget = nullptr;
    QString error;  ///< what was looked for and what is there instead; empty when found
};

// Exactly one widget must answer the path; none or several is an error that
// names them.
Found find(const QString &path);

// The object names from the window down to `widget` ("mainWidget/pageStack/
// updatesettingpage/textEdit"), unnamed levels left out.
QString describe(const QWidget *widget);

} // namespace WidgetPath

#endif
