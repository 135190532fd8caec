/*
 * Slows password guessing with counters held in memory. The flag from known steers the other
 * steps: admit says how long an attempt must wait, checkSlot queues it for a password check, and
 * record feeds the outcome into the back-offs that admit reads next time. These counters share
 * mutex_, while slots have slotMutex_, so queueing for a slot does not block the counters.
 */
#include "server/login_guard.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "server/auth.h"
#include "server/limits.h"

namespace pos::server {

namespace L = limits;

// If ICU fails, the address is trimmed but not folded. Trimming comes last because NFKC turns a
// no-break space into a plain one.
std::string canonicalEmail(const std::string& email) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkcCf = icu::Normalizer2::getNFKCCasefoldInstance(status);
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(email);
    icu::UnicodeString folded;
    if (U_SUCCESS(status)) folded = nfkcCf->normalize(in, status);
    if (U_FAILURE(status)) folded = in;
    folded.trim();
    std::string out;
    folded.toUTF8String(out);
    return out;
}

namespace {
// The separator keeps account "ab" at "c" apart from account "a" at "bc".
std::string pairKey(const std::string& address, const std::string& account) {
    return account + '\n' + address;
}
}  // namespace

// Must run before an insertion: it makes room for one entry, finding the stalest by a linear
// search.
template <class Map>
void LoginGuard::forgetOldest(Map& m) {
    while (m.size() >= L::kLoginTrackedKeys) {
        auto oldest = std::min_element(m.begin(), m.end(), [](const auto& a, const auto& b) {
            return a.second.updated < b.second.updated;
        });
        m.erase(oldest);
    }
}

bool LoginGuard::known(const std::string& address, const std::string& account, const std::string& deviceKey) {
    std::lock_guard<std::mutex> g(mutex_);
    if (knownPairs_.count(pairKey(address, account))) return true;
    if (deviceKey.empty() || deviceKey.size() > 128) return false;
    const auto it = deviceKeys_.find(tokenHash(deviceKey));
    // A key handed out for one account does not make the device known for another.
    return it != deviceKeys_.end() && it->second.account == account;
}

// Back-offs are checked first, so an attempt they hold back spends no token.
int LoginGuard::admit(const std::string& address, const std::string& account, bool known,
                      Clock::time_point now) {
    using Seconds = std::chrono::duration<double>;
    const auto waitFor = [&](Clock::time_point until) {
        return std::max(1, int(std::ceil(Seconds(until - now).count())));
    };
    std::lock_guard<std::mutex> g(mutex_);
    if (auto it = pairs_.find(pairKey(address, account)); it != pairs_.end() && now < it->second.until)
        return waitFor(it->second.until);
    if (!known)
        if (auto it = accounts_.find(account); it != accounts_.end() && now < it->second.until)
            return waitFor(it->second.until);

    auto it = addresses_.find(address);
    if (it == addresses_.end()) {
        forgetOldest(addresses_);
        it = addresses_.emplace(address, Bucket{L::kLoginBurstPerAddress, now}).first;
    }
    Bucket& b = it->second;
    // One token returns per kLoginRefillPerAddress: 2.5 intervals add 2.5 tokens, up to the burst.
    // With 0.25 left, the wait is 0.75 of an interval.
    const double refill = Seconds(now - b.updated).count() / Seconds(L::kLoginRefillPerAddress).count();
    b.tokens = std::min(L::kLoginBurstPerAddress, b.tokens + refill);
    b.updated = now;
    if (b.tokens < 1) {
        const double wait = (1 - b.tokens) * Seconds(L::kLoginRefillPerAddress).count();
        return std::max(1, int(std::ceil(wait)));
    }
    b.tokens -= 1;
    return 0;
}

// With freeFailures 5, the fifth failure blocks for 1 s, the sixth for 2 s and the eighth for 8 s,
// unless kLoginMaxBackOff is shorter. Capping the doublings bounds the shift.
void LoginGuard::fail(Failures& f, int freeFailures, Clock::time_point now) {
    f.count += 1;
    f.updated = now;
    if (f.count >= freeFailures) {
        const int doublings = std::min(f.count - freeFailures, 20);
        const auto backOff =
            std::min<Clock::duration>(std::chrono::seconds(1LL << doublings), L::kLoginMaxBackOff);
        f.until = now + backOff;
    }
}

std::string LoginGuard::record(const std::string& address, const std::string& account, bool known, bool ok,
                               Clock::time_point now) {
    std::lock_guard<std::mutex> g(mutex_);
    const std::string pair = pairKey(address, account);
    if (ok) {
        pairs_.erase(pair);
        // Refreshing a pair already known adds no entry, so nothing has to be forgotten.
        if (!knownPairs_.count(pair)) forgetOldest(knownPairs_);
        knownPairs_[pair] = Seen{account, now};
        const std::string key = newToken();
        forgetOldest(deviceKeys_);
        deviceKeys_[tokenHash(key)] = Seen{account, now};
        return key;
    }
    auto it = pairs_.find(pair);
    if (it == pairs_.end()) {
        forgetOldest(pairs_);
        it = pairs_.emplace(pair, Failures{}).first;
    }
    fail(it->second, L::kLoginFreeFailures, now);
    if (!known) {
        auto a = accounts_.find(account);
        if (a == accounts_.end()) {
            forgetOldest(accounts_);
            a = accounts_.emplace(account, Failures{}).first;
        }
        fail(a->second, L::kLoginFreeUnknownFailures, now);
    }
    return {};
}

std::optional<LoginGuard::Slot> LoginGuard::checkSlot(const std::string& address, bool known,
                                                      bool& addressBusy) {
    std::unique_lock<std::mutex> l(slotMutex_);
    int& mine = checkingFrom_[address];
    addressBusy = mine > 0;
    if (addressBusy) return std::nullopt;
    if (!known && unknownWaiting_ >= L::kPasswordQueueUnknown) {
        // Drops the zero entry made above, so refused addresses do not pile up in the map.
        checkingFrom_.erase(address);
        return std::nullopt;
    }
    mine = 1;  // waiting counts: the slot is this address's from now on
    int& waiting = known ? knownWaiting_ : unknownWaiting_;
    ++waiting;
    // Unknown callers also wait until no known one is queued, even with a slot free.
    const bool got = slotFree_.wait_for(
        l, L::kPasswordWait, [&] { return checking_ < L::kPasswordChecks && (known || knownWaiting_ == 0); });
    --waiting;
    if (!got) {
        checkingFrom_.erase(address);
        slotFree_.notify_all();  // an unknown one may go now that this known one gave up
        return std::nullopt;
    }
    ++checking_;
    // Moving into the optional empties the temporary; otherwise its destructor would lock
    // slotMutex_ again while l still holds it.
    return Slot(*this, address);
}

LoginGuard::Slot::~Slot() {
    if (!g_) return;
    {
        std::lock_guard<std::mutex> l(g_->slotMutex_);
        --g_->checking_;
        g_->checkingFrom_.erase(address_);
    }
    // Waiters have different conditions, so waking just one could pick one that must go on
    // waiting.
    g_->slotFree_.notify_all();
}

}  // namespace pos::server
