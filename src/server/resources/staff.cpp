#include "server/resources/staff.h"

#include <algorithm>

#include "core/user.h"
#include "server/auth.h"
#include "server/resources/sessions.h"

namespace pos::server {

void Staff::staffList(Ctx& c) {
    requireLevel(c, kCashier);
    const int fromLevel = std::max(User::levelOf(c.seg.at(3)), c.me().level);
    const std::int64_t expires = nowS() + kLoginCodeSeconds;
    WriteTxn t(db);
    t->prepare("DELETE FROM login_codes WHERE expires <= ?").args(nowS()).run();
    struct Row {
        std::int64_t id;
        std::string name, role;
    };
    std::vector<Row> rows;
    {
        // A deactivated account (its hash made unusable, "!" in front) is not staff any more:
        // no code may sign it in from the manager's screen.
        auto s = t->prepare(
            "SELECT id, name, role FROM users WHERE shop_id = ? AND pass_hash NOT LIKE '!%' ORDER BY id");
        s.args(c.shopId);
        while (s.step()) {
            Row r{s.i64(0), s.text(1), s.text(2)};
            if (User::levelOf(r.role) >= fromLevel) rows.push_back(std::move(r));
        }
    }
    Json list = Json::array();
    for (const auto& r : rows) {
        // Never another user's session token: a one-time code that "user/" + code turns
        // into a new session. Codes only on the manager's staff screen, and only for the less
        // privileged (or oneself): a cashier with the kitchen's code would have the kitchen's
        // rights.
        std::string code;
        const bool mayIssue = c.me().level <= kManager;
        if (mayIssue && (User::levelOf(r.role) > c.me().level || r.id == c.me().id)) {
            code = newToken();
            t->prepare("INSERT INTO login_codes(code_hash, user_id, expires) VALUES(?, ?, ?)")
                .args(Blob{tokenHash(code)}, r.id, expires)
                .run();
        }
        Json u = Json::object();
        u["id"] = r.id;
        u["name"] = r.name;
        u["status"] = hasSession(t.conn(), r.id) ? 1 : 0;
        u["role"] = r.role;
        u["shopId"] = c.shopId;
        u["apiToken"] = code;
        u["apiTokenExpires"] = code.empty() ? 0 : expires;
        list.push_back(std::move(u));
    }
    t.commit();
    c.json(list);
}

}  // namespace pos::server
