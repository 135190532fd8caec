// The log-in limits on their own, on a clock the test moves: guessing backs off, the owner's
// devices do not, and two spellings of one e-mail are one account.

#include <gtest/gtest.h>

#include "server/limits.h"
#include "server/login_guard.h"

namespace pos::server::test {
namespace {

using Clock = LoginGuard::Clock;
using namespace std::chrono_literals;
namespace L = limits;

TEST(CanonicalEmail, SpellingsOfOneAddressAreOne) {
    const struct {
        const char* a;
        const char* b;
    } same[] = {
        {"Cashier@Demo.Example", "cashier@demo.example"},
        {"\u212Aitchen@demo.example", "kitchen@demo.example"},  // KELVIN SIGN
        {"\uFF43ashier@demo.example", "cashier@demo.example"},  // fullwidth c
        {"\u0130nfo@demo.example", "i\u0307nfo@demo.example"},  // capital I with dot
        {" cashier@demo.example ", "cashier@demo.example"},
    };
    for (const auto& c : same) EXPECT_EQ(canonicalEmail(c.a), canonicalEmail(c.b)) << c.a;
    EXPECT_NE(canonicalEmail("\u0130nfo@demo.example"), canonicalEmail("info@demo.example"));
    EXPECT_NE(canonicalEmail("cashier@demo.example"), canonicalEmail("cashier2@demo.example"));
}

class LoginGuardTest : public ::testing::Test {
protected:
    // One wrong password from `address`, as the handler runs it; the seconds admit asked to wait.
    int fail(const std::string& address, const std::string& account = "cashier") {
        const bool k = g.known(address, account, {});
        const int wait = g.admit(address, account, k, now);
        if (wait == 0) g.record(address, account, k, false, now);
        return wait;
    }
    int tryKnown(const std::string& address, const std::string& key = {}) {
        return g.admit(address, "cashier", g.known(address, "cashier", key), now);
    }

    LoginGuard g;
    Clock::time_point now = Clock::now();
};

// An attacker who sends one wrong password each time the back-off ends, from other addresses,
// never holds back the cashier's till, which signed in before.
TEST_F(LoginGuardTest, FailuresElsewhereDoNotHoldBackAKnownDevice) {
    const std::string till = "10.0.0.5";
    ASSERT_EQ(tryKnown(till), 0);
    const std::string key = g.record(till, "cashier", false, true, now);
    EXPECT_FALSE(key.empty());
    int heldBack = 0;
    for (int i = 0; i < 400; ++i) {
        const int wait = fail("10.0.1." + std::to_string(i % 50));
        heldBack += wait > 0;
        now += std::chrono::seconds(std::max(wait, 1));
        if (i % 10 == 0) {
            ASSERT_EQ(tryKnown(till), 0) << "after " << i << " failures elsewhere";
        }
    }
    EXPECT_GT(heldBack, 0) << "the guessing was never held back";
    for (int i = 0; fail("10.0.8." + std::to_string(i)) == 0; ++i) ASSERT_LT(i, 10);
    EXPECT_EQ(tryKnown(till), 0);
    // Its device key counts from another address too (a tablet whose address changed), for
    // its own account only.
    EXPECT_TRUE(g.known("10.0.9.9", "cashier", key));
    EXPECT_FALSE(g.known("10.0.9.9", "manager", key));
    EXPECT_FALSE(g.known("10.0.9.9", "cashier", "another key"));
    EXPECT_EQ(tryKnown("10.0.9.9", key), 0);
    EXPECT_GT(tryKnown("10.0.9.9"), 0) << "unknown addresses are held back meanwhile";
}

TEST_F(LoginGuardTest, BackOffIsCountedPerAccountAndAddress) {
    for (int i = 0; i < L::kLoginFreeFailures; ++i) EXPECT_EQ(fail("10.0.1.1"), 0) << i;
    EXPECT_GT(fail("10.0.1.1"), 0) << "the guessing address backs off";
    EXPECT_EQ(fail("10.0.1.2"), 0) << "another address is not held back by it";
    EXPECT_EQ(fail("10.0.1.1", "manager"), 0) << "nor another account from it";
    // Spread over many addresses, the account's failures add up for unknown addresses.
    int i = 0;
    while (fail("10.0.2." + std::to_string(i)) == 0 && i < 1000) ++i;
    EXPECT_EQ(L::kLoginFreeFailures + 1 + i, L::kLoginFreeUnknownFailures);
    // The back-off doubles and ends.
    const int first = fail("10.0.3.1");
    now += std::chrono::seconds(first);
    EXPECT_EQ(fail("10.0.3.1"), 0);
    EXPECT_GE(fail("10.0.3.1"), 2 * first);
    // A success clears the pair's count.
    const bool k = g.known("10.0.1.1", "cashier", {});
    now += L::kLoginMaxBackOff;
    EXPECT_EQ(g.admit("10.0.1.1", "cashier", k, now), 0);
    g.record("10.0.1.1", "cashier", k, true, now);
    EXPECT_EQ(fail("10.0.1.1"), 0);
}

TEST_F(LoginGuardTest, OneCheckPerAddressAndFewUnknownWaiting) {
    bool busy = false;
    auto a = g.checkSlot("10.0.0.1", false, busy);
    ASSERT_TRUE(a);
    EXPECT_FALSE(g.checkSlot("10.0.0.1", true, busy));
    EXPECT_TRUE(busy);
    auto b = g.checkSlot("10.0.0.2", true, busy);
    EXPECT_TRUE(b);
}

}  // namespace
}  // namespace pos::server::test
