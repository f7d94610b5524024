#ifndef NAMEDCHILD_H
#define NAMEDCHILD_H

#include <QObject>
#include <QString>

namespace NamedChild {
// Ends the test program with a message that says what was looked for, under
// which object, and what of that name is there instead.
[[noreturn]] void notFound(const QObject *parent, const QString &name, const char *className);
} // namespace NamedChild

// The child of `parent` (at any depth) with this object name and type. A
// missing one ends the test program at once with a clear message, rather
// than a crash on a null pointer a few lines later.
template <typename T>
T *namedChild(const QObject *parent, const QString &name)
{
    if (T *found = parent->findChild<T *>(name))
        return found;
    NamedChild::notFound(parent, name, T::staticMetaObject.className());
}

template <typename T>
T *namedChild(const QObject *parent, const char *name)
{
    return namedChild<T>(parent, QLatin1String(name));
}

#endif
