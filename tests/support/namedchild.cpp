/*
 * Builds the fatal message for a failed namedChild() lookup. It names the parent by class and
 * object name, and lists the classes of any objects under it with the sought name. Example: no
 * QLabel named "x" under QDialog "d" (only QPushButton).
 */
#include "namedchild.h"

#include <QStringList>

namespace NamedChild {

void notFound(const QObject *parent, const QString &name, const char *className)
{
    QStringList others;
    for (const QObject *other : parent->findChildren<QObject *>(name))
        others << QString::fromLatin1(other->metaObject()->className());
    const QString where = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(parent->metaObject()->className()),
                                                          parent->objectName());
    const QString instead = others.isEmpty() ? QStringLiteral("nothing of that name")
                                             : QStringLiteral("only %1").arg(others.join(QStringLiteral(", ")));
    // qFatal ends the program here, as the [[noreturn]] declaration requires.
    qFatal("no %s named \"%s\" under %s (%s)", className, qPrintable(name), qPrintable(where), qPrintable(instead));
}

} // namespace NamedChild
