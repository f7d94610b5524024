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

private:
    QLockFile lockFile;
};

#endif
