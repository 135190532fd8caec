/*
 * Answers what the device can find out by itself: a local IPv4 address, the spooler's printer
 * names and the paired Bluetooth devices a search turns up. The lookups share no state here. The
 * address and spooler lookups report finding nothing as an empty result, while the Bluetooth
 * search throws Error when it cannot run and, being a coroutine, leaves the event loop free while
 * it waits.
 */
#include "client/printing/printer_discovery.h"

#include <memory>

#include <qcoro/qcorotimer.h>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QNetworkInterface>
#include <QTimer>

#include "client/printing/print_log.h"
#include "core/error.h"

#ifdef QPOS_HAVE_CUPS
#include "client/printing/cups_library.h"
#endif

namespace pos {

namespace {

QString ipv4Of(const QNetworkInterface& i) {
    for (const auto& e : i.addressEntries())
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
            return e.ip().toString();
    return {};
}

}  // namespace

QString localIpAddress() {
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const char* preferred : {"tun0", "wlan0"})
        for (const auto& i : all)
            if (i.name() == QLatin1String(preferred))
                if (const QString ip = ipv4Of(i); !ip.isEmpty()) return ip;
    for (const auto& i : all) {
        if (!i.flags().testFlag(QNetworkInterface::IsUp) || i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        if (const QString ip = ipv4Of(i); !ip.isEmpty()) return ip;
    }
    return {};
}

QStringList spoolerPrinterNames() {
    QStringList out;
#ifdef QPOS_HAVE_CUPS
    const CupsLibrary* cups = CupsLibrary::get();
    if (!cups) return out;
    cups_dest_t* dests = nullptr;
    const int n = cups->getDests2(CUPS_HTTP_DEFAULT, &dests);
    // A CUPS instance is another set of options for the same queue, so skipping those lists each
    // queue once.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) out << QString::fromUtf8(dests[i].name);
    cups->freeDests(n, dests);
#endif
    return out;
}

bool bluetoothAdapterPresent() {
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

QCoro::Task<std::vector<FoundBluetoothDevice>> pairedBluetoothDevices(int ms) {
    if (!bluetoothAdapterPresent()) throw Error("no Bluetooth adapter");
    QBluetoothLocalDevice local;
    if (local.hostMode() == QBluetoothLocalDevice::HostPoweredOff) throw Error("bluetooth off");
    QBluetoothDeviceDiscoveryAgent agent;
    agent.setLowEnergyDiscoveryTimeout(ms);
    agent.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    // A search that fails to start is not active, so the wait is skipped and the error check
    // further down reports it.
    if (agent.isActive()) {
        // Finished, failed or the time is up, whichever comes first.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(ms);
        while (agent.isActive() && timer.isActive()) co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        agent.stop();
    }
    if (agent.error() != QBluetoothDeviceDiscoveryAgent::NoError)
        throw Error(agent.errorString().toStdString());
    std::vector<FoundBluetoothDevice> out;
    // The search also returns strangers in range, so the local adapter is asked about each
    // address.
    for (const QBluetoothDeviceInfo& d : agent.discoveredDevices())
        if (local.pairingStatus(d.address()) != QBluetoothLocalDevice::Unpaired)
            out.push_back({d.name(), d.address().toString()});
    co_return out;
}

}  // namespace pos
