/*
 * Prepares a temporary folder and serves it with a Python helper on 127.0.0.1. writeFolder puts
 * under root the simulated firmware of the offered version, together with an XML description that
 * names that file with its size, SHA-256 and the release notes. start then launches the script
 * with the root and a port-file path, and reads the listening port from that file into baseUrl.
 * The folder and the process belong to this object, and baseUrl is an empty QUrl until start
 * succeeds.
 */
#include "updateserverprocess.h"

#include "simulatedfirmware.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

const char firmwareFolder[] = "VORLANE/QOR_OSD/FirmwareUpdate";
const char descriptionName[] = "QOR_OSD_updateConfig.xml";
const char portFileName[] = "update.port";
// Debian's interpreter, as the demo uses it.
const char python[] = "/usr/bin/python3";

// QSaveFile writes to a temporary file and only commit() puts it in place, so no reader sees half
// a file; a short write or a failed commit gives false.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool UpdateServerProcess::fail(const QString &why)
{
    error = QStringLiteral("update server: %1").arg(why);
    return false;
}

bool UpdateServerProcess::writeFolder(quint8 offeredVersion, const QStringList &notes)
{
    const QDir folder(root.filePath(QLatin1String(firmwareFolder)));
    if (!QDir().mkpath(folder.path()))
        return fail(QStringLiteral("cannot make %1").arg(folder.path()));

    // Versions arrive in tenths and are written in hundredths: 13 becomes 130, giving
    // "qor_osd_130.osdf"; the product is an int, so even 255 gives 2550 without overflow.
    const QString firmwareName = QStringLiteral("qor_osd_%1.osdf").arg(offeredVersion * 10);
    const QByteArray firmware = SimulatedFirmware::file(offeredVersion);
    if (!writeWhole(folder.filePath(firmwareName), firmware))
        return fail(QStringLiteral("cannot write %1").arg(folder.filePath(firmwareName)));

    QByteArray description;
    QXmlStreamWriter xml(&description);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("config"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("qor-osd"));
    xml.writeAttribute(QStringLiteral("version"), QString::number(offeredVersion * 10));  // hundredths
    xml.writeStartElement(QStringLiteral("files"));
    xml.writeStartElement(QStringLiteral("file"));
    xml.writeAttribute(QStringLiteral("name"), firmwareName);
    xml.writeAttribute(QStringLiteral("size"), QString::number(firmware.size()));
    // The size and the hash are taken from the exact bytes written, so the description and the
    // file agree.
    xml.writeAttribute(QStringLiteral("sha256"),
                       QString::fromLatin1(QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex()));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("update"));
    // Each note becomes one item, in order; an empty list leaves an empty update element.
    for (const QString &note : notes) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("content"), note);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!writeWhole(folder.filePath(QLatin1String(descriptionName)), description))
        return fail(QStringLiteral("cannot write the description in %1").arg(folder.path()));
    return true;
}

bool UpdateServerProcess::start(quint8 offeredVersion, const QStringList &notes, int patienceMs)
{
    // A QTemporaryDir that could not be created leaves nothing to serve.
    if (!root.isValid())
        return fail(QStringLiteral("no temporary folder"));
    if (!writeFolder(offeredVersion, notes))
        return false;

    // The script writes the port file whole once it listens.
    const QString portFile = root.filePath(QLatin1String(portFileName));
    server = std::make_unique<HelperProcess>(
        QLatin1String(python), QStringList{QStringLiteral(QOR_DEMOSERVERS_DIR "/updateserver.py"), root.path(), portFile});
    // The port file is named before start, so the wait inside start has that file to look for.
    server->awaitFile(portFile);
    if (!server->start(patienceMs))
        return fail(server->errorString());
    // A port of 0 is taken to mean that the file could not be read as a port.
    if (server->port() == 0)
        return fail(QStringLiteral("unreadable port file %1").arg(portFile));
    base = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port()));
    return true;
}
