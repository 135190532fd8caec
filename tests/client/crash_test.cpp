// The order store survives being killed. A child process saves, edits, closes and uploads
// orders against a local order server and writes every save it was told was accepted to a
// journal; it is killed with SIGKILL at a random moment, 200 times, and the store is reopened
// after each kill: no stored file is torn, every accepted save is on the server or still
// queued, and at the end the queue drains to a server that holds each order exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include "client/order_api.h"
#include "client/order_queue.h"
#include "client/working_copy.h"
#include "core/document_journal.h"
#include "support/client_fixture.h"
#include "support/crash_child.h"
#include "support/order_server.h"
#include "support/run.h"

namespace fs = std::filesystem;
using namespace pos;
using namespace pos::test;
using namespace std::chrono_literals;

namespace {

const char* const kChildFlag = "QPOS_CRASH_CHILD";

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<Client> openClient(const QString& dataDir, const std::string& apiBase) {
    ClientOptions o;
    o.dataDir = dataDir;
    o.config.liveApiHost = apiBase;
    o.config.trainingApiHost = apiBase;
    o.secrets = SecretBackend::file;
    auto c = std::make_unique<Client>(std::move(o));
    User u;
    u.id = 7;
    u.shopId = 1;
    u.name = "Ann";
    u.role = "manager";
    u.level = kManager;
    u.apiToken = "tok";
    c->session().setCurrentUser(u);
    Shop shop = Shop::placeholder();
    shop.id = 1;
    c->session().setCurrentShop(shop);
    c->session().setDeviceSerialNumber("crash-device");
    c->session().setApiTimeoutSeconds(10);
    return c;
}

// "tag:v7" -> ("tag", 7).
std::pair<std::string, int> noteOf(const Json& order) {
    const std::string note = jr::text(order, "notebill");
    const auto colon = note.find(":v");
    if (colon == std::string::npos) return {note, 0};
    return {note.substr(0, colon), std::atoi(note.c_str() + colon + 2)};
}

struct Accepted {
    int version = 0;
    bool closed = false;
};

std::map<std::string, Accepted> readJournal(const std::string& path) {
    std::map<std::string, Accepted> last;
    std::ifstream in(path);
    std::string tag;
    int version = 0, closed = 0;
    while (in >> tag >> version >> closed) last[tag] = Accepted{version, closed != 0};
    return last;
}

// Whether `doc` holds the accepted save `a` of its order, or a later one.
bool covers(const Json& doc, const Accepted& a) {
    if (noteOf(doc).second < a.version) return false;
    return !a.closed || doc.value("status", Json(0)) == 1;
}

}  // namespace

namespace pos::test {

bool isCrashChild() {
    return qEnvironmentVariableIsSet(kChildFlag);
}

int crashChildMain() {
    const QString dir = qEnvironmentVariable("QPOS_CRASH_DIR");
    const std::string api = qEnvironmentVariable("QPOS_CRASH_API").toStdString();
    const std::string runNo = qEnvironmentVariable("QPOS_CRASH_RUN").toStdString();
    const int journal = ::open(qEnvironmentVariable("QPOS_CRASH_JOURNAL").toLocal8Bit().constData(),
                               O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (dir.isEmpty() || api.empty() || journal < 0) return 2;
    auto c = openClient(dir, api);
    c->api().setDeadlineOverride(300ms);
    Session& s = c->session();
    std::mt19937 rng(static_cast<unsigned>(std::stoul(runNo)) * 7919u + 1u);
    auto uniform = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };

    struct Mine {
        std::string tag;
        Order screen;
        int version = 0;
        bool clean = false;
        bool closed = false;
    };
    std::vector<Mine> orders;
    std::int64_t nextItem = 1;
    auto note = [&](const Mine& m) {
        const std::string line =
            m.tag + " " + std::to_string(m.version) + " " + (m.closed ? "1" : "0") + "\n";
        if (::write(journal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
        ::fsync(journal);
    };
    auto save = [&](Mine& m) {
        ++m.version;
        m.screen.notebill = m.tag + ":v" + std::to_string(m.version);
        CartItem l;
        l.id = nextItem++;
        l.name = "Dish " + std::to_string(l.id);
        l.qty = 1;
        l.price = 40;
        l.status = "create";
        l.createTS = l.id;
        m.screen.items.push_back(l);
        m.clean = false;
        s.setCurrentOrder(m.screen);
        WorkingCopy(*c).save(m.screen);
        Order o = m.screen;
        try {
            test::run(upsertOrders(*c, o));
        } catch (const Error&) {
            return;
        }
        m.screen = o;
        m.clean = true;
        note(m);
    };

    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    test::run(uploadQueue(*c));  // what the first tick after a start does
    for (int k = 0;; ++k) {
        const double r = uniform();
        if (r < 0.3 || orders.empty()) {
            Mine m;
            m.tag = "r" + runNo + "o" + std::to_string(k);
            ShopTable table;
            table.id = 1 + static_cast<std::int64_t>(rng() % 4);
            m.screen = Order::init(c->store().nextLocalOrderId(), table, "Hall");
            orders.push_back(m);
            save(orders.back());
            continue;
        }
        Mine& m = orders[rng() % orders.size()];
        if (r < 0.6) {
            if (!m.closed) save(m);
        } else if (r < 0.7) {
            if (m.closed || !m.clean) continue;
            Order bill = m.screen;
            bill.payment = {OrderPayment{.method = "Cash", .recvAmount = 100, .closepay = "normal"}};
            bill.status = "close";
            s.setCurrentOrder(bill);
            if (test::run(patchOrderKeys(
                    *c, bill, {"payment", "change", "status", "logs", "table", "delivery_method"}))) {
                m.closed = true;
                note(m);
            }
        } else if (r < 0.85) {
            test::run(uploadQueue(*c));
        } else if (r < 0.92) {
            s.setApiTimeoutSeconds(s.online() ? 0 : 10);
        } else {
            settle(1 + static_cast<int>(rng() % 5));
        }
    }
}

}  // namespace pos::test

TEST(StoreCrash, KilledDuringSavesAndUploadsLosesNothing) {
    const int kKills = 200;
    OrderServer server(11);
    OrderServer::Faults faults;
    faults.serverError = 0.03;
    faults.lateAnswer = 0.05;  // taken, but the answer comes too late
    faults.late = 500ms;
    faults.maxDelay = 15ms;
    server.setFaults(faults);

    QTemporaryDir work(TestClient::memoryDirTemplate());
    const QString dataDir = QDir(work.path()).filePath("data");
    const std::string journal = QDir(work.path()).filePath("journal").toStdString();
    ASSERT_TRUE(QDir().mkpath(dataDir));
    std::mt19937 rng(4242);
    int tornFiles = 0, leftoverTemporaries = 0, lostSaves = 0;

    for (int kill = 0; kill < kKills; ++kill) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildFlag, "1");
        env.insert("QPOS_CRASH_DIR", dataDir);
        env.insert("QPOS_CRASH_API", QString::fromStdString(server.apiBase()));
        env.insert("QPOS_CRASH_JOURNAL", QString::fromStdString(journal));
        env.insert("QPOS_CRASH_RUN", QString::number(kill));
        env.insert("QT_LOGGING_RULES", "*=false");
        child.setProcessEnvironment(env);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted(5000));
        // Killed at a random moment of its work, which starts once its store is open.
        ASSERT_TRUE(child.waitForReadyRead(10000));
        const int lifeMs = std::uniform_int_distribution<int>(5, 300)(rng);
        ASSERT_FALSE(child.waitForFinished(lifeMs))
            << "the child ended on its own, exit code " << child.exitCode();
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished(5000);

        // Every stored file reads whole; writes under way leave only their temporary files.
        for (const auto& e : fs::recursive_directory_iterator(dataDir.toStdString())) {
            if (!e.is_regular_file()) continue;
            const std::string name = e.path().filename().string();
            if (journal::idOfSlot(name)) continue;  // a document's journal slot, checked below
            if (name[0] == '.') {
                ++leftoverTemporaries;
                continue;
            }
            // Not documents: the preferences (with the temporary file a cut QSettings write
            // leaves beside them), the credentials file and lock files.
            if (name.rfind("preferences.ini", 0) == 0 || name == "secrets.json" ||
                name.find(".lock") != std::string::npos)
                continue;
            std::ifstream in(e.path());
            std::stringstream text;
            text << in.rdbuf();
            const Json j = Json::parse(text.str(), nullptr, false);
            if (!j.is_object()) {
                ++tornFiles;
                ADD_FAILURE() << "torn file " << e.path() << " after kill " << kill;
            }
        }

        // Every save the child was told was accepted is on the server or still queued.
        LocalStore reopened(dataDir, SecretBackend::file);
        // Opening the store sweeps what cut writes left; journal slots stay beside their documents.
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dataDir.toStdString() + "/documents", ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const auto slotOf = journal::idOfSlot(name);
            if (slotOf ? !fs::exists(it->path().parent_path() / *slotOf) : name[0] == '.')
                ADD_FAILURE() << "left behind: " << it->path();
        }
        std::map<std::string, std::vector<Json>> copies;
        for (const auto& [id, doc] : server.orders()) copies[noteOf(doc).first].push_back(doc);
        for (const auto& [path, doc] : reopened.docs().loadAllFromCollection("orderQueue"))
            copies[noteOf(doc).first].push_back(doc);
        for (const auto& [tag, accepted] : readJournal(journal)) {
            bool kept = false;
            for (const Json& doc : copies[tag]) kept = kept || covers(doc, accepted);
            if (!kept) {
                ++lostSaves;
                ADD_FAILURE() << tag << " version " << accepted.version << " lost after kill " << kill;
            }
        }
        if (HasFailure()) break;
    }

    // The queue drains to a server that holds every order once, with its last accepted save.
    server.setFaults(OrderServer::Faults{});
    auto c = openClient(dataDir, server.apiBase());
    for (int i = 0; i < 200 && (c->store().queueSize() > 0 || c->store().kitchenPushCount() > 0); ++i) {
        run(uploadQueue(*c));
        settle(10);
    }
    settle(300);
    EXPECT_EQ(c->store().queueSize(), 0);
    EXPECT_EQ(c->store().kitchenPushCount(), 0);
    EXPECT_EQ(c->store().refusedCount(), 0);
    std::map<std::string, std::vector<Json>> byTag;
    for (const auto& [id, doc] : server.orders()) byTag[noteOf(doc).first].push_back(doc);
    for (const auto& [tag, docs] : byTag)
        EXPECT_EQ(docs.size(), 1u) << tag << " is on the server more than once";
    const auto journaled = readJournal(journal);
    for (const auto& [tag, accepted] : journaled) {
        SCOPED_TRACE(tag);
        ASSERT_EQ(byTag[tag].size(), 1u);
        EXPECT_TRUE(covers(byTag[tag].front(), accepted));
    }
    std::cout << kKills << " kills, " << journaled.size() << " orders accepted, " << byTag.size()
              << " on the server, " << leftoverTemporaries << " temporary files left by cut writes, "
              << tornFiles << " torn files, " << lostSaves << " lost saves\n";
}
