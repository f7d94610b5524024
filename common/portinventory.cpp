/*
 * Builds the CSV that PortInventory::csv() returns. For each port that ComPortMap lists, the USB
 * vendor and product ids come from the QSerialPortInfo entry whose system location equals the
 * port's device path, or that path with its links resolved. The access column comes from the
 * device's permissions, without opening the device. A port with no matching entry gets empty id
 * fields.
 */
#include "portinventory.h"

#include "comportmap.h"
#include "csvtext.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Four lowercase hex digits, zero-padded: a vendor id of 0x403 gives "0403". Empty when the system
// does not report the id.
QString usbId(bool known, quint16 id)
{
    return known ? QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')) : QString();
}

// Whether this user may open the device, and the group that may, as a port
// check would tell it: most "cannot open" reports are a missing group.
QString access(const QString &device)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    // access() asks the kernel with the process's real user and group ids, so it answers for the
    // user who started the program.
    QString text = ::access(path.constData(), R_OK | W_OK) == 0 ? QStringLiteral("read/write")
                                                               : QStringLiteral("no access");
    const QString group = QFileInfo(device).group();
    if (!group.isEmpty())
        text += QStringLiteral(" (group %1)").arg(group);
    return text;
#else
    Q_UNUSED(device);
    return QString();
#endif
}

} // namespace

namespace PortInventory {

QByteArray csv()
{
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    QByteArray out = "port,device,manufacturer,product,serial number,vendor id,product id,access\n";
    for (const ComPortMap::PortDetails &port : ComPortMap::availablePorts()) {
        QString vendor;
        QString product;
        const QString resolved = QFileInfo(port.device).canonicalFilePath();
        for (const QSerialPortInfo &info : infos) {
            if (info.systemLocation() == port.device || info.systemLocation() == resolved) {
                vendor = usbId(info.hasVendorIdentifier(), info.vendorIdentifier());
                product = usbId(info.hasProductIdentifier(), info.productIdentifier());
                break;
            }
        }
        const QString fields[] = {port.name,         port.device, port.manufacturer, port.product,
                                  port.serialNumber, vendor,      product,           access(port.device)};
        for (const QString &field : fields) {
            out += CsvText::field(field);
            out += ',';
        }
        // Every row has eight fields, so it always ends in a comma, and that comma becomes the
        // row's newline.
        out.back() = '\n';
    }
    return out;
}

} // namespace PortInventory
