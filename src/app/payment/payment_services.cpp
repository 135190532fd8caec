/*
 * Keeps one PaymentServices pointer for the whole process, which reads null after that object is
 * destroyed.
 */
#include "app/payment/payment_services.h"

namespace pos {

namespace {
QPointer<PaymentServices> current;
}

void PaymentServices::set(PaymentServices* services) {
    current = services;
}

PaymentServices* PaymentServices::instance() {
    return current;
}

}  // namespace pos
