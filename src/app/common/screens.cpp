/*
 * Holds the fixed table of screens and answers lookups in it by enum value, by name or as a whole.
 * The lookup by value is a plain array index, so it relies on row i holding the screen with value
 * i, which is checked at compile time. Results point into the constant table, stay valid for the
 * whole run and are not to be freed.
 */
#include "app/common/screens.h"

namespace pos {

namespace {
using S = Screens::Screen;
using R = RouteBook::Route;

// In the order of the enum (screenInfo() indexes it); the file test checks every file exists.
constexpr ScreenInfo kScreens[] = {
    {S::Splash, "Qpos", "SplashScreen", R::splash},
    {S::Login, "Qpos", "LoginScreen", R::login},
    {S::Update, "Qpos", "UpdateScreen", R::updateApp},
    {S::StaffScan, "Qpos", "ScanPage", std::nullopt},
    {S::FloorPlan, "Qpos/Ordering", "FloorPlanScreen", R::floorPlan},
    {S::OrderMenu, "Qpos/Ordering", "OrderMenuScreen", std::nullopt},
    {S::Payment, "Qpos/Payment", "PaymentScreen", std::nullopt},
    {S::ConfirmPage, "Qpos/Payment", "ConfirmPageDialog", R::confirmPage},
    {S::TaxInvoice, "Qpos/Payment", "TaxInvoiceDialog", std::nullopt},
    {S::Kitchen, "Qpos/Kitchen", "KitchenScreen", R::kitchen},
    {S::Report, "Qpos/BackOffice", "ReportScreen", std::nullopt},
    {S::OrderHistory, "Qpos/BackOffice", "OrderHistoryScreen", std::nullopt},
    {S::OrderDetail, "Qpos/BackOffice", "OrderDetailScreen", std::nullopt},
    {S::Notifications, "Qpos/BackOffice", "NotificationScreen", std::nullopt},
    {S::SalesTaxReport, "Qpos/BackOffice", "SalesTaxReportScreen", std::nullopt},
    {S::Settings, "Qpos/Settings", "SettingsScreen", std::nullopt},
    {S::AdvancedSettings, "Qpos/Settings", "AdvancedSettingsScreen", std::nullopt},
    {S::StaffQr, "Qpos/Settings", "StaffQrScreen", std::nullopt},
    {S::PrinterSetting, "Qpos/Printers", "PrinterSettingScreen", std::nullopt},
};

// Compares each row's position with its enum value: FloorPlan is value 4 and must be row 4. A
// screen added in the middle of the enum needs its row at the same place, or the build stops.
constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < std::size(kScreens); ++i)
        if (kScreens[i].screen != static_cast<S>(i)) return false;
    return true;
}
static_assert(inEnumOrder(), "kScreens must list the screens in the order of the enum");
}  // namespace

QUrl ScreenInfo::url() const {
    // The shell's module is served at qrc:/Qpos/, the families' under the import path of Qt 6.4
    // (src/app/CMakeLists.txt).
    const QString module = QString::fromLatin1(this->module);
    // Only the exact name Qpos takes the short prefix; Qpos/Ordering begins with it but takes the
    // long one.
    const QString prefix = module == QLatin1String("Qpos") ? QStringLiteral("qrc:/")
                                                           : QStringLiteral("qrc:/qt-project.org/imports/");
    return QUrl(prefix + module + QLatin1Char('/') + nameText() + QStringLiteral(".qml"));
}

std::span<const ScreenInfo> screenTable() {
    return kScreens;
}

const ScreenInfo& screenInfo(Screens::Screen screen) {
    // The value must be one that has a row, as it is used as the index unchecked.
    return kScreens[static_cast<std::size_t>(screen)];
}

const ScreenInfo* screenNamed(const QString& name) {
    // The match is exact and case-sensitive, on the name without ".qml".
    for (const ScreenInfo& s : kScreens)
        if (name == QLatin1String(s.name)) return &s;
    return nullptr;
}

}  // namespace pos
