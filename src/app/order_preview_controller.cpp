/*
 * Turns the backend's current order into display text: a heading, one string per cart line and a
 * formatted total. The order is fetched again on each call and no copy is kept, so a missing
 * backend or order gives empty results.
 */
#include "app/order_preview_controller.h"

#include <QLocale>

namespace pos {

QString OrderPreviewController::title() const {
    const auto order = backend_ ? backend_->currentOrder() : std::nullopt;
    if (!order) return {};
    const QString id = order->id > 0
                           ? QStringLiteral("#%1").arg(order->id)
                           : QStringLiteral("#") + (shell_ ? shell_->tr(QStringLiteral("new")) : QString());
    const QString table = QString::fromStdString(order->table.name);
    const QString area = QString::fromStdString(order->areaName);
    // Area "Garden", table "T4" and id 12 give "Garden - T4   #12"; with no area the dash goes
    // too.
    return (area.isEmpty() ? table : area + QStringLiteral(" - ") + table) + QStringLiteral("   ") + id;
}

QStringList OrderPreviewController::lines() const {
    QStringList out;
    const auto order = backend_ ? backend_->currentOrder() : std::nullopt;
    if (!order) return out;
    for (const CartItem& item : order->items) {
        QString line = QStringLiteral("x%1  %2").arg(item.qty).arg(QString::fromStdString(item.name));
        // Trimming serves only the test; the note itself is shown with its spaces.
        if (!QString::fromStdString(item.note).trimmed().isEmpty())
            line += QStringLiteral("  (") + QString::fromStdString(item.note) + QLatin1Char(')');
        out << line;
    }
    return out;
}

QString OrderPreviewController::total() const {
    const auto order = backend_ ? backend_->currentOrder() : std::nullopt;
    // The fixed English locale gives 1234.5 as "1,234.50" whatever the device's language.
    return order ? QLocale(QLocale::English).toString(order->pricing.total, 'f', 2) : QString();
}

void OrderPreviewController::back() {
    if (backend_) backend_->setCurrentOrder(std::nullopt);
    if (shell_) shell_->pop();
}

}  // namespace pos
