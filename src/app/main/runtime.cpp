/*
 * Builds the client, its services and the shell in dependency order, publishes them to the UI as
 * process-wide instances, and runs the event loop. main() calls answerInfoOptions() before a
 * display is needed, then constructs the runtime, lets prepare() set up the engine, loads the UI
 * and hands over to exec(). Parts owns the objects and the published instances are borrowed
 * pointers, so construction and destruction order matter. In a self-test the message handler and
 * exec() share the counter that decides the exit code.
 */
#include "app/main/runtime.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTimer>

#include "app/back_office/back_office_service.h"
#include "app/back_office/sales_tax_service.h"
#include "app/backend/client_back_office.h"
#include "app/backend/client_floor_service.h"
#include "app/backend/client_kitchen_service.h"
#include "app/backend/client_payment_service.h"
#include "app/backend/client_printer_setup.h"
#include "app/backend/client_sales_tax.h"
#include "app/backend/client_services.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/backend/client_settings_service.h"
#include "app/backend/picture_cache.h"
#include "app/backend/ready_feed.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/connection_watch.h"
#include "app/common/ready_board.h"
#include "app/common/singletons.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_services.h"
#include "app/settings/settings_service.h"
#include "client/client.h"
#include "client/connectivity.h"

Q_LOGGING_CATEGORY(lcRuntime, "qpos.runtime")

namespace pos {

namespace {
// The command line wins over the environment, even with an empty value: "--data-dir=" gives an
// empty string and QPOS_DATA_DIR is not read.
QString option(const QCommandLineParser& p, const QCommandLineOption& o, const char* env) {
    return p.isSet(o) ? p.value(o) : qEnvironmentVariable(env);
}

// The command line of qpos, shared by the full start and the display-free --help/--version.
struct Options {
    QCommandLineOption config{QStringLiteral("config"), QStringLiteral("AppConfig JSON file."),
                              QStringLiteral("path")};
    QCommandLineOption dataDir{QStringLiteral("data-dir"), QStringLiteral("Local store folder."),
                               QStringLiteral("dir")};
    QCommandLineOption windowed{QStringLiteral("windowed"), QStringLiteral("Do not start full screen.")};
    QCommandLineOption selfTest{QStringLiteral("self-test"), QStringLiteral("Load the UI and exit.")};

    void addTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(QString::fromUtf8(kAppTitle) +
                                         QStringLiteral(" point-of-sale client. The developer log is quiet "
                                                        "unless QT_LOGGING_RULES switches categories on "
                                                        "(for example \"pos.*.debug=true\")."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({config, dataDir, windowed, selfTest});
    }
};

// Needed before the version is printed and before QStandardPaths is asked for the cache folder,
// whose path is built from these names: changing either one moves the picture cache to a new
// folder.
void setIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("qpos"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersionText));
}

int warningsSeen = 0;
QtMessageHandler previousHandler = nullptr;

// The self-test fails on any warning the QML engine prints.
void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    // The text is searched as well as the category, so a message under another category still
    // counts as QML when it names a file, as "Main.qml:12: ..." under "default" does.
    const bool fromQml = category == QLatin1String("qml") || category == QLatin1String("js") ||
                         category.startsWith(QLatin1String("qt.qml")) ||
                         category.startsWith(QLatin1String("qt.quick")) ||
                         message.contains(QLatin1String(".qml"));
    if (type >= QtWarningMsg && fromQml) ++warningsSeen;
    if (previousHandler) previousHandler(type, context, message);
}
}  // namespace

// Members are destroyed in reverse order of declaration, so the client goes last, after the
// services built on it. The constructor fills them in a different order (the print desk after the
// order sender, the tick near the end), but only the order here decides destruction.
struct AppRuntime::Parts {
    std::unique_ptr<Client> client;
    std::unique_ptr<ConnectivityTick> tick;
    std::unique_ptr<AppLocalizations> localizations;
    std::unique_ptr<AppShell> shell;
    // After the shell it reports to, before the services that print through it.
    std::unique_ptr<PrintDesk> printDesk;
    std::unique_ptr<ClientSession> backend;
    std::unique_ptr<ClientSessionState> state;
    std::unique_ptr<ClientFloorService> floor;
    std::unique_ptr<ClientKitchenService> kitchen;
    std::unique_ptr<ReadyBoard> ready;
    std::unique_ptr<PictureCache> pictures;
    std::unique_ptr<ClientCartService> cart;
    std::unique_ptr<ClientCatalogService> catalog;
    std::unique_ptr<ClientOrderSender> sender;
    std::unique_ptr<ClientPrinterService> printers;
    std::unique_ptr<OrderingServices> services;
    std::unique_ptr<ClientPaymentService> payment;
    std::unique_ptr<PaymentServices> paymentServices;
    std::unique_ptr<ClientPrinterSetupService> printerSetupService;
    std::unique_ptr<PrinterSetup> printerSetup;
    std::unique_ptr<ClientSalesTax> salesTaxService;
    std::unique_ptr<SalesTax> salesTax;
    std::unique_ptr<ClientBackOffice> backOfficeService;
    std::unique_ptr<BackOffice> backOffice;
    std::unique_ptr<ClientSettingsService> settings;
    std::unique_ptr<SettingsServices> settingsServices;
    bool selfTest = false;
};

// Compares whole arguments by hand, since no application object exists yet for the parser to use.
// Combined short options such as "-hv" do not match and are left to the constructor's parser.
void AppRuntime::answerInfoOptions(int argc, char* argv[]) {
    bool asked = false;
    for (int i = 1; i < argc && !asked; ++i) {
        const QByteArray arg(argv[i]);
        // "--" ends the options: in "qpos -- --help" the last word is a plain argument, so the
        // normal start goes on.
        if (arg == "--") break;
        asked = arg == "-h" || arg == "-?" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
                arg == "--version";
    }
    if (!asked) return;
    // A QCoreApplication needs no display, unlike the QGuiApplication that main() creates once
    // this method returns.
    QCoreApplication app(argc, argv);
    setIdentity();
    QCommandLineParser parser;
    // The temporary may go at once, because the parser keeps its own copies of the options.
    Options().addTo(parser);
    parser.process(app);  // prints the answer and exits
}

AppRuntime::AppRuntime(QGuiApplication& app) : parts_(std::make_unique<Parts>()) {
    // Quiet by default: a till's log shows warnings, not every request and answer. Rules given
    // in QT_LOGGING_RULES (or QT_LOGGING_CONF) are read after these and win.
    QLoggingCategory::setFilterRules(
        QStringLiteral("pos.*.debug=false\npos.*.info=false\nqpos.*.debug=false\nqpos.*.info=false"));
    setIdentity();
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kAppTitle));

    QCommandLineParser parser;
    const Options opts;
    opts.addTo(parser);
    const QCommandLineOption& config = opts.config;
    const QCommandLineOption& dataDir = opts.dataDir;
    const QCommandLineOption& windowed = opts.windowed;
    const QCommandLineOption& selfTest = opts.selfTest;
    // Ends the process with a message on an unknown option or a missing value, so nothing below is
    // built for a mistyped option.
    parser.process(app);
    parts_->selfTest = parser.isSet(selfTest);
    // Installed before the client and the UI exist, so that their messages pass through the
    // counter too.
    if (parts_->selfTest) previousHandler = qInstallMessageHandler(countWarnings);

    ClientOptions options;
    options.dataDir = option(parser, dataDir, "QPOS_DATA_DIR");
    // A configuration that cannot be read is logged but not fatal: options.config keeps its
    // default and the start goes on. An empty path skips the load.
    if (const QString path = option(parser, config, "QPOS_CONFIG"); !path.isEmpty()) {
        try {
            options.config = AppConfig::load(path.toStdString());
        } catch (const std::exception& e) {
            qCWarning(lcRuntime) << "cannot read the configuration" << path << e.what();
        }
    }
    parts_->client = std::make_unique<Client>(std::move(options));
    // Runs a nested event loop until the secrets are loaded, so the steps below start only after
    // that task has finished.
    QCoro::waitFor(parts_->client->prefs().loadSecrets());

    parts_->localizations = std::make_unique<AppLocalizations>();
    try {
        parts_->localizations->load(parts_->client->prefs().loadText(QStringLiteral("language")));
    } catch (const std::exception& e) {
        qCWarning(lcRuntime) << e.what();
        // An empty language name replaces a stored one that cannot be loaded, so a bad choice does
        // not end the start.
        parts_->localizations->load({});
    }
    parts_->shell = std::make_unique<AppShell>(parts_->localizations.get());
    // Full screen needs all three conditions. The variable must be exactly "1" to prevent it:
    // QPOS_WINDOWED=true still starts full screen.
    parts_->shell->setImmersive(!parser.isSet(windowed) &&
                                qEnvironmentVariable("QPOS_WINDOWED") != QLatin1String("1") &&
                                !parts_->selfTest);
    parts_->shell->setDownloadPage(QString::fromStdString(parts_->client->config().downloadPage));
    parts_->backend = std::make_unique<ClientSession>(*parts_->client);
    AppSingletons::set(parts_->backend.get(), parts_->shell.get(), parts_->localizations.get());
    parts_->state = std::make_unique<ClientSessionState>(*parts_->client);
    SessionState::set(parts_->state.get());
    watchStorage(*parts_->backend, *parts_->shell);
    parts_->floor = std::make_unique<ClientFloorService>(*parts_->client);
    FloorService::set(parts_->floor.get());
    parts_->kitchen = std::make_unique<ClientKitchenService>(*parts_->client);
    KitchenService::set(parts_->kitchen.get());
    parts_->ready = std::make_unique<ReadyBoard>();
    ReadyBoard::set(parts_->ready.get());
    feedReadyBoard(*parts_->client, *parts_->ready);
    parts_->pictures = std::make_unique<PictureCache>(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pictures"));
    // The print desk's callbacks capture these two, so the client and the shell must outlive the
    // desk; their place above it in Parts ensures that.
    Client& client = *parts_->client;
    AppShell* shell = parts_->shell.get();
    parts_->cart = std::make_unique<ClientCartService>(client, parts_->pictures.get());
    parts_->catalog = std::make_unique<ClientCatalogService>(client);
    parts_->sender = std::make_unique<ClientOrderSender>(client);
    // The device's one print desk: every service that prints shares its links.
    parts_->printDesk = std::make_unique<PrintDesk>(
        client.session(), [&client] { return client.nowMs(); },
        [shell](const QString& text, int ms) { shell->showScaffoldMessage(AppShell::red(), text, ms); });
    PrintDesk& desk = *parts_->printDesk;
    parts_->printers = std::make_unique<ClientPrinterService>(client, desk);
    parts_->services = std::make_unique<OrderingServices>(parts_->cart.get(), parts_->catalog.get(),
                                                          parts_->sender.get(), parts_->printers.get());
    OrderingServices::set(parts_->services.get());
    // The floor service was built before the print desk existed, so its printers come through a
    // setter once they are ready.
    parts_->floor->setPrinters(parts_->printers.get());
    parts_->payment = std::make_unique<ClientPaymentService>(client, desk);
    parts_->paymentServices = std::make_unique<PaymentServices>(parts_->payment.get());
    PaymentServices::set(parts_->paymentServices.get());
    parts_->printerSetupService = std::make_unique<ClientPrinterSetupService>(client, desk);
    parts_->printerSetup = std::make_unique<PrinterSetup>(parts_->printerSetupService.get());
    PrinterSetup::set(parts_->printerSetup.get());
    parts_->salesTaxService = std::make_unique<ClientSalesTax>(client, desk);
    parts_->salesTax = std::make_unique<SalesTax>(parts_->salesTaxService.get(), parts_->state.get());
    SalesTax::set(parts_->salesTax.get());
    parts_->backOfficeService = std::make_unique<ClientBackOffice>(client, desk);
    parts_->backOffice = std::make_unique<BackOffice>(parts_->backOfficeService.get(), parts_->state.get());
    BackOffice::set(parts_->backOffice.get());
    parts_->settings = std::make_unique<ClientSettingsService>(client);
    parts_->settingsServices = std::make_unique<SettingsServices>(parts_->settings.get());
    SettingsServices::set(parts_->settingsServices.get());

    // The first tick runs one interval after start, so the splash screen's checks run with
    // the initial time-out of 10 seconds.
    parts_->tick = std::make_unique<ConnectivityTick>(*parts_->client);
    parts_->tick->start();

    // Qt Quick Controls fixes its style when its QML is first loaded, so this must run before
    // main() calls engine.load().
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

// The body runs before parts_ is destroyed, so the pointers cleared here turn null while their
// objects still exist. main() declares the engine after the runtime, so the engine and its QML
// objects are already gone by then.
AppRuntime::~AppRuntime() {
    AppSingletons::set(nullptr, nullptr, nullptr);
    SessionState::set(nullptr);
    OrderingServices::set(nullptr);
    FloorService::set(nullptr);
    KitchenService::set(nullptr);
    PaymentServices::set(nullptr);
    PrinterSetup::set(nullptr);
    SalesTax::set(nullptr);
    SettingsServices::set(nullptr);
    BackOffice::set(nullptr);
}

void AppRuntime::prepare(QQmlApplicationEngine& engine) {
    // The engine does not take ownership of the factory, so the picture cache has to outlive it.
    engine.setNetworkAccessManagerFactory(parts_->pictures.get());
}

int AppRuntime::exec(QQmlApplicationEngine& engine) {
    // load() returns no result; an empty list of root objects is how its failure shows. Code 1
    // keeps this case apart from the self-test's 2.
    if (engine.rootObjects().isEmpty()) {
        qCCritical(lcRuntime) << "the user interface could not be loaded";
        return 1;
    }
    if (parts_->selfTest) {
        // Lets the UI run for 1.5 seconds, then turns the counter into the exit code: 0 stays 0,
        // while a count of 3 becomes 2.
        QTimer::singleShot(1500, qApp, [] { QCoreApplication::exit(warningsSeen == 0 ? 0 : 2); });
        const int code = QGuiApplication::exec();
        // Goes to the default category, which the quiet rules for "pos.*" and "qpos.*" do not
        // cover, so the result is still printed.
        qInfo("self-test: %s (%d warnings)", code == 0 ? "passed" : "failed", warningsSeen);
        return code;
    }
    return QGuiApplication::exec();
}

}  // namespace pos
