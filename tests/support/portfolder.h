#ifndef PORTFOLDER_H
#define PORTFOLDER_H

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary port folder: while this object lives, QOR_COM_DIR names it, so
// the program finds its ports (COM<n> symlinks) there and nowhere else. The
// variable's earlier value comes back when the object goes.
class PortFolder
{
public:
    PortFolder();
    ~PortFolder();

    PortFolder(const PortFolder &) = delete;
    PortFolder &operator=(const PortFolder &) = delete;

    bool isValid() const { return folder.isValid(); }
    QString path() const { return folder.path(); }
    QString filePath(const QString &name) const { return folder.filePath(name); }

    // Puts a port named `portName` (e.g. "COM3") in the folder, leading to `target`.
    bool publish(const QString &portName, const QString &target);

private:
    QTemporaryDir folder;
    QByteArray previousValue;
    bool hadPreviousValue = false;
};

#endif
