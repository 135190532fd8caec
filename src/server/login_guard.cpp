/*
 * Limits log-ins by rate, per address and per account, and by how many password checks run at
 * once. admit returns 0 or the seconds to wait; record feeds the outcome into the account back-off
 * that admit reads. checkSlot hands out a Slot whose destructor gives the place back. The two
 * halves use separate mutexes, so waiting for a check does not hold up admit or record.
 */
#include "server/login_guard.h"

#include <algorithm>
#include <cmath>

#include "server/limits.h"

namespace pos::server {

namespace L = limits;

template <class Map>
void LoginGuard::forgetOldest(Map& m) {
    // Runs before an insert with mutex_ held; >= leaves room for the new entry.
    while (m.size() >= L::kLoginTrackedKeys) {
        auto oldest = std::min_element(m.begin(), m.end(), [](const auto& a, const auto& b) {
            return a.second.updated < b.second.updated;
        });
        m.erase(oldest);
    }
}

int LoginGuard::admit(const std::string& address, const std::string& account, Clock::time_point now) {
    using Seconds = std::chrono::duration<double>;
    std::lock_guard<std::mutex> g(mutex_);
    // Checked before the bucket, so a backing-off account costs its address no token.
    if (auto it = accounts_.find(account); it != accounts_.end() && now < it->second.until)
        return std::max(1, int(std::ceil(Seconds(it->second.until - now).count())));

    auto it = addresses_.find(address);
    if (it == addresses_.end()) {
        forgetOldest(addresses_);
        it = addresses_.emplace(address, Bucket{L::kLoginBurstPerAddress, now}).first;
    }
    Bucket& b = it->second;
    const double refill = Seconds(now - b.updated).count() / Seconds(L::kLoginRefillPerAddress).count();
    b.tokens = std::min(L::kLoginBurstPerAddress, b.tokens + refill);
    b.updated = now;
    if (b.tokens < 1) {
        // With 0.4 tokens left, the missing 0.6 takes 1.8 s, answered as 2.
        const double wait = (1 - b.tokens) * Seconds(L::kLoginRefillPerAddress).count();
        return std::max(1, int(std::ceil(wait)));
    }
    b.tokens -= 1;
    return 0;
}

void LoginGuard::record(const std::string& account, bool ok, Clock::time_point now) {
    std::lock_guard<std::mutex> g(mutex_);
    if (ok) {
        accounts_.erase(account);
        return;
    }
    auto it = accounts_.find(account);
    if (it == accounts_.end()) {
        forgetOldest(accounts_);
        it = accounts_.emplace(account, Failures{}).first;
    }
    Failures& f = it->second;
    f.count += 1;
    f.updated = now;
    if (f.count >= L::kLoginFreeFailures) {
        // The 10th failure waits 1 s, the 11th 2 s, the 18th 256 s; the 19th reaches the 5-minute
        // cap. The bound of 20 keeps the shift from overflowing.
        const int doublings = std::min(f.count - L::kLoginFreeFailures, 20);
        const auto backOff =
            std::min<Clock::duration>(std::chrono::seconds(1LL << doublings), L::kLoginMaxBackOff);
        f.until = now + backOff;
    }
}

std::optional<LoginGuard::Slot> LoginGuard::checkSlot(const std::string& address, bool& addressBusy) {
    std::unique_lock<std::mutex> l(slotMutex_);
    int& mine = checkingFrom_[address];
    addressBusy = mine > 0;
    if (addressBusy) return std::nullopt;
    mine = 1;  // waiting counts: the slot is this address's from now on
    if (!slotFree_.wait_for(l, L::kPasswordWait, [&] { return checking_ < L::kPasswordChecks; })) {
        // Without this, a timed-out address would stay busy for good.
        checkingFrom_.erase(address);
        return std::nullopt;
    }
    ++checking_;
    return Slot(*this, address);
}

LoginGuard::Slot::~Slot() {
    // A Slot with no guard has no place to give back.
    if (!g_) return;
    {
        std::lock_guard<std::mutex> l(g_->slotMutex_);
        --g_->checking_;
        g_->checkingFrom_.erase(address_);
    }
    g_->slotFree_.notify_all();
}

}  // namespace pos::server
