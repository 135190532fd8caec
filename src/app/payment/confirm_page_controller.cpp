/*
 * Prints one more customer receipt on request, then clears the session's current order and shows
 * the floor plan. Confirming and cancelling both end in leave(), also after a failed print. busy_
 * is true while the print runs and turns away a second confirm() or a cancel().
 */
#include "app/payment/confirm_page_controller.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPayment)

namespace pos {

void ConfirmPageController::confirm() {
    if (busy_) return;
    run(confirmAndLeave(), "the customer receipt");
}

QCoro::Task<> ConfirmPageController::confirmAndLeave() {
    const Life life = this->life();
    try {
        co_await printAndLeave();
    } catch (const std::exception& e) {
        qCWarning(lcPayment) << "printing the customer receipt failed:" << e.what();
        // leave() also resets busy_, which is still true when printAndLeave() throws during the
        // print.
        if (life) leave();
    }
}

void ConfirmPageController::cancel() {
    if (busy_) return;
    leave();
}

QCoro::Task<> ConfirmPageController::printAndLeave() {
    if (busy_) co_return;
    const Life life = this->life();
    busy_ = true;
    emit changed();
    const auto order = session_ ? session_->currentOrder() : std::nullopt;
    // A printer that fails says so itself; the bill is closed already, so the page goes on.
    if (order && service_) co_await service_->printReceipt(*order, 1);
    // The controller may be gone after the wait, so no member is touched before this test.
    if (!life) co_return;
    leave();
}

void ConfirmPageController::leave() {
    busy_ = false;
    if (session_) session_->setCurrentOrder(std::nullopt);
    if (shell_) shell_->routePushAndRemoveUntil(Screens::FloorPlan);
    emit changed();
}

}  // namespace pos
