#include "singleinstance.h"

#include <QDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

SingleInstance::SingleInstance(const QString &key)
    : lockFile(lockFilePath(key))
{
    // A lock is never legitimately held for long by a live process that is not
    // running, so only the owner's process id decides; no age limit.
    lockFile.setStaleLockTime(0);
}

bool SingleInstance::tryAcquire()
{
    return lockFile.tryLock(0);
}

QString SingleInstance::lockFilePath(const QString &key)
{
    QString name = key;
#ifdef Q_OS_UNIX
    name += QLatin1Char('-') + QString::number(::getuid());
#endif
    return QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock");
}
