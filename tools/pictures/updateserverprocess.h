#ifndef UPDATESERVERPROCESS_H
#define UPDATESERVERPROCESS_H

#include "helperprocess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// The demo's update server (tools/demoservers/updateserver.py) on 127.0.0.1,
// serving a folder of its own: a description that offers firmware of one
// version, with release notes, and the simulated module's firmware file of that
// version beside it. Ended when this object goes.
class UpdateServerProcess
{
public:
    UpdateServerProcess() = default;

    UpdateServerProcess(const UpdateServerProcess &) = delete;
    UpdateServerProcess &operator=(const UpdateServerProcess &) = delete;

    // Writes the folder, starts the server and waits (at most patienceMs)
    // until it listens. False with errorString() otherwise.
    bool start(quint8 offeredVersion, const QStringList &notes, int patienceMs = 10000);

    QUrl baseUrl() const { return base; }  ///< what QOR_UPDATE_URL names
    QString errorString() const { return error; }

private:
    bool writeFolder(quint8 offeredVersion, const QStringList &notes);
    bool fail(const QString &why);

    QTemporaryDir root;
    std::unique_ptr<HelperProcess> server;
    QUrl base;
    QString error;
};

#endif
