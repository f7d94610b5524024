#include "singleinstance.h"

#include <QDir>

SingleInstance::SingleInstance(const QString &key)
    : lockFile(QDir::tempPath() + QLatin1Char('/') + key + QStringLiteral(".lock"))
{
    // A lock is never legitimately held for long by a live process that is not
    // running, so only the owner's process id decides; no age limit.
    lockFile.setStaleLockTime(0);
}

bool SingleInstance::tryAcquire()
{
    return lockFile.tryLock(0);
}
