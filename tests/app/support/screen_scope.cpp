/*
 * Gathers the QML warnings raised while a ScreenScope lives, then detaches the test from
 * application-wide state. The constructor empties the shared list and installs collect as Qt's
 * message handler; collect keeps the matching messages and passes each one on to the handler it
 * displaced. The destructor reinstalls that handler and nulls the registered services. The list
 * and the saved handler are shared by the whole file, so two scopes must not overlap.
 */
#include "support/screen_scope.h"

#include <QtGlobal>

#include "app/back_office/back_office_service.h"
#include "app/back_office/sales_tax_service.h"
#include "app/common/session_state.h"
#include "app/common/singletons.h"
#include "app/kitchen/kitchen_service.h"
#include "app/ordering/floor_service.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_services.h"
#include "app/printers/printer_setup_service.h"
#include "app/settings/settings_service.h"

namespace pos::test {
namespace {

QStringList collected;
QtMessageHandler previous = nullptr;

bool isQmlWarning(const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    // Tested first, because an application line that mentions a .qml file would otherwise pass the
    // last check below.
    if (category.startsWith(QLatin1String("qpos."))) return false;
    return category == QLatin1String("qml") || category == QLatin1String("js") ||
           category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick")) ||
           message.contains(QLatin1String(".qml"));
}

void collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type >= QtWarningMsg && isQmlWarning(context, message)) collected << message;
    if (previous) previous(type, context, message);
}

}  // namespace

ScreenScope::ScreenScope() {
    collected.clear();
    previous = qInstallMessageHandler(collect);
}

ScreenScope::~ScreenScope() {
    qInstallMessageHandler(previous);
    previous = nullptr;
    AppSingletons::set(nullptr, nullptr, nullptr);
    SessionState::set(nullptr);
    OrderingServices::set(nullptr);
    PaymentServices::set(nullptr);
    PrinterSetup::set(nullptr);
    SettingsServices::set(nullptr);
    BackOffice::set(nullptr);
    SalesTax::set(nullptr);
    KitchenService::set(nullptr);
    FloorService::set(nullptr);
}

QStringList ScreenScope::warnings() const {
    return collected;
}

}  // namespace pos::test
