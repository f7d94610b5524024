/*
 * Resolves a slash-separated path of object names to exactly one widget. find searches for the
 * first part among all top-level windows, the windows themselves included, and their descendants.
 * Every later part is searched only below the single widget that the part before it matched. No
 * match, or several matches, ends the search with a message; for several matches the message lists
 * each candidate as describe renders it.
 */
#include "widgetpath.h"

#include <QApplication>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace {

// rootsCount lets the first part name a window itself; later parts match only descendants, so
// "a/a" needs a widget named a inside another one.
QList<QWidget *> named(const QList<QWidget *> &roots, const QString &name, bool rootsCount)
{
    QList<QWidget *> found;
    QSet<QWidget *> seen;
    const auto add = [&](QWidget *widget) {
        if (!seen.contains(widget)) {
            seen.insert(widget);
            found << widget;
        }
    };
    for (QWidget *root : roots) {
        if (rootsCount && root->objectName() == name)
            add(root);
        for (QWidget *child : root->findChildren<QWidget *>(name))
            add(child);
    }
    return found;
}

QStringList described(const QList<QWidget *> &widgets)
{
    QStringList paths;
    for (const QWidget *widget : widgets)
        paths << WidgetPath::describe(widget);
    return paths;
}

} // namespace

namespace WidgetPath {

QString describe(const QWidget *widget)
{
    QStringList names;
    for (const QWidget *level = widget; level; level = level->parentWidget()) {
        if (!level->objectName().isEmpty())
            names.prepend(level->objectName());
    }
    // A widget with no named level anywhere above it is shown by its class, e.g. "(an unnamed
    // QFrame)".
    return names.isEmpty() ? QStringLiteral("(an unnamed %1)").arg(QLatin1String(widget->metaObject()->className()))
                           : names.join(QLatin1Char('/'));
}

Found find(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    // Rejects an empty path and any empty part, as in "a//b" or "a/".
    if (path.isEmpty() || parts.contains(QString()))
        return {nullptr, QStringLiteral("\"%1\" is not a widget path").arg(path)};

    // A dialog with a parent is a window and a child at once: named() keeps it once.
    QList<QWidget *> candidates = QApplication::topLevelWidgets();
    bool rootsCount = true;
    QString where = QStringLiteral("any window");
    for (const QString &part : parts) {
        const QList<QWidget *> found = named(candidates, part, rootsCount);
        if (found.isEmpty())
            return {nullptr, QStringLiteral("no widget named \"%1\" in %2").arg(part, where)};
        if (found.size() > 1) {
            return {nullptr, QStringLiteral("%1 widgets named \"%2\" in %3 (%4): name the window or page above it too")
                                 .arg(found.size())
                                 .arg(part, where, described(found).join(QStringLiteral(", ")))};
        }
        candidates = found;
        rootsCount = false;
        where = QStringLiteral("\"%1\"").arg(describe(found.first()));
    }
    // Every part left exactly one candidate, so first() is the answer.
    return {candidates.first(), QString()};
}

} // namespace WidgetPath
