/*
 * Decides which back-office screens the current user may open and passes allowed requests on as a
 * signal. BackOffice reads user, shop and shift from the session at each question and keeps no
 * copy, and BackOfficeAccess holds the level rules. Changes in the session are forwarded as one
 * signal, on which QML reads shiftOpen again.
 */
#include "app/back_office/back_office_service.h"

namespace pos {

bool BackOfficeAccess::canManageCash(const std::optional<User>& user) {
    return user && user->level < kStaff;
}

// A lower level means more rights. With report_lv 1, levels 0 and 1 pass and a cashier (2) does
// not; a high report_lv still lets no one in who fails canManageCash.
bool BackOfficeAccess::canSeeReport(const std::optional<User>& user, const std::optional<Shop>& shop) {
    return canManageCash(user) && shop && shop->setting.report_lv >= user->level;
}

BackOffice::BackOffice(BackOfficeService* service, SessionState* session, QObject* parent)
    : QObject(parent), service_(service), session_(session) {
    if (session)
        for (auto signal :
             {&SessionState::cashShiftChanged, &SessionState::userChanged, &SessionState::shopChanged})
            connect(session, signal, this, &BackOffice::sessionChanged);
}

bool BackOffice::shiftOpen() const {
    return session_ && session_->cashShiftOpen();
}

bool BackOffice::allowed(const QString& screen) const {
    if (!service_ || !session_) return false;
    const std::optional<User> user = session_->currentUser();
    if (screen == QLatin1String("Notifications")) return user.has_value();
    if (screen == QLatin1String("Report"))
        return BackOfficeAccess::canSeeReport(user, session_->currentShop());
    // Pay-ins and pay-outs need an open shift; the CashShift screen does not, since it also opens
    // one.
    if (screen == QLatin1String("Transaction")) {
        const std::optional<CashShift> shift = session_->cashShift();
        return BackOfficeAccess::canManageCash(user) && shift && shift->isOpen();
    }
    if (screen == QLatin1String("CashShift") || screen == QLatin1String("History"))
        return BackOfficeAccess::canManageCash(user);
    return false;
}

bool BackOffice::open(const QString& screen) {
    if (!allowed(screen)) return false;
    emit openRequested(screen, shiftOpen());
    return true;
}

BackOffice* BackOffice::instance() {
    static BackOffice* const standIn = new BackOffice(nullptr, nullptr);
    BackOffice* current = SingleInstance::instance();
    return current ? current : standIn;
}

}  // namespace pos
