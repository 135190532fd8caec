/*
 * Drives the printer settings screen: a view number selects a printer type, a scan looks for
 * printers of that type, and the selected one is edited or tested. The rows, the current map and
 * the selection index all refer to shown_, while the service's saved list is read afresh and
 * written back whole for a change, matched by PrinterAddress and not by index. Action buttons go
 * through lock() and hand run() a coroutine that owns its copy of the printer. A Life token taken
 * before an await tells whether the controller still exists afterwards.
 */
#include "app/printers/printer_setting_controller.h"

#include <cmath>

#include <qcoro/qcorotimer.h>
#include <QLoggingCategory>
#include <QTimer>

#include "core/escpos.h"

namespace pos {

namespace {
Q_LOGGING_CATEGORY(lcPrinterSetting, "qpos.printers")

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A printer a search found, not saved yet: no roles, not connected, 80 mm.
PosPrinter foundPrinter(const QString& name, const QString& ip, int port, int type) {
    PosPrinter p;
    p.name = name.toStdString();
    p.ip = ip.toStdString();
    p.port = port;
    // Status 1 is what current() reports as found, so canTest holds for a scanned printer before
    // it is saved.
    p.status = 1;
    p.type = type;
    return p;
}
}  // namespace

PrinterSettingController::PrinterSettingController(QObject* parent) : ScreenController(parent) {}

PrinterSettingController::~PrinterSettingController() = default;

QString PrinterSettingController::word(const char* key) const {
    // Without a shell the key itself is the text, so callers get something to show either way.
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

void PrinterSettingController::message(const QColor& color, const QString& key, int ms,
                                       const QString& suffix) {
    // The suffix is added after the translation, so " !" never becomes part of the key that is
    // looked up.
    if (shell_) shell_->showScaffoldMessage(color, word(key.toLatin1().constData()) + suffix, ms);
}

std::vector<PosPrinter> PrinterSettingController::saved() const {
    // Without a service this is an empty list, and save() does nothing, so the edits below still
    // work on the shown copies.
    return service_ ? service_->savedPrinters() : std::vector<PosPrinter>{};
}

void PrinterSettingController::save(const std::vector<PosPrinter>& list) {
    if (service_) service_->savePrinters(list);
}

// The pointer leads into shown_, so a push_back or reloadShown() can leave it dangling. Use it at
// once and don't keep it across an await. It is null when nothing is selected.
PosPrinter* PrinterSettingController::sel() {
    if (selected_ < 0 || selected_ >= int(shown_.size())) return nullptr;
    return &shown_[std::size_t(selected_)];
}

template <class F>
void PrinterSettingController::editBoth(F edit) {
    // `edit` can run twice, on the shown copy and on the saved record, so it has to assign values
    // and not toggle them. It must also leave the address alone, because the saved record is
    // looked up by the copy's address after the first call.
    PosPrinter* p = sel();
    if (!p) return;
    edit(*p);
    std::vector<PosPrinter> list = saved();
    const int i = PosPrinters::indexOf(list, p->address());
    // A found printer that is not saved yet keeps the edit in its shown copy only. The value
    // reaches the saved list when a role or the main switch later appends that copy.
    if (i >= 0) {
        edit(list[std::size_t(i)]);
        save(list);
    }
    emit changed();
}

// Returns false while an earlier press still holds the lock. Callers test it last in their
// conditions, so a press refused for another reason doesn't block the buttons.
bool PrinterSettingController::lock() {
    if (busy_) return false;
    busy_ = true;
    emit changed();
    // With `this` as the context, the timer does not fire into a destroyed controller.
    QTimer::singleShot(busyMs_, this, [this] {
        busy_ = false;
        emit changed();
    });
    return true;
}

// Texts ---------------------------------------------------------------------------------

QString PrinterSettingController::title() const {
    switch (view_) {
        case 1:
            return word("network_printer");
        case 2:
            return QStringLiteral("Bluetooth Printer");
        case 3:
            return QStringLiteral("USB Printer");
        default:
            return word("printersetting");
    }
}

bool PrinterSettingController::bluetoothSupported() const {
    return service_ && service_->bluetoothAvailable();
}

QString PrinterSettingController::scanTitle() const {
    return word(view_ == 2 ? "bluetooth_printer" : view_ == 3 ? "usb_printer" : "network_printer");
}

QString PrinterSettingController::countText() const {
    // The scanning text gives way to the count as soon as the first printer is listed, even though
    // the scan is still running.
    if (scanning_ && shown_.empty()) return word("scanning");
    if (listShown_ && !shown_.empty()) return QString::number(shown_.size()) + u' ' + word("devicesfound");
    return word("devices");
}

void PrinterSettingController::setPortText(const QString& text) {
    // The text is kept as typed, while scanPort_ changes only when it parses as a number. Typing
    // "91x" after "9100" shows "91x" and still scans port 9100.
    portText_ = text;
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (ok) scanPort_ = port;
    emit changed();
}

QVariantList PrinterSettingController::rows() const {
    QVariantList out;
    if (!listShown_) return out;
    // Numbers are counted from 1 for display, but select() takes the index from 0: the row "1. "
    // is index 0.
    int n = 0;
    for (const auto& p : shown_) {
        QString detail;
        if (p.type == kPrinterNetwork) detail = q(p.ip) + QStringLiteral(" : ") + QString::number(p.port);
        if (p.type == kPrinterBluetooth) detail = q(p.ip);
        out.push_back(QVariantMap{{QStringLiteral("number"), QString::number(++n) + QStringLiteral(". ")},
                                  {QStringLiteral("name"), q(p.name)},
                                  {QStringLiteral("detail"), detail},
                                  {QStringLiteral("notFound"), p.status == 0}});
    }
    return out;
}

QString PrinterSettingController::emptyHint() const {
    if (view_ == 2)
        return QStringLiteral(
            "Please scan to find your Bluetooth printer via bluetooth or check your bluetooth device state "
            "is on");
    if (view_ == 3)
        return QStringLiteral("Please add USB name in add devices button and check your device is open");
    return word("please_scan_to_fine_network_printer");
}

QVariantMap PrinterSettingController::current() const {
    // The same bounds check as sel(), which is not const and so can't be called here. An empty map
    // means no selection.
    if (selected_ < 0 || selected_ >= int(shown_.size())) return {};
    const PosPrinter& p = shown_[std::size_t(selected_)];
    QString via;
    if (p.type == kPrinterNetwork)
        via = QStringLiteral("WiFi ") + q(p.ip) + u':' + QString::number(p.port);
    else if (p.type == kPrinterBluetooth)
        via = QStringLiteral("Bluetooth");
    else
        via = QStringLiteral("USB  ") + q(p.ip);
    // A saved font number that has no label is shown as the bare number.
    const auto font = posFontName().find(p.posFont);
    return {
        {QStringLiteral("name"), q(p.name)},
        {QStringLiteral("connect"), p.connect},
        {QStringLiteral("ticket"), p.printTicket},
        {QStringLiteral("receipt"), p.printReceipt},
        {QStringLiteral("drawer"), p.openDrawer},
        {QStringLiteral("paper"),
         p.paper() == PaperSize::mm58 ? QStringLiteral("58mm") : QStringLiteral("80mm")},
        {QStringLiteral("font"), font == posFontName().end() ? QString::number(p.posFont) : q(font->second)},
        {QStringLiteral("codeTable"), p.codeTable},
        {QStringLiteral("charLen"), p.charLen},
        {QStringLiteral("found"), p.status == 1},
        {QStringLiteral("connection"), QStringLiteral("Connecting via ") + via},
        {QStringLiteral("canTest"), p.status == 1 || p.type == kPrinterUsb},
        {QStringLiteral("vantor"), p.type == kPrinterUsb && p.isVantorUsb()},
        {QStringLiteral("textAsPicture"), p.textAsPicture},
        {QStringLiteral("drawerPin"), p.drawerPin},
        {QStringLiteral("drawerOnTime"), p.drawerOnTime},
        {QStringLiteral("drawerOffTime"), p.drawerOffTime}};
}

QStringList PrinterSettingController::fontLabels() const {
    QStringList out;
    // Walks the same map in the same order as fontKeys(), so entry i of one list belongs to entry
    // i of the other.
    for (const auto& [n, label] : posFontName()) out << q(label);
    return out;
}

QStringList PrinterSettingController::fontKeys() const {
    QStringList out;
    for (const auto& [n, label] : posFontName()) out << QString::number(n);
    return out;
}

// Views ---------------------------------------------------------------------------------

void PrinterSettingController::reloadShown() {
    // Replaces the list with the saved printers of the view's type, which drops printers a scan
    // found but nobody saved. It reads view_ through type(), so view_ must be set first.
    shown_ = PosPrinters::factory(saved(), type());
}

void PrinterSettingController::chooseType(int view) {
    // Switching is refused during a scan because the results go into shown_, which belongs to the
    // view that started it.
    if (view < 1 || view > 3 || scanning_) return;
    view_ = view;
    reloadShown();
    listShown_ = !shown_.empty();
    // The old index pointed into the previous list and means nothing in the new one.
    selected_ = -1;
    emit changed();
}

void PrinterSettingController::back() {
    if (view_ == 0) {
        const std::vector<PosPrinter> list = saved();
        if (!list.empty()) save(list);
        if (shell_) shell_->pop();
        return;
    }
    view_ = 0;
    listShown_ = true;
    selected_ = -1;
    scanning_ = false;
    emit changed();
}

void PrinterSettingController::select(int index) {
    if (index < 0 || index >= int(shown_.size())) return;
    selected_ = index;
    // The result is ignored on purpose of selection: it takes effect even while busy, and the lock
    // then keeps a double tap from also pressing an action button.
    lock();
    emit changed();
}

void PrinterSettingController::clearSelection() {
    selected_ = -1;
    emit changed();
}

// Scan ----------------------------------------------------------------------------------

void PrinterSettingController::scan() {
    if (scanning_ || !lock()) return;
    run(runScan(), "scan");
}

void PrinterSettingController::markFound(const PrinterAddress& at) {
    // Updates both the shown copy and the saved record, as either may exist without the other. The
    // saved list is written only when editKey() returns true.
    const int i = PosPrinters::indexOf(shown_, at);
    if (i >= 0) shown_[std::size_t(i)].status = 1;
    std::vector<PosPrinter> list = saved();
    if (PosPrinters::editKey(list, at, "status", 1)) save(list);
}

void PrinterSettingController::credit(const PosPrinter& found) {
    const PrinterAddress at = found.address();
    // A second hit on an address that is already listed adds nothing, so one printer answering
    // twice stays one row.
    if (PosPrinters::contains(saved(), at))
        markFound(at);
    else if (!PosPrinters::contains(shown_, at))
        shown_.push_back(found);
}

void PrinterSettingController::endScan() {
    // Works on the shown copies only; nothing is written to the saved list here.
    PosPrinters::notFound(shown_);
    scanning_ = false;
    if (shown_.empty()) {
        listShown_ = false;
        selected_ = -1;
    }
    emit changed();
}

QCoro::Task<void> PrinterSettingController::runScan() {
    // Checked here as well as in scan(), because runSend() calls this directly, without the lock
    // and after a delay in which the user may have left the view or started a scan.
    if (scanning_ || view_ == 0 || !service_) co_return;
    scanning_ = true;
    tried_ = 0;
    std::vector<PosPrinter> list = saved();
    // The reset covers the whole saved list and is saved before reloadShown(), so the fresh copies
    // start with it too and a result from an earlier scan doesn't linger.
    PosPrinters::allStatus(list, -1);
    save(list);
    listShown_ = true;
    reloadShown();
    // The reload can shorten the list by the unsaved printers, so an index past its end is
    // cleared.
    if (selected_ >= int(shown_.size())) selected_ = -1;
    emit changed();
    const Life life = this->life();
    try {
        if (view_ == 1) co_await scanNetwork();
        if (view_ == 2) co_await scanBluetooth();
        if (view_ == 3) co_await scanUsb();
    } catch (const std::exception& e) {
        // A failed scan is only logged, so control still reaches endScan() and scanning_ doesn't
        // stay true and block later scans.
        qCWarning(lcPrinterSetting) << "scan failed:" << e.what();
    }
    if (life) endScan();
}

QCoro::Task<void> PrinterSettingController::scanNetwork() {
    // An address typed by the user wins; the device's own address is asked for only when the field
    // is blank, and is then put into the field.
    QString address = scanAddress_.trimmed();
    if (address.isEmpty()) {
        address = service_->localIpAddress();
        qCInfo(lcPrinterSetting) << "local ip:\t" << address;
        if (address.isEmpty()) {
            message(AppShell::red(), QStringLiteral("please_check_your_wifi_connection"), 3000);
            co_return;
        }
        scanAddress_ = address;
        emit changed();
    }
    const int dot = address.lastIndexOf(u'.');
    if (dot <= 0) {
        message(AppShell::red(), QStringLiteral("please_check_your_wifi_connection"), 3000);
        co_return;
    }
    const QString subnet = address.left(dot);
    // A copy, because the user can edit the port during the scan and the printers found must carry
    // the port that was really tried.
    const int port = scanPort_;
    qCInfo(lcPrinterSetting) << "subnet: " << subnet << ", port: " << port;
    const Life life = this->life();
    // Named first: GCC 12 destroys temporaries in a co_await call's arguments twice.
    std::function<void(QString, QString)> found = [this, life, port](QString ip, QString name) {
        // The service may call back after the controller is gone, so the token is tested before
        // any member is touched.
        if (!life) return;
        // Only `port` was tried: another printer on the same address is not credited.
        credit(foundPrinter(name, ip, port, kPrinterNetwork));
        emit changed();
    };
    std::function<void(int)> tried = [this, life](int count) {
        if (!life) return;
        tried_ = count;
        emit changed();
    };
    co_await service_->scanNetwork(subnet, port, std::move(found), std::move(tried));
}

QCoro::Task<void> PrinterSettingController::scanUsb() {
    const Life life = this->life();
    // Has its own catch so that a failed connectUsb() still lets the spooler printers below be
    // listed.
    try {
        const QString id = co_await service_->connectUsb();
        if (!life) co_return;
        if (!id.isEmpty()) {
            const std::vector<PosPrinter> list = saved();
            // This printer is matched by name and not by the id just returned, so a saved record
            // is marked found at the address it was saved with.
            const int i = PosPrinters::getIndexByName(list);
            if (i >= 0) {
                markFound(list[std::size_t(i)].address());
            } else if (!PosPrinters::containsName(shown_)) {
                shown_.push_back(
                    foundPrinter(QString::fromLatin1(kVantorUsbPrinter), id, scanPort_, kPrinterUsb));
            }
        }
    } catch (const std::exception& e) {
        qCInfo(lcPrinterSetting) << "connectUsb:" << e.what();
    }
    // Spooler printers are known by name, which is also their address in the saved list.
    for (const QString& name : service_->spoolerPrinters())
        credit(foundPrinter(name, name, scanPort_, kPrinterUsb));
    emit changed();
}

QCoro::Task<void> PrinterSettingController::scanBluetooth() {
    if (!service_->bluetoothAvailable()) co_return;
    const Life life = this->life();
    // Stays empty when the query fails, and the loop below then credits nothing.
    std::vector<BluetoothDevice> devices;
    try {
        devices = co_await service_->bluetoothDevices();
    } catch (const std::exception& e) {
        qCWarning(lcPrinterSetting) << "Excaption by bluetooth.getBondedDevices()" << e.what();
    }
    if (!life) co_return;
    for (const auto& d : devices) {
        PosPrinter p = foundPrinter(d.name, d.address, 0, kPrinterBluetooth);
        // Bluetooth printers start as 58 mm paper, with the line length that belongs to it, in
        // place of the 80 mm default for found printers.
        p.paperSize = 1;
        p.charLen = charLen().at(paperWidthDots(PaperSize::mm58));
        credit(p);
    }
    emit changed();
}

// Settings ------------------------------------------------------------------------------

void PrinterSettingController::setMainSwitch(bool on) {
    PosPrinter* p = sel();
    if (!p) return;
    // The copy is changed before the list is touched, so a printer appended below is saved with
    // the switch already on. Switching off one that isn't saved adds no record.
    p->connect = on;
    p->allBool(on);
    std::vector<PosPrinter> list = saved();
    const int i = PosPrinters::indexOf(list, p->address());
    if (i >= 0) {
        list[std::size_t(i)].connect = on;
        list[std::size_t(i)].allBool(on);
    } else if (on) {
        list.push_back(*p);
    }
    save(list);
    emit changed();
}

void PrinterSettingController::setRole(const QString& role, bool on) {
    PosPrinter* p = sel();
    if (!p) return;
    const auto flag = [&role](PosPrinter& r) -> bool& {
        if (role == QLatin1String("ticket")) return r.printTicket;
        if (role == QLatin1String("receipt")) return r.printReceipt;
        return r.openDrawer;
    };
    // The names are checked before flag() is used, since flag() takes any unknown role for the
    // drawer.
    if (role != QLatin1String("ticket") && role != QLatin1String("receipt") &&
        role != QLatin1String("cash_drawer"))
        return;
    flag(*p) = on;
    std::vector<PosPrinter> list = saved();
    const int i = PosPrinters::indexOf(list, p->address());
    if (on) {
        if (i < 0)
            list.push_back(*p);
        else
            flag(list[std::size_t(i)]) = true;
    } else if (i >= 0) {
        flag(list[std::size_t(i)]) = false;
        // The test looks at the whole saved list, not just this record. After a removal the shown
        // copy stays, so the printer can be given a role again and is then appended anew.
        if (PosPrinters::isAllBool(list)) list.erase(list.begin() + i);
    }
    save(list);
    emit changed();
}

void PrinterSettingController::choosePaper(const QString& key) {
    const bool narrow = key == QLatin1String("2");
    const PaperSize paper = narrow ? PaperSize::mm58 : PaperSize::mm80;
    editBoth([&](PosPrinter& p) {
        p.paperSize = narrow ? 1 : 2;
        // Replaces the line length as well, so a value entered through setCharLen() is lost when
        // paper is chosen.
        p.charLen = charLen().at(paperWidthDots(paper));
    });
}

void PrinterSettingController::chooseFont(const QString& key) {
    bool ok = false;
    const int n = key.toInt(&ok);
    // Rejects text that isn't a number and numbers without a label, leaving the font as it was.
    if (!ok || !posFontName().count(n)) return;
    editBoth([n](PosPrinter& p) { p.posFont = n; });
}

void PrinterSettingController::setCodeTable(double value) {
    // Converting NaN or infinity to int is undefined, so they are dropped first. Fractions are cut
    // towards zero: 12.9 becomes 12.
    if (!std::isfinite(value)) return;
    const int n = int(std::trunc(value));
    editBoth([n](PosPrinter& p) { p.codeTable = n; });
}

void PrinterSettingController::setCharLen(double value) {
    if (!std::isfinite(value)) return;
    const int n = int(std::trunc(value));
    editBoth([n](PosPrinter& p) { p.charLen = n; });
}

void PrinterSettingController::setTextAsPicture(bool on) {
    editBoth([on](PosPrinter& p) { p.textAsPicture = on; });
}

void PrinterSettingController::setDrawerPulse(int pin, int onTime, int offTime) {
    // One value out of range rejects all three, so a pulse is never half updated.
    if ((pin != 0 && pin != 1) || onTime < 0 || onTime > 255 || offTime < 0 || offTime > 255) return;
    editBoth([=](PosPrinter& p) {
        p.drawerPin = pin;
        p.drawerOnTime = onTime;
        p.drawerOffTime = offTime;
    });
}

// Actions -------------------------------------------------------------------------------

void PrinterSettingController::testDrawer() {
    PosPrinter* p = sel();
    if (!p || !service_ || !lock()) return;
    // Passes the printer by value: the list may be reloaded while the coroutine waits, and `p`
    // would then point nowhere.
    run(runTestDrawer(*p), "drawer test");
}

QCoro::Task<void> PrinterSettingController::runTestDrawer(PosPrinter p) {
    const Life life = this->life();
    const bool ok = co_await service_->openDrawer(std::move(p));
    if (!life) co_return;
    if (ok)
        message(AppShell::green(), QStringLiteral("success"), 2000, QStringLiteral(" !"));
    else
        message(AppShell::red(), QStringLiteral("error"), 2000);
}

void PrinterSettingController::printerInfo() {
    PosPrinter* p = sel();
    if (!p || !service_ || !lock()) return;
    run(runSend(*p, getInstructionBytes(), false), "printer info");
}

void PrinterSettingController::setNonChinese() {
    PosPrinter* p = sel();
    if (!p || !service_ || !p->isVantorUsb() || !lock()) return;
    // The `pos::` is needed, as the member function of the same name hides the free one that
    // builds the bytes.
    run(runSend(*p, pos::setNonChinese(), true), "set non Chinese");
}

void PrinterSettingController::setThai() {
    PosPrinter* p = sel();
    if (!p || !service_ || !p->isVantorUsb() || !lock()) return;
    run(runSend(*p, setThaiCodePage(), true), "set Thai");
}

QCoro::Task<void> PrinterSettingController::runSend(PosPrinter p, Bytes bytes, bool rescan) {
    const Life life = this->life();
    co_await service_->send(std::move(p), std::move(bytes));
    // Only the commands that change the printer's setting ask for a rescan; the info page ends
    // here.
    if (!rescan || !life) co_return;
    // The printer restarts with the new setting; look for it again once it is back.
    co_await QCoro::sleepFor(std::chrono::seconds(2));
    // Tested again because the screen may have closed during the two seconds. The default 500 ms
    // button lock is over by then, so runScan() relies on its own check for a running scan.
    if (life) co_await runScan();
}

void PrinterSettingController::testPrint() {
    PosPrinter* p = sel();
    if (!p || !service_ || !lock()) return;
    run(runTestPrint(*p), "test print");
}

QCoro::Task<void> PrinterSettingController::runTestPrint(PosPrinter p) {
    const Life life = this->life();
    // Read before the move below, after which `p` no longer holds reliable values.
    const bool network = p.type == kPrinterNetwork;
    const bool ok = co_await service_->testPrint(std::move(p));
    // Only a network printer's success is announced; other types, and a test that returns false,
    // end without a message.
    if (life && ok && network)
        message(AppShell::green(), QStringLiteral("success"), 2000, QStringLiteral(" !"));
}

// Adding and deleting -------------------------------------------------------------------

void PrinterSettingController::addPrinter(const QString& name, const QString& ip, int port) {
    // On the type choice type() would be -1, which is no printer type.
    if (view_ < 1) return;
    PosPrinter p;
    p.name = name.trimmed().toStdString();
    p.ip = ip.trimmed().toStdString();
    p.port = port;
    p.type = type();
    // Address and port matter only for a network printer; 0 and 65536 are refused, 1 and 65535
    // pass.
    if (p.type == kPrinterNetwork && (p.ip.empty() || port < 1 || port > 65535)) {
        message(AppShell::red(), QStringLiteral("error"), 2000);
        return;
    }
    // A USB printer added by its name has that name as its address, so two of them stay two.
    if (p.ip.empty()) p.ip = p.name;
    p.status = -1;
    p.printReceipt = true;
    p.printTicket = false;
    p.openDrawer = true;
    p.connect = true;
    std::vector<PosPrinter> list = saved();
    listShown_ = true;
    if (const int known = PosPrinters::indexOf(list, p.address()); known >= 0) {
        // Already saved: a second record there could never be edited or deleted (the first one
        // answers for the address), so the saved one is selected instead.
        int i = PosPrinters::indexOf(shown_, p.address());
        // The saved record may not be in the shown list, so it is added there first to have an
        // index to select.
        if (i < 0) {
            shown_.push_back(list[std::size_t(known)]);
            i = int(shown_.size()) - 1;
        }
        selected_ = i;
        emit changed();
        return;
    }
    list.push_back(p);
    save(list);
    // A printer the scan listed takes the new record's place in the list shown.
    if (const int i = PosPrinters::indexOf(shown_, p.address()); i >= 0)
        shown_[std::size_t(i)] = p;
    else
        shown_.push_back(p);
    emit changed();
}

void PrinterSettingController::deleteSelected() {
    PosPrinter* p = sel();
    if (!p) return;
    std::vector<PosPrinter> list = saved();
    const int i = PosPrinters::indexOf(list, p->address());
    // A found printer that was never saved has no record to erase; it leaves the screen through
    // the reload below.
    if (i >= 0) list.erase(list.begin() + i);
    save(list);
    // Must follow the save, since it rebuilds the list from what is saved. Indices shift, so the
    // selection is cleared.
    reloadShown();
    selected_ = -1;
    listShown_ = !shown_.empty();
    emit changed();
}

}  // namespace pos
