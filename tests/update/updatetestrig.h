#ifndef UPDATETESTRIG_H
#define UPDATETESTRIG_H

// What the update tests share: a local HTTP server (Python's http.server on a
// free port, serving a folder), one that misbehaves on purpose, and per test a
// working directory of its own beside the simulated module (application and
// bootloader on one pseudo-terminal) with the program's link to it.

#include "helperprocess.h"
#include "linkrig.h"
#include "testfirmware.h"
#include "updateserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace UpdateTestRig {

constexpr int Patience = 30000;  ///< ms; an upper bound for "it happened", never a speed check
constexpr int SilenceMs = 1500;  ///< how long the program waits for a silent server in these tests
// How long a whole check or firmware download may take in these tests: ample
// for a local server, short against one that drips.
constexpr int CheckDeadlineMs = 5000;
constexpr int DownloadDeadlineMs = 8000;

// Starts a Python server that names its port on a line starting `readyLine`;
// the port, or 0 (with the reason in the test's log) when it does not.
inline quint16 startPythonServer(std::unique_ptr<HelperProcess> &process, const QStringList &arguments,
                                 const QByteArray &readyLine)
{
    process = std::make_unique<HelperProcess>(QStringLiteral("/usr/bin/python3"), arguments);
    process->awaitLine(readyLine);
    if (!process->start(Patience)) {
        qWarning("%s", qPrintable(process->errorString()));
        return 0;
    }
    return process->port();
}

class LocalHttpServer
{
public:
    // Serves `root` on a port of its choosing; false when Python could not
    // start or never said it serves.
    bool start(const QString &root)
    {
        port = startPythonServer(process,
                                 {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                  QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("--directory"), root},
                                 "Serving HTTP");
        return port != 0;
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port); }

private:
    std::unique_ptr<HelperProcess> process;
    quint16 port = 0;
};

// Where the server keeps the description and the firmware files, as a URL path.
inline QString firmwareUrlPath(const QString &name)
{
    return QStringLiteral("/VORLANE/QOR_OSD/FirmwareUpdate/") + name;
}

// hostilehttp.py: answers as planned per path (a lying or missing
// Content-Length, a body that never ends, one byte every few ms). Binds
// 127.0.0.1 only; ends when this object goes, or by itself after a while.
class HostileHttpServer
{
public:
    struct Answer
    {
        QByteArray body;
        QString length = QStringLiteral("honest");  ///< "honest", "none" or a number
        int dripMs = 0;                              ///< one byte every dripMs
        bool endless = false;                        ///< bytes keep coming after the body
    };

    bool start()
    {
        if (!root.isValid())
            return false;
        port = startPythonServer(process,
                                 {QStringLiteral(HOSTILE_HTTP_SCRIPT), root.path(), QStringLiteral("--lifetime"),
                                  QStringLiteral("180")},
                                 "PORT ");
        return port != 0;
    }
    // Answers for names in the firmware folder; every other path gets 404.
    bool plan(const QMap<QString, Answer> &answers)
    {
        QJsonObject plan;
        int n = 0;
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            const QString bodyName = QStringLiteral("body-%1").arg(n++);
            QFile body(root.filePath(bodyName));
            if (!body.open(QIODevice::WriteOnly) || body.write(it->body) != it->body.size())
                return false;
            plan.insert(firmwareUrlPath(it.key()),
                        QJsonObject{{QStringLiteral("body"), bodyName},
                                    {QStringLiteral("length"), it->length},
                                    {QStringLiteral("dripMs"), it->dripMs},
                                    {QStringLiteral("endless"), it->endless}});
        }
        QFile file(root.filePath(QStringLiteral("plan.json")));
        const QByteArray json = QJsonDocument(plan).toJson();
        return file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port); }

private:
    QTemporaryDir root;
    std::unique_ptr<HelperProcess> process;  ///< leaves on its own when its input closes, which comes first
    quint16 port = 0;
};

// Accepts connections and never answers: only a time-out ends a request to it.
class SilentServer : public QTcpServer
{
public:
    bool listenLocally() { return listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
};

// Where the server keeps the description and the firmware files.
inline QString firmwareFolder(const QString &root)
{
    const QString folder = root + QStringLiteral("/VORLANE/QOR_OSD/FirmwareUpdate");
    QDir().mkpath(folder);
    return folder;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `sha256`: the firmware entry's digest attribute, as written; none when empty.
inline QByteArray configXml(const QString &version, const QString &fileName, const QStringList &notes = {},
                            qint64 size = 4100, const QString &sha256 = QString())
{
    const QString digest = sha256.isEmpty() ? QString() : QStringLiteral(" sha256=\"%1\"").arg(sha256);
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<config name=\"qor-osd\" version=\"%1\">\n"
                                 "  <files><file name=\"%2\" size=\"%3\" path=\"/\"%4/></files>\n  <update>\n")
                      .arg(version, fileName)
                      .arg(size)
                      .arg(digest);
    for (const QString &note : notes)
        xml += QStringLiteral("    <item content=\"%1\"/>\n").arg(note);
    xml += QStringLiteral("  </update>\n</config>\n");
    return xml.toUtf8();
}

// One local HTTP server for the whole test program; per test a fresh working
// directory (the program's "./"), a port folder and the simulated module.
class UpdateWorld
{
public:
    std::unique_ptr<LinkRig> rig;

    bool startServer()
    {
        if (!work.isValid())
            return false;
        originalDir = QDir::currentPath();
        // A temporary folder of this program's own, so what it leaves there can be counted.
        const QString temp = work.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        qputenv("TMPDIR", QFile::encodeName(temp));
        httpRoot = work.filePath(QStringLiteral("http"));
        QDir().mkpath(httpRoot);
        if (!server.start(httpRoot))
            return false;
        useServer();
        // Short enough that a silent server costs the tests little.
        UpdateServer::setTimeouts(SilenceMs, SilenceMs);
        UpdateServer::setDeadlines(CheckDeadlineMs, DownloadDeadlineMs);
        return true;
    }
    void useServer() { qputenv("QOR_UPDATE_URL", server.baseUrl().toUtf8()); }

    // bootFaults: the bootloader's faults in the simulator's text form ("load=vanish").
    // oneAtATime: the module runs its application or its bootloader, as a real
    // one (by default both answer at once). False with errorString() on failure.
    bool startTest(int simPort, int vanishAfterReplies = -1, const QStringList &bootFaults = {},
                   bool oneAtATime = false)
    {
        runDir = std::make_unique<QTemporaryDir>(work.filePath(QStringLiteral("run-XXXXXX")));
        if (!runDir->isValid() || !QDir::setCurrent(runDir->path()))
            return fail(QStringLiteral("no working directory for the test"));
        QFile::remove(served(QStringLiteral("QOR_OSD_updateConfig.xml")));
        useServer();
        rig = std::make_unique<LinkRig>(SimulatedModule::Application | SimulatedModule::Bootloader);
        if (oneAtATime)
            rig->simulated().runOneAtATime();
        for (const QString &fault : bootFaults) {
            if (!rig->simulated().bootloader().addFaultFromText(fault))
                return fail(QStringLiteral("the bootloader takes no fault \"%1\"").arg(fault));
        }
        OsdSimulator::Options delivery;
        delivery.vanishAfterReplies = vanishAfterReplies;
        if (!rig->startModule(simPort, delivery))
            return fail(rig->errorString());
        rig->startLink();
        return true;
    }
    // After the widget under test is gone.
    void endTest()
    {
        rig.reset();
        QDir::setCurrent(originalDir);
        runDir.reset();
    }

    // A file the server hands out from its firmware folder.
    QString served(const QString &name) const { return firmwareFolder(httpRoot) + QLatin1Char('/') + name; }
    bool serveConfig(const QByteArray &xml) const
    {
        return TestFirmware::write(served(QStringLiteral("QOR_OSD_updateConfig.xml")), xml);
    }
    QString local(const QString &name) const { return runDir->filePath(name); }
    QString serverUrl() const { return server.baseUrl(); }
    QString errorString() const { return error; }

private:
    bool fail(const QString &why)
    {
        error = why;
        return false;
    }

    QTemporaryDir work;
    QString httpRoot;
    QString originalDir;
    LocalHttpServer server;
    std::unique_ptr<QTemporaryDir> runDir;
    QString error;
};

} // namespace UpdateTestRig

#endif
