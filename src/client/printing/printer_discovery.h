#pragma once

// What the device can tell about printers it can reach without a scan: its own network address
// (for the subnet to scan), the print spooler's printers and the Bluetooth devices around.

#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

namespace pos {

// The IPv4 address of the interface "tun0", else "wlan0", else the first other interface that
// is up and not the loopback; "" when there is none.
QString localIpAddress();

// The spooler's printers by name: CUPS destinations where CUPS was built in; empty elsewhere.
QStringList spoolerPrinterNames();

struct FoundBluetoothDevice {
    QString name;
    QString address;
};

// A Bluetooth adapter is present.
bool bluetoothAdapterPresent();
// Searches for `ms` and returns the paired devices seen. Fails with pos::Error when the search
// cannot run (no adapter, adapter off).
QCoro::Task<std::vector<FoundBluetoothDevice>> pairedBluetoothDevices(int ms = 8000);

}  // namespace pos
