#include "app/settings/staff_qr_controller.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStaffQr, "qpos.settings.staff")

namespace pos {

StaffQrController::StaffQrController(QObject* parent)
    : ScreenController(parent),
      rows_({QStringLiteral("name"), QStringLiteral("status"), QStringLiteral("online"),
             QStringLiteral("selected")}) {
    // The note under the code turns to "expired" on time without a reload.
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, &StaffQrController::changed);
}

int StaffQrController::onlineCount() const {
    return countStatus(users_);
}

QString StaffQrController::selectedName() const {
    return empty() ? QString() : QString::fromStdString(users_.at(std::size_t(selected_)).name);
}
QString StaffQrController::selectedId() const {
    return empty() ? QString() : QStringLiteral("#") + QString::number(users_.at(std::size_t(selected_)).id);
}
QString StaffQrController::selectedRole() const {
    return empty() ? QString() : QString::fromStdString(users_.at(std::size_t(selected_)).role);
}
QString StaffQrController::code() const {
    return empty() ? QString() : QString::fromStdString(users_.at(std::size_t(selected_)).apiToken);
}

bool StaffQrController::expired() const {
    if (empty() || code().isEmpty() || !service_) return false;
    const std::int64_t until = users_.at(std::size_t(selected_)).apiTokenExpires;
    return until > 0 && service_->nowSeconds() >= until;
}

QString StaffQrController::codeNote() const {
    if (empty() || !shell_) return {};
    if (code().isEmpty()) return shell_->tr(QStringLiteral("no_login_code"));
    if (expired()) return shell_->tr(QStringLiteral("login_code_expired"));
    const std::int64_t until = users_.at(std::size_t(selected_)).apiTokenExpires;
    if (until <= 0) return {};
    const QString time = QDateTime::fromSecsSinceEpoch(until).toString(QStringLiteral("HH:mm"));
    return shell_->tr(QStringLiteral("login_code_valid_until")).arg(time);
}

void StaffQrController::rebuild() {
    QList<QVariantMap> rows;
    const auto& words = userStatusMap();
    for (std::size_t i = 0; i < users_.size(); ++i) {
        const User& u = users_[i];
        auto it = words.find(int(u.status));
        const QString word = QString::fromStdString(it == words.end() ? "Offline" : it->second).toLower();
        rows << QVariantMap{{QStringLiteral("name"), QString::fromStdString(u.name)},
                            {QStringLiteral("status"), shell_ ? shell_->tr(word) : word},
                            {QStringLiteral("online"), u.status == 1},
                            {QStringLiteral("selected"), int(i) == selected_}};
    }
    rows_.setRows(rows);
    emit changed();
}

void StaffQrController::start() {
    ScreenController::start();
    clock_.start();
    run(load(), "loading the staff");
}

void StaffQrController::stop() {
    clock_.stop();
    ScreenController::stop();
}

void StaffQrController::select(int index) {
    if (index < 0 || index >= int(users_.size())) return;
    selected_ = index;
    rebuild();
}

void StaffQrController::refresh() {
    if (busy_) return;
    run(load(), "loading the staff");
}

QCoro::Task<> StaffQrController::load() {
    if (!service_) co_return;
    busy_ = true;
    emit changed();
    const Life life = this->life();
    std::vector<User> users;
    try {
        users = co_await service_->fetchUsers();
    } catch (const std::exception& e) {
        qCInfo(lcStaffQr) << "staff list:" << e.what();
    }
    if (!life) co_return;
    users_ = std::move(users);
    // The selection stays where it was (a sign-out reloads the same list).
    if (selected_ >= int(users_.size())) selected_ = users_.empty() ? 0 : int(users_.size()) - 1;
    busy_ = false;
    setState(users_.empty() ? Empty : Ready);
    rebuild();
}

void StaffQrController::logOut() {
    if (busy_ || empty()) return;
    run(runLogOut(), "signing the member out");
}

QCoro::Task<> StaffQrController::runLogOut() {
    if (!service_ || busy_ || empty()) co_return;
    busy_ = true;
    emit changed();
    const Life life = this->life();
    bool ok = false;
    const std::int64_t id = users_.at(std::size_t(selected_)).id;
    SettingsService* service = service_;
    try {
        ok = co_await service->kickUser(id);
    } catch (const std::exception& e) {
        qCInfo(lcStaffQr) << "sign-out refused:" << e.what();
    }
    if (!life) co_return;
    busy_ = false;
    if (!ok) {
        if (shell_) shell_->showScaffoldMessage(AppShell::red(), shell_->tr(QStringLiteral("failed")), 2000);
        emit changed();
        co_return;
    }
    co_await load();
}

}  // namespace pos
