#include "app/settings/shop_info_controller.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pos {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
// Rates in their plain real-number form: 7 reads "7.0", 7.5 "7.5".
QString rate(double v) {
    QString s = QString::number(v, 'g', 15);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
    return s;
}
}  // namespace

void ShopInfoController::setService(SettingsService* service) {
    if (service_ == service) return;
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = service;
    if (service_) connect(service_, &SettingsService::changed, this, &ShopInfoController::changed);
    emit changed();
}

void ShopInfoController::setSession(SessionState* session) {
    if (session_ == session) return;
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        for (auto signal : {&SessionState::userChanged, &SessionState::shopChanged})
            connect(session_, signal, this, &ShopInfoController::changed);
    emit changed();
}

QString ShopInfoController::logo() const {
    return service_ ? service_->logoAddress() : QString();
}
QString ShopInfoController::name() const {
    const auto s = shop();
    if (s && !s->name.empty()) return qs(s->name);
    return shell_ ? shell_->tr(QStringLiteral("shop")) : QString();
}
QString ShopInfoController::phone() const {
    const auto s = shop();
    return s ? qs(s->phone) : QString();
}
QString ShopInfoController::address() const {
    const auto s = shop();
    return s ? qs(s->address).replace(QStringLiteral("\\n"), QStringLiteral(" ")) : QString();
}
QString ShopInfoController::description() const {
    const auto s = shop();
    return s ? qs(s->description) : QString();
}
QString ShopInfoController::taxId() const {
    const auto s = shop();
    return s ? qs(s->taxId) : QString();
}
QString ShopInfoController::managerOverride() const {
    const auto s = shop();
    return s && s->setting.manager_override != 0 ? QStringLiteral("Enable") : QStringLiteral("Disable");
}
QString ShopInfoController::vat() const {
    const auto s = shop();
    if (!s) return {};
    return rate(s->setting.vat) + QStringLiteral("% ") +
           (s->setting.vat_exclude != 0 ? QStringLiteral("Vat Excluded") : QStringLiteral("Vat Included"));
}
QString ShopInfoController::serviceCharge() const {
    const auto s = shop();
    if (!s) return {};
    return (s->setting.services_charge_enable != 0 ? QStringLiteral("Enable") : QStringLiteral("Disable")) +
           QStringLiteral(" ") + rate(s->setting.services_charge) + QStringLiteral("%");
}
QString ShopInfoController::website() const {
    return service_ ? service_->supportContact().website : QString();
}
QString ShopInfoController::email() const {
    return service_ ? service_->supportContact().email : QString();
}
QString ShopInfoController::supportAddress() const {
    return service_ ? service_->supportContact().address : QString();
}

void ShopInfoController::copy(const QString& text) {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    if (shell_) shell_->showScaffoldMessage(AppShell::blue(), QStringLiteral("Copied"), 5000);
}

}  // namespace pos
