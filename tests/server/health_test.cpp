// GET /health: what it says about the backups, in each state, and from the running binary.

#include "server/health.h"

#include "support/server_fixture.h"
#include "support/server_process.h"

namespace pos::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(HealthBody, SaysWhatTheOwnerMustKnowAboutBackups) {
    const std::time_t now = 1767225600;  // 2026-01-01 00:00 UTC
    BackupInfo fresh{"/media/usb/pos-20251231T030000Z-nightly.db", now - 21 * 3600, "nightly", 1200, 4096};
    BackupInfo old = fresh;
    old.startedAt = now - 3 * 24 * 3600;
    struct Case {
        const char* name;
        bool sqlite;
        std::optional<BackupStatus> status;
        const char* wantStatus;
        const char* wantWarning;  // "" for none
    };
    const std::vector<Case> cases = {
        {"a fresh backup", true, BackupStatus{true, fresh, "", 0, false}, "ok", ""},
        {"too old", true, BackupStatus{true, old, "", 0, true}, "warning",
         "the last good backup is more than two days old"},
        {"none yet", true, BackupStatus{true, std::nullopt, "", 0, true}, "warning",
         "there is no good backup"},
        {"backups off", true, std::nullopt, "warning", "nightly backups are off (--backup-dir)"},
        {"PostgreSQL", false, std::nullopt, "ok", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HealthSource src;
        src.sqlite = c.sqlite;
        src.backups = [&] { return c.status; };
        src.now = [&] { return now; };
        const Json body = jr::parse(healthBody(src));
        EXPECT_EQ(body.value("status", ""), c.wantStatus);
        EXPECT_EQ(body["backup"].value("warning", ""), c.wantWarning);
        if (c.status && c.status->last) {
            const auto& last = body["backup"]["last"];
            EXPECT_EQ(last.value("file", ""), c.status->last->file.filename().string()) << "no folder shown";
            EXPECT_EQ(last.value("reason", ""), "nightly");
            EXPECT_EQ(last["orders"].get<int>(), 1200);
        }
    }
    HealthSource failing;
    failing.backups = [&] {
        return BackupStatus{true, fresh, "cannot write /media/usb: full", now - 60, false};
    };
    failing.now = [&] { return now; };
    const std::string text = healthBody(failing);
    EXPECT_EQ(text.find("/media/usb"), std::string::npos) << "an open path names no folder: " << text;
    EXPECT_EQ(jr::parse(text)["backup"].value("lastFailure", ""), "2025-12-31T23:59:00Z");
}

class HealthBinaryTest : public ServerTest {
protected:
    bool inProcessServer() const override { return false; }
    static Json health(int port) {
        httplib::Client c("127.0.0.1", port);
        auto r = c.Get("/health");
        EXPECT_TRUE(r);
        if (!r) return Json();
        EXPECT_EQ(r->status, 200);
        return jr::parse(r->body);
    }
};

TEST_F(HealthBinaryTest, ShowsTheLastGoodBackupOfTheRunningServer) {
    if (testingPostgres()) {
        ServerProcess server(dbTarget(), dir_ / "log.txt");
        ASSERT_TRUE(server.ready());
        EXPECT_EQ(health(server.port()).value("status", ""), "ok");
        return;
    }
    {
        ServerProcess server(dbTarget(), dir_ / "log-off.txt");
        ASSERT_TRUE(server.ready());
        EXPECT_EQ(health(server.port()).value("status", ""), "warning");
    }
    ServerProcess server(dbTarget(), dir_ / "log.txt", {"--backup-dir", (dir_ / "backups").string()});
    ASSERT_TRUE(server.ready());
    Json h;
    for (int i = 0; i < 600; ++i) {
        h = health(server.port());
        if (h.value("status", "") == "ok") break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(h.value("status", ""), "ok") << h.dump();
    EXPECT_EQ(h["backup"]["last"].value("reason", ""), "nightly");
    EXPECT_TRUE(fs::exists(dir_ / "backups" / h["backup"]["last"].value("file", "")));
}

}  // namespace
}  // namespace pos::server::test
