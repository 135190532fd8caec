/*
 * Decides whether the signed-in user may see the output-tax report and hands out the object QML
 * reaches, with a fallback that has neither service nor session and so allows nobody.
 */
#include "app/back_office/sales_tax_service.h"

namespace pos {

SalesTax::SalesTax(SalesTaxService* service, SessionState* session, QObject* parent)
    : QObject(parent), service_(service), session_(session) {
    if (session_) connect(session_, &SessionState::userChanged, this, &SalesTax::changed);
}

bool SalesTax::allowed() const {
    const auto user = service_ && session_ ? session_->currentUser() : std::nullopt;
    // A smaller level carries more rights, so kManager itself and everything below it pass.
    return user && user->level <= kManager;
}

SalesTax* SalesTax::instance() {
    if (SalesTax* current = SingleInstance::instance()) return current;
    // Screens loaded without the application (a test) find an empty service.
    static SalesTax* none = new SalesTax(nullptr, nullptr);
    return none;
}

}  // namespace pos
