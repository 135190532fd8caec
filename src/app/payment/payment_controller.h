#pragma once

// The payment screen: closes currentOrder. It loads the shop's payment methods, shows the
// amounts (service charge and VAT by the order type and the shop's settings), the suggested
// amounts and the keypad, and closes the bill with a payment (drawer, cash shift, receipts)
// or without one, with a reason.
//
// One close at a time: while a close is under way (saving) every other close is refused. A
// close the server refuses leaves the order open with its payments as they were, so the
// cashier can try again. A close the server does not answer waits in this device's order
// queue, which uploads it later: the bill is finished on the device (drawer, receipts, floor
// plan), the screen says it will be uploaded, and no second close is sent.
//
// Dialogs are asked for through ScreenController::ask (common/dialogs.h): Single (the method),
// NoPrinter, Reason and Preview; PrinterError is shown.

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include "app/common/app_shell.h"
#include "app/common/screen_controller.h"
#include "app/common/session.h"
#include "app/common/session_state.h"
#include "app/payment/payment_services.h"
#include "core/bill_close.h"
#include "core/payment.h"

namespace pos {

class PaymentController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::Backend* backend MEMBER backend_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::PaymentService* service MEMBER service_ NOTIFY wiringChanged)

    // state (ScreenController): Failed when the payment methods could not be loaded.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString methodName READ methodName NOTIFY changed)
    Q_PROPERTY(bool methodChosen READ methodChosen NOTIFY changed)
    Q_PROPERTY(bool keypadEnabled READ keypadEnabled NOTIFY changed)
    Q_PROPERTY(QString received READ received NOTIFY changed)
    // Texts of the amounts: subtotal, discount, serviceCharge, vat, total, change, remaining;
    // flags showServiceCharge, showVat, enough (received covers the total).
    Q_PROPERTY(QVariantMap amounts READ amounts NOTIFY changed)
    // {label, value} of suggestions 1-3 and 4-6, without the one equal to received.
    Q_PROPERTY(QVariantList firstSuggestions READ firstSuggestions NOTIFY changed)
    Q_PROPERTY(QVariantList secondSuggestions READ secondSuggestions NOTIFY changed)
    Q_PROPERTY(int orderType READ orderType NOTIFY changed)
    Q_PROPERTY(bool orderTypeShown READ orderTypeShown NOTIFY changed)
    Q_PROPERTY(bool printReceipt READ printReceipt WRITE setPrintReceipt NOTIFY changed)
    Q_PROPERTY(bool printPayReceipt READ printPayReceipt WRITE setPrintPayReceipt NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool warning READ warning NOTIFY changed)
    Q_PROPERTY(bool keypadOpen READ keypadOpen NOTIFY changed)
    Q_PROPERTY(bool landscape READ landscape WRITE setLandscape NOTIFY changed)
    // The close buttons look faded while a whole unit or more is still owed.
    Q_PROPERTY(bool faded READ faded NOTIFY changed)
    // The QR buttons: the Thai QR one for the bank's PromptPay method, the wallet one for the
    // wallet method; creatingQr while a QR is being made.
    Q_PROPERTY(bool thaiQrShown READ thaiQrShown NOTIFY changed)
    Q_PROPERTY(bool walletShown READ walletShown NOTIFY changed)
    Q_PROPERTY(bool creatingQr READ creatingQr NOTIFY changed)

public:
    explicit PaymentController(QObject* parent = nullptr);
    ~PaymentController() override;

    QString title() const;
    QString subtitle() const;
    QString methodName() const { return QString::fromStdString(selected_.name); }
    bool methodChosen() const { return selected_.method != "Empty"; }
    bool keypadEnabled() const { return selected_.keypadEnable; }
    QString received() const { return received_; }
    QVariantMap amounts() const;
    QVariantList firstSuggestions() const { return suggestionRow(0, 3, false); }
    QVariantList secondSuggestions() const { return suggestionRow(3, 6, true); }
    int orderType() const { return int(order_.delivery_method); }
    bool orderTypeShown() const { return selected_.method != "delivery"; }
    bool printReceipt() const { return printReceipt_; }
    void setPrintReceipt(bool on);
    bool printPayReceipt() const { return printPayReceipt_; }
    void setPrintPayReceipt(bool on);
    bool saving() const { return saving_; }
    // The bill was closed on the server (the screen is leaving).
    bool closed() const { return closed_; }
    bool warning() const { return warning_; }
    bool keypadOpen() const { return keypadOpen_; }
    bool landscape() const { return landscape_; }
    void setLandscape(bool on);
    bool faded() const;
    bool thaiQrShown() const;
    bool walletShown() const;
    bool creatingQr() const { return creatingQr_; }

    const Order& order() const { return order_; }
    const std::vector<Payment>& methods() const { return payments_; }
    const Payment& selected() const { return selected_; }
    const std::vector<double>& suggestions() const { return suggestions_; }
    // total − received (an empty text counts 0).
    double remaining() const;

    // Opening: the receipt switch, the methods, the connection timer.
    void start() override;
    void stop() override;
    Q_INVOKABLE void retry();

    // Keypad: "0".."9", ".", "del".
    Q_INVOKABLE void key(const QString& k);
    Q_INVOKABLE void clearReceived();
    Q_INVOKABLE void chooseSuggestion(double value);
    Q_INVOKABLE void openKeypad();
    Q_INVOKABLE void closeKeypad();

    Q_INVOKABLE void chooseMethod();
    // Landscape buttons.
    Q_INVOKABLE void setOrderType(int type);
    // The portrait button: 1 -> 2 -> 3 -> 1.
    Q_INVOKABLE void cycleOrderType();
    Q_INVOKABLE void togglePrintPayReceipt() { setPrintPayReceipt(!printPayReceipt_); }

    Q_INVOKABLE void markAsPaid();
    Q_INVOKABLE void closeWithoutPayment();
    Q_INVOKABLE void back();
    // The print button: the bill's preview with its print while online, the printer error
    // while offline.
    Q_INVOKABLE void printBill();
    // Back from the settings: the suggestions again, the received amount as it was.
    Q_INVOKABLE void refreshSuggestions();

    // The Thai QR button: the bank's QR for the total, or, without bank keys but with a
    // PromptPay id, a PromptPay QR for the exact amount made on this device.
    Q_INVOKABLE void startPromptPay();
    Q_INVOKABLE void startWallet();
    // From the QR page: "mark_as_paid" (the remaining amount when the QR was asked for), the
    // bank's payment found (printing only: the server closed the bill), the page gone.
    Q_INVOKABLE void qrMarkedPaid(double remainingThen);
    Q_INVOKABLE void qrCompleted();
    Q_INVOKABLE void qrPageClosed();
    QCoro::Task<> runPromptPay();
    QCoro::Task<> runWallet();

    // The steps behind the taps, awaitable for tests.
    QCoro::Task<> load();
    QCoro::Task<> saveBill();
    QCoro::Task<> closeWithReason(QString reason);
    QCoro::Task<> runCloseWithoutPayment();

    void setSelectLockMs(int ms) { selectLockMs_ = ms; }
    void setWarningInterval(int ms) { warningTimer_.setInterval(ms); }
    void setWatchInterval(int ms) { watch_.setInterval(ms); }

signals:
    void wiringChanged();
    void changed();
    // Two receipts went to a 58 mm printer: the confirmation page takes over (and clears
    // currentOrder when it is done).
    void confirmationRequested();
    // Open the QR page: {data, picture, showMarkAsPaid, receiptMode, checkMode, remaining}.
    void qrPageRequested(const QVariantMap& page);

private:
    QCoro::Task<> runChooseMethod();
    void applyMethod(int index);
    void recompute();
    void setReceivedAmount(double value);
    bool keypadRefused();
    void flashWarning();
    // When a receipt is wanted and no printer is set up: whether to close without printing
    // (false after the way to the printer settings was taken, or nothing was chosen).
    QCoro::Task<bool> goOnWithoutPrinter();
    bool needsPrinterAnswer() const;
    QCoro::Task<> runCloseWithoutPaymentTap();
    QCoro::Task<> runCloseWithPayment(double remaining);
    QCoro::Task<> runPreview();
    QCoro::Task<> afterClose(Order closed);
    QCoro::Task<> finishQrClose(Order closed);
    void leaveToFloorPlan();
    void closeWithPayment(double remaining);
    // Who closes the bill, on this device, now.
    CloseBy closeBy() const;
    void qrAlert(const char* messageKey);
    void sayKept();
    ShopSetting shopSetting() const;
    QString word(const char* key) const;
    QString money(double value) const;
    std::string symbol() const;
    QString language() const;
    void message(const QColor& color, const QString& text, int ms);
    QVariantList suggestionRow(int from, int to, bool whole) const;

    QPointer<Backend> backend_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    QPointer<PaymentService> service_;

    Order order_;
    std::vector<Payment> payments_;
    Payment selected_ = Payment::initEmpty();
    std::vector<double> suggestions_;
    QString received_;
    bool printReceipt_ = true;
    bool printPayReceipt_ = true;
    bool saving_ = false;
    bool warning_ = false;
    bool keypadOpen_ = false;
    bool landscape_ = true;
    bool active_ = false;
    bool closed_ = false;
    bool creatingQr_ = false;
    int selectLockMs_ = 1000;
    QElapsedTimer lastSelect_;
    QTimer warningTimer_;
    QTimer watch_;
};

}  // namespace pos
