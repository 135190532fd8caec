// The payment screen as a cashier feels it, against qpos-server (demo shop) and the virtual
// printer, both on 127.0.0.1:
//   - BM_CheckBillToFirstFrame: from "check bill" (the screen pushed with a saved bill as
//     currentOrder) to the payment screen's first frame with its methods loaded (target under
//     100 ms);
//   - BM_CloseToReceiptJob: from "mark as paid" on a cash bill with change to the receipt job
//     written by the virtual printer, the server's close, the drawer pulse and the print
//     included (target under 300 ms).

#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_payment_service.h"
#include "app/backend/client_services.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/singletons.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_controller.h"
#include "app/payment/payment_services.h"
#include "app/shell/login_controller.h"
#include "app/shell/qml_modules.h"
#include "client/client.h"
#include "client/order_api.h"
#include "client/printing/printer_dispatch.h"
#include "support/wait.h"

namespace {

// Several callers pass a condition that is always false, which turns the wait into a plain pause
// of ms milliseconds.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
    return pos::bench::spinUntil(done, ms, 2);
}

// Blocks until the task is done and hands back its result. An exception is logged and becomes a
// default-constructed T, so T needs a default constructor and a failed step reaches the caller as
// an empty value.
template <class T>
T run(QCoro::Task<T> task) {
    std::optional<T> out;
    // The lambda captures nothing and takes the task and the result slot as parameters: a
    // coroutine keeps its parameters in its own frame, whereas captures would stay in the lambda
    // object. The reference to out holds because waitFor blocks until the coroutine ends.
    auto wrap = [](QCoro::Task<T> t, std::optional<T>& o) -> QCoro::Task<void> {
        try {
            o.emplace(co_await std::move(t));
        } catch (const std::exception& e) {
            qWarning() << "bench step failed:" << e.what();
        }
    };
    QCoro::waitFor(wrap(std::move(task), out));
    return out ? std::move(*out) : T{};
}

int freePort() {
    // Port 0 lets the system choose. The probe closes on return, which frees the number for the
    // server process.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct World {
    QTemporaryDir serverDir, printerDir, clientDir;
    QProcess server, printer;
    int serverPort = 0, printerPort = 0;
    std::unique_ptr<pos::Client> client;
    std::unique_ptr<pos::ClientSession> backend;
    std::unique_ptr<pos::ClientSessionState> state;
    std::unique_ptr<pos::ClientFloorService> floor;
    std::unique_ptr<pos::AppLocalizations> loc;
    std::unique_ptr<pos::AppShell> shell;
    std::unique_ptr<pos::ClientCartService> cart;
    std::unique_ptr<pos::ClientCatalogService> catalog;
    std::unique_ptr<pos::ClientOrderSender> sender;
    std::unique_ptr<pos::PrintDesk> desk;
    std::unique_ptr<pos::ClientPrinterService> printers;
    std::unique_ptr<pos::OrderingServices> services;
    std::unique_ptr<pos::ClientPaymentService> payment;
    std::unique_ptr<pos::PaymentServices> paymentServices;
    // Owned by World and deleted by hand in the destructor. The window is a root object of the
    // engine and goes with it.
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;
    bool ready = false;

    World() {
        serverPort = freePort();
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral(QPOS_SERVER_EXE), {"--db", serverDir.filePath("pos.sqlite"), "--listen",
                                                       "127.0.0.1:" + QString::number(serverPort),
                                                       "--seed-demo", "--demo-password", "bench-54"});
        printer.start(QStringLiteral(QPOS_TOOL_EXE),
                      {"vprinter", "--listen", "127.0.0.1:0", "--out", printerDir.path()});
        static const QRegularExpression said(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)\\n"));
        QString out;
        for (int i = 0; i < 100 && !printerPort; ++i) {
            printer.waitForReadyRead(100);
            out += QString::fromUtf8(printer.readAllStandardOutput());
            if (const auto m = said.match(out); m.hasMatch()) printerPort = m.captured(1).toInt();
        }
        const std::string base = "http://127.0.0.1:" + std::to_string(serverPort) + "/api/v3/";
        pos::ClientOptions co;
        co.dataDir = clientDir.path();
        co.config.liveApiHost = base;
        co.config.trainingApiHost = base;
        co.secrets = pos::SecretBackend::file;
        client = std::make_unique<pos::Client>(std::move(co));
        client->session().setDeviceSerialNumber(QStringLiteral("bench-till"));
        backend = std::make_unique<pos::ClientSession>(*client);
        state = std::make_unique<pos::ClientSessionState>(*client);
        floor = std::make_unique<pos::ClientFloorService>(*client);
        loc = std::make_unique<pos::AppLocalizations>();
        loc->load({});
        shell = std::make_unique<pos::AppShell>(loc.get());
        shell->setImmersive(false);
        cart = std::make_unique<pos::ClientCartService>(*client);
        catalog = std::make_unique<pos::ClientCatalogService>(*client);
        sender = std::make_unique<pos::ClientOrderSender>(*client);
        desk = std::make_unique<pos::PrintDesk>(client->session(), [this] { return client->nowMs(); });
        printers = std::make_unique<pos::ClientPrinterService>(*client, *desk);
        services =
            std::make_unique<pos::OrderingServices>(cart.get(), catalog.get(), sender.get(), printers.get());
        payment = std::make_unique<pos::ClientPaymentService>(*client, *desk);
        paymentServices = std::make_unique<pos::PaymentServices>(payment.get());
        pos::AppSingletons::set(backend.get(), shell.get(), loc.get());
        pos::SessionState::set(state.get());
        pos::FloorService::set(floor.get());
        pos::OrderingServices::set(services.get());
        pos::PaymentServices::set(paymentServices.get());
        ready = printerPort > 0 && signIn();
    }
    ~World() {
        delete engine;
        pos::PaymentServices::set(nullptr);
        pos::OrderingServices::set(nullptr);
        pos::FloorService::set(nullptr);
        pos::AppSingletons::set(nullptr, nullptr, nullptr);
        pos::SessionState::set(nullptr);
        printer.kill();
        printer.waitForFinished(3000);
        server.kill();
        server.waitForFinished(3000);
    }

    bool signIn() {
        // A sign-in before the server answers would mark the session offline: wait for it.
        bool up = false;
        for (int i = 0; i < 200 && !up; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(serverPort));
            up = probe.waitForConnected(100);
            if (!up) spinUntil([] { return false; }, 50);
        }
        pos::LoginController login;
        login.setProperty("shell", QVariant::fromValue(shell.get()));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", QStringLiteral("cashier@demo.quorvel.example"));
        login.setProperty("password", QStringLiteral("bench-54"));
        QCoro::waitFor(login.runSignIn());
        if (!client->session().currentUser()) return false;
        pos::PosPrinter till;
        till.name = "Till";
        till.ip = "127.0.0.1";
        till.port = printerPort;
        till.printReceipt = true;
        till.openDrawer = true;
        till.connect = true;
        till.status = 1;
        pos::setSessionPrinters(client->session(), {till});
        // Saved too: screens that reload the printers find it.
        pos::saveToPref(client->prefs(), {till});
        return true;
    }

    // A bill of two dishes saved on the server, as currentOrder.
    pos::Order savedBill() {
        pos::Session& s = client->session();
        const pos::Area area = s.globalAreas().at(0);
        const pos::ShopTable table = s.globaltables().at(area.id).at(0);
        pos::Order order = pos::Order::init(client->store().nextLocalOrderId(), table, area.name);
        // The loops take the first two items in map order that have a price above zero and a
        // productType other than 1. A menu with fewer such items gives a shorter bill.
        int added = 0;
        for (const auto& [cat, items] : s.globalCategoryItem())
            for (const auto& item : items)
                if (item.productType != 1 && item.price > 0 && added < 2) {
                    order.items.push_back(
                        pos::CartItem::fromCatItem(item, "", QDateTime::currentMSecsSinceEpoch()));
                    ++added;
                }
        order.updateTotal(s.currentShop()->setting);
        pos::Order saved = run(pos::upsertOrders(*client, order));
        // The order that came back from the save becomes current, not the local one built above.
        s.setCurrentOrder(saved);
        return saved;
    }

    // Counts the printer's files by name, 1.txt, 2.txt and so on, and stops at the first number
    // that is missing. With 1.txt to 4.txt present it returns 4, because 5.txt does not exist.
    int jobs() const {
        int n = 0;
        while (
            QFile::exists(QDir(printerDir.path()).filePath(QString::number(n + 1) + QStringLiteral(".txt"))))
            ++n;
        return n;
    }

    bool openWindow() {
        if (window) return true;
        engine = new QQmlApplicationEngine;
        engine->load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
        if (engine->rootObjects().isEmpty()) return false;
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!window) return false;
        shell->routePushAndRemoveUntil(pos::Screens::FloorPlan);
        spinUntil([] { return false; }, 500);
        return true;
    }
};

World* g_world = nullptr;

// Built on the first call, when main has already created the application object, and kept for
// later calls. Both benchmarks call it ahead of their loops, so starting the processes is not
// timed.
World* world() {
    if (!g_world) g_world = new World;
    return g_world;
}

void BM_CheckBillToFirstFrame(benchmark::State& state) {
    World& w = *world();
    if (!w.ready || !w.openWindow()) {
        state.SkipWithError("server, printer or window not ready");
        return;
    }
    w.savedBill();
    for (auto _ : state) {
        bool framed = false;
        auto frame = QObject::connect(w.window, &QQuickWindow::frameSwapped, [&] { framed = true; });
        w.shell->push(pos::Screens::Payment);
        pos::PaymentController* screen = nullptr;
        const bool ok = spinUntil([&] {
            if (!screen)
                screen = w.window->findChild<pos::PaymentController*>(QStringLiteral("paymentController"));
            if (screen && screen->state() == 1 && framed) return true;
            if (screen && screen->state() == 1) framed = false;  // a frame drawn after the methods came
            return false;
        });
        QObject::disconnect(frame);
        if (!ok) {
            state.SkipWithError("the payment screen did not show");
            return;
        }
        state.PauseTiming();
        w.shell->pop();
        spinUntil(
            [&] {
                return !w.window->findChild<pos::PaymentController*>(QStringLiteral("paymentController"));
            },
            3000);
        spinUntil([] { return false; }, 50);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckBillToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_CloseToReceiptJob(benchmark::State& state) {
    World& w = *world();
    if (!w.ready) {
        state.SkipWithError("server or printer not ready");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.savedBill();
        pos::PaymentController ctl;
        ctl.setProperty("backend", QVariant::fromValue<pos::Backend*>(w.backend.get()));
        ctl.setProperty("session", QVariant::fromValue<pos::SessionState*>(w.state.get()));
        ctl.setProperty("shell", QVariant::fromValue(w.shell.get()));
        ctl.setProperty("service", QVariant::fromValue<pos::PaymentService*>(w.payment.get()));
        ctl.setSelectLockMs(0);
        int dialog = 0;
        QObject::connect(&ctl, &pos::PaymentController::dialogRequested,
                         [&](int id, pos::Dialog, const QVariantMap&) { dialog = id; });
        ctl.start();
        spinUntil([&] { return ctl.state() == 1; });
        ctl.chooseMethod();
        ctl.answer(dialog, QStringLiteral("0"));  // Cash, the demo shop's first method
        ctl.setPrintReceipt(true);
        ctl.setPrintPayReceipt(false);
        ctl.chooseSuggestion(ctl.suggestions().back());
        const int before = w.jobs();
        state.ResumeTiming();
        ctl.markAsPaid();
        // The drawer pulse and the receipt: two jobs.
        if (!spinUntil([&] { return w.jobs() >= before + 2; }, 10000)) {
            qWarning() << "close: state" << ctl.state() << "chosen" << ctl.methodChosen() << "saving"
                       << ctl.saving() << "closed" << ctl.closed() << "jobs" << w.jobs() << before
                       << ctl.received();
            state.SkipWithError("no receipt job");
            return;
        }
        state.PauseTiming();
        ctl.stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseToReceiptJob)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, which reads it. A platform already
    // named in the environment wins; otherwise the run needs no display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Qt Quick Controls takes its style when the first QML using it loads, so it is set before any
    // World opens a window.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done while app still exists, as the QML engine and window must not outlive it. The pointer
    // is still null if no benchmark asked for a World, and deleting null does nothing.
    delete g_world;  // stops the server and the printer
    return 0;
}
