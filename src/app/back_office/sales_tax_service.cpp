#include "app/back_office/sales_tax_service.h"

namespace pos {

SalesTax::SalesTax(SalesTaxService* service, QObject* parent) : QObject(parent), service_(service) {
    if (service_) connect(service_, &SalesTaxService::sessionChanged, this, &SalesTax::changed);
}

bool SalesTax::allowed() const {
    const auto user = service_ ? service_->currentUser() : std::nullopt;
    return user && user->level <= kManager;
}

SalesTax* SalesTax::instance() {
    if (SalesTax* current = SingleInstance::instance()) return current;
    // Screens loaded without the application (a test) find an empty service.
    static SalesTax* none = new SalesTax(nullptr);
    return none;
}

}  // namespace pos
