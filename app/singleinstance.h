#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QLockFile>
#include <QString>

// Refuses a second running copy of the program. The lock lives in the temporary
// directory; a lock left behind by a killed process is taken over at once.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &key);

    // True when this process is the only instance (it then holds the lock until destroyed).
    bool tryAcquire();

    // The lock file for a key. One per user: another user's copy neither
    // blocks this one nor leaves a lock this user may not remove.
    static QString lockFilePath(const QString &key);

private:
    QLockFile lockFile;
};

#endif
