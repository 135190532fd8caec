/*
 * Polls for the bank's payment of currentOrder and prints its QR, with both jobs run as coroutines
 * through run(). start() arms the timer, a tick starts check(), and a paid answer sets done_ and
 * emits completed(). Each coroutine takes a life token before its co_await and leaves at once if
 * the token has ended by the time the answer comes.
 */
#include "app/payment/qr_page_controller.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPayment)

namespace pos {

QrPageController::QrPageController(QObject* parent) : ScreenController(parent) {
    timer_.setInterval(5000);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!active_ || !session_ || !session_->currentOrder()) {
            qCDebug(lcPayment) << "#QRT is Stop";
            timer_.stop();
            return;
        }
        // checking_ keeps slow answers from overlapping: if the check sent at 5 s is answered at
        // 17 s, the ticks at 10 s and 15 s start nothing and the next check goes out at 20 s.
        if (checkMode_ == 0 && !checking_) run(check(), "checking the QR payment");
    });
}

QrPageController::~QrPageController() = default;

void QrPageController::start() {
    if (active_) return;
    ScreenController::start();
    // What an earlier showing left under way ended with its stop.
    checking_ = false;
    printing_ = false;
    active_ = true;
    emit changed();
    if (checkMode_ >= 0) timer_.start();
}

void QrPageController::stop() {
    active_ = false;
    ScreenController::stop();
    emit changed();
}

QCoro::Task<> QrPageController::check() {
    if (!service_ || !session_ || checking_ || done_) co_return;
    const auto order = session_->currentOrder();
    if (!order) co_return;
    const Life life = this->life();
    checking_ = true;
    bool paid = false;
    try {
        paid = co_await service_->promptPayPaid(*order);
    } catch (const std::exception& e) {
        // Not paid yet as far as this check knows; the next tick asks again.
        qCInfo(lcPayment) << "QR check:" << e.what();
    }
    // This exit leaves checking_ set, so start() has to clear it; clearing it here could admit a
    // second check beside one a newer showing has started.
    if (!life) co_return;
    checking_ = false;
    if (!paid || done_ || !active_) co_return;
    // done_ is never cleared, so a later start() cannot announce the payment again.
    done_ = true;
    active_ = false;
    timer_.stop();
    emit changed();
    emit completed();
}

void QrPageController::print() {
    if (printing_) return;
    run(runPrint(), "printing the QR");
}

QCoro::Task<> QrPageController::runPrint() {
    if (printing_ || !service_) co_return;
    const Life life = this->life();
    printing_ = true;
    emit changed();
    const auto order = session_ ? session_->currentOrder() : std::nullopt;
    bool took = false;
    try {
        if (receiptMode_ && order) {
            took = co_await service_->printQrReceipt(*order, data_, picture_);
        } else {
            // Named first: GCC 12 frees a temporary built in a co_await's arguments twice.
            Order forSlip = order ? *order : Order();
            took = co_await service_->printQr(data_, std::move(forSlip));
        }
    } catch (const std::exception& e) {
        qCWarning(lcPayment) << "QR print:" << e.what();
    }
    if (!life) co_return;
    printing_ = false;
    emit changed();
    // took also stays false when the print threw, so a refusal and an exception give the same
    // message.
    if (!took && shell_)
        shell_->showScaffoldMessage(AppShell::red(), shell_->tr(QStringLiteral("cannot_connect_to_printer")),
                                    2000);
}

}  // namespace pos
