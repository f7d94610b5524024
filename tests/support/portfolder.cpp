/*
 * Saves QOR_COM_DIR and whether it was set, then points it at a fresh temporary folder. The
 * destructor restores or unsets it. publish() places a symbolic link in the folder.
 */
#include "portfolder.h"

#include <QFile>

namespace {
const char *const Variable = "QOR_COM_DIR";
}

PortFolder::PortFolder()
    : previousValue(qgetenv(Variable))
    , hadPreviousValue(qEnvironmentVariableIsSet(Variable))
{
    if (folder.isValid())
        qputenv(Variable, QFile::encodeName(folder.path()));
}

PortFolder::~PortFolder()
{
    if (hadPreviousValue)
        qputenv(Variable, previousValue);
    else
        qunsetenv(Variable);
}

bool PortFolder::publish(const QString &portName, const QString &target)
{
    return QFile::link(target, folder.filePath(portName));
}
