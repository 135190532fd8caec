#pragma once

// The printer settings screen: the type choice, the printers of one type (saved ones and ones a
// scan found), the scan, and the settings of the selected printer.
//
// The list shown holds copies of the saved printers of the view's type plus found printers not
// saved yet. A change to a shown printer is made on the copy and, when the printer is saved
// (same PrinterAddress: two printers on one address with two ports are two records), on the
// saved record, and the saved list is written after each change. A found printer enters the
// saved list when its main switch or one of its roles is turned on, or when it is added by
// hand (an address already saved is selected, not added twice). Turning a role off leaves the
// printer saved unless no saved printer has any role left; then it is removed.

#include <memory>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include "app/common/app_shell.h"
#include "app/common/screen_controller.h"
#include "app/printers/printer_setup_service.h"
#include "core/pos_printer.h"

namespace pos {

class PrinterSettingController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::PrinterSetupService* service MEMBER service_ NOTIFY wiringChanged)
    // Milliseconds an action button stays locked after a press (double taps).
    Q_PROPERTY(int busyMs MEMBER busyMs_ NOTIFY wiringChanged)

    // 0 type choice, 1 network, 2 Bluetooth, 3 USB.
    Q_PROPERTY(int printerView READ printerView NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    // The Bluetooth view without an adapter shows the unsupported panel.
    Q_PROPERTY(bool bluetoothSupported READ bluetoothSupported NOTIFY changed)
    Q_PROPERTY(QString scanTitle READ scanTitle NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString scanAddress MEMBER scanAddress_ NOTIFY changed)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY changed)
    Q_PROPERTY(int scanPort READ scanPort NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Hosts of the subnet tried so far in this scan, of `hostCount`.
    Q_PROPERTY(int tried READ tried NOTIFY changed)
    Q_PROPERTY(int hostCount READ hostCount CONSTANT)
    Q_PROPERTY(bool listShown READ listShown NOTIFY changed)
    // One map per printer shown: number ("1. "), name, detail (address), notFound.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)

    Q_PROPERTY(int selected READ selected NOTIFY changed)
    // The selected printer as a map: name, connect, ticket, receipt, drawer, paper ("80mm" or
    // "58mm"), font (its label), codeTable, charLen, found, connection ("Connecting via ..."),
    // canTest, vantor, textAsPicture, drawerPin, drawerOnTime, drawerOffTime.
    Q_PROPERTY(QVariantMap current READ current NOTIFY changed)
    Q_PROPERTY(QStringList fontLabels READ fontLabels CONSTANT)
    Q_PROPERTY(QStringList fontKeys READ fontKeys CONSTANT)

public:
    explicit PrinterSettingController(QObject* parent = nullptr);
    ~PrinterSettingController() override;

    int printerView() const { return view_; }
    QString title() const;
    bool canAdd() const { return view_ == 1 || view_ == 3; }
    bool bluetoothSupported() const;
    QString scanTitle() const;
    QString countText() const;
    QString portText() const { return portText_; }
    void setPortText(const QString& text);
    int scanPort() const { return scanPort_; }
    bool scanning() const { return scanning_; }
    bool busy() const { return busy_; }
    int tried() const { return tried_; }
    int hostCount() const { return 255; }
    bool listShown() const { return listShown_; }
    QVariantList rows() const;
    QString emptyHint() const;
    int selected() const { return selected_; }
    QVariantMap current() const;
    QStringList fontLabels() const;
    QStringList fontKeys() const;

    // The printers of the view, as shown.
    const std::vector<PosPrinter>& shownPrinters() const { return shown_; }

    // Opens the view of a type: 1 network, 2 Bluetooth, 3 USB.
    Q_INVOKABLE void chooseType(int view);
    // Back: from a view to the type choice; from the type choice, the saved list is written
    // (when there are printers) and the screen closes.
    Q_INVOKABLE void back();
    // The scan of the view (ignored while one runs or while busy).
    Q_INVOKABLE void scan();
    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void clearSelection();

    // Settings of the selected printer.
    Q_INVOKABLE void setMainSwitch(bool on);
    // role: "ticket", "receipt" or "cash_drawer".
    Q_INVOKABLE void setRole(const QString& role, bool on);
    // The paper option dialog's key: "2" 58 mm (32 characters), anything else 80 mm (48).
    Q_INVOKABLE void choosePaper(const QString& key);
    Q_INVOKABLE void chooseFont(const QString& key);
    Q_INVOKABLE void setCodeTable(double value);
    Q_INVOKABLE void setCharLen(double value);
    Q_INVOKABLE void setTextAsPicture(bool on);
    // Drawer pulse: pin 0 or 1, times in units of 2 ms (0..255).
    Q_INVOKABLE void setDrawerPulse(int pin, int onTime, int offTime);

    // Action buttons (each ignored while busy).
    Q_INVOKABLE void testDrawer();
    Q_INVOKABLE void printerInfo();
    Q_INVOKABLE void testPrint();
    Q_INVOKABLE void setNonChinese();
    Q_INVOKABLE void setThai();

    // A printer added by hand in the current view.
    Q_INVOKABLE void addPrinter(const QString& name, const QString& ip, int port);
    // Removes the selected printer from the saved list (after the confirmation).
    Q_INVOKABLE void deleteSelected();

    // The scan, awaitable (tests).
    QCoro::Task<void> runScan();

signals:
    void wiringChanged();
    void changed();

private:
    int type() const { return view_ - 1; }
    std::vector<PosPrinter> saved() const;
    void save(const std::vector<PosPrinter>& list);
    PosPrinter* sel();
    // Applies `edit` to the selected printer and, when it is saved, to the saved record; writes.
    template <class F>
    void editBoth(F edit);
    void reloadShown();
    bool lock();
    void message(const QColor& color, const QString& key, int ms, const QString& suffix = {});
    QString word(const char* key) const;
    void markFound(const PrinterAddress& at);
    // A printer a scan found: marks the saved printer at its address found, or lists it when
    // neither saved nor listed yet.
    void credit(const PosPrinter& found);
    void endScan();
    QCoro::Task<void> scanNetwork();
    QCoro::Task<void> scanUsb();
    QCoro::Task<void> scanBluetooth();
    QCoro::Task<void> runTestDrawer(PosPrinter p);
    QCoro::Task<void> runSend(PosPrinter p, Bytes bytes, bool rescan);
    QCoro::Task<void> runTestPrint(PosPrinter p);

    QPointer<AppShell> shell_;
    QPointer<PrinterSetupService> service_;
    int busyMs_ = 500;

    int view_ = 0;
    std::vector<PosPrinter> shown_;
    bool listShown_ = false;
    int selected_ = -1;
    bool scanning_ = false;
    bool busy_ = false;
    int tried_ = 0;
    int scanPort_ = 9100;
    QString portText_ = QStringLiteral("9100");
    QString scanAddress_;
};

}  // namespace pos
