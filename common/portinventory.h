#ifndef PORTINVENTORY_H
#define PORTINVENTORY_H

#include <QByteArray>

// The serial ports present now, as CSV for a supporter: one row per port with
// its COM name, the device it opens, the USB maker, product, serial number and
// vendor and product ids where the system knows them, and whether this user
// may open the device. Lists the devices without opening any.
namespace PortInventory {

QByteArray csv();

} // namespace PortInventory

#endif
