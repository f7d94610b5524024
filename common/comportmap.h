#ifndef COMPORTMAP_H
#define COMPORTMAP_H

#include <QList>
#include <QString>
#include <QStringList>

// The product names serial ports COM1, COM2... on every platform. This maps
// those names to the device a QSerialPort opens, and back.
//
// Windows: the system's own names; COM10 and above open through the device
// namespace ("\\.\COM10").
// Linux: if QOR_COM_DIR names a folder, its entries COM<n> (symlinks to devices;
// n from 1 to 2147483647 without leading zeros, so that each name maps back to itself)
// are the ports and each entry's path is the device. Otherwise every device the
// system lists gets a fixed number by its kernel name (see automaticPortNumber()).
namespace ComPortMap {

// A port as the system describes it, so that a user can tell which is which.
struct PortDetails
{
    QString name;          ///< "COM<n>"
    QString device;        ///< what it opens: "/dev/ttyUSB0", or a pseudo-terminal such as "/dev/pts/5"
    QString manufacturer;  ///< the USB maker, when the system knows it
    QString product;       ///< the USB product
    QString serialNumber;  ///< the USB serial number

    bool operator==(const PortDetails &other) const
    {
        return name == other.name && device == other.device && manufacturer == other.manufacturer
               && product == other.product && serialNumber == other.serialNumber;
    }
    bool operator!=(const PortDetails &other) const { return !(*this == other); }
};

// The decimal number after "COM"; 0 for a name with no number or one that is
// not all digits (as the link reads it).
int portNumber(const QString &portName);

// The Windows rule: a number above 9 gets the device-namespace prefix "\\.\",
// anything else is opened under its plain name.
QString windowsDeviceName(const QString &portName);

// Linux automatic rule, by kernel device name (without "/dev/"):
//   ttyS<k>   -> COM<k+1>    (k 0..99:  COM1..COM100)
//   ttyUSB<k> -> COM<k+101>  (k 0..99:  COM101..COM200)
//   ttyACM<k> -> COM<k+201>  (k 0..99:  COM201..COM300)
//   ttyAMA<k> -> COM<k+301>  (k 0..99:  COM301..COM400)
// 0 for any other name; those are numbered from FirstOtherPort on, in name order.
int automaticPortNumber(const QString &ttyName);
// The kernel device name for a number of the four families above; empty otherwise.
QString automaticTtyName(int portNumber);
constexpr int FirstOtherPort = 1001;

// The folder named by QOR_COM_DIR, or empty when the variable is unset.
QString portFolder();

// What a QSerialPort should open for "COM<n>" (a name or a path). Empty when
// the name is not a known port on this system.
QString deviceForPortName(const QString &portName);
QString deviceForPortNumber(int portNumber);

// The "COM<n>" names of the ports present now, in ascending number order.
QStringList availablePortNames();
// The same ports with what the system knows of each, in the same order. Lists
// the devices without opening any: cheap enough to repeat every second.
QList<PortDetails> availablePorts();

} // namespace ComPortMap

#endif
