#pragma once

// The limits on log-ins (values in limits.h), made so that guessing is slow while the shop's
// own devices keep signing in:
// - attempts per address (a token bucket);
// - a back-off after repeated failures, counted per account and address: failures from one
//   address hold back that address only;
// - a back-off per account over the failures from addresses that never signed in to it, which
//   holds back guessing spread over many addresses but not a known device;
// - known devices: an address that signed in to the account before, or a device key the
//   server handed out at a sign-in; their password checks go before unknown ones, and unknown
//   ones queue only a few deep (each waiting check holds a request thread);
// - few password checks at once, at most one per address, because each argon2id check takes
//   64 MiB.
// Accounts are compared in one canonical form (canonicalEmail), whatever the database does.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pos::server {

// The form in which two spellings of one e-mail compare equal: Unicode NFKC with case folding
// (so "K" KELVIN SIGN is "k", and "İ" folds as it does everywhere), then trimmed of spaces.
std::string canonicalEmail(const std::string& email);

class LoginGuard {
public:
    using Clock = std::chrono::steady_clock;

    // Whether this attempt comes from a device that signed in to `account` before (from this
    // address, or with a device key the server gave it). `account` is canonical.
    bool known(const std::string& address, const std::string& account, const std::string& deviceKey);

    // Seconds to wait before this attempt may go on (0: go on now). Counts the attempt against
    // the address.
    int admit(const std::string& address, const std::string& account, bool known,
              Clock::time_point now = Clock::now());
    // The outcome of a password check of `account` from `address`: a failure counts towards
    // the back-offs, a success clears the pair's and makes the address known for the account.
    // Returns the device key for the device on a success (empty on a failure).
    std::string record(const std::string& address, const std::string& account, bool known, bool ok,
                       Clock::time_point now = Clock::now());

    // Holds one password check slot while alive.
    class Slot {
    public:
        Slot(LoginGuard& g, std::string address) : g_(&g), address_(std::move(address)) {}
        Slot(Slot&& o) noexcept : g_(o.g_), address_(std::move(o.address_)) { o.g_ = nullptr; }
        Slot(const Slot&) = delete;
        ~Slot();

    private:
        LoginGuard* g_;
        std::string address_;
    };
    // Waits for a check slot; known devices are served first. None when this address already
    // has a check running or waiting (`addressBusy`: one device never signs in twice at once,
    // and a flood then holds one request thread, not dozens), when too many unknown ones wait
    // already, or when no slot came free in time.
    std::optional<Slot> checkSlot(const std::string& address, bool known, bool& addressBusy);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
    };
    struct Failures {
        int count = 0;
        Clock::time_point until;
        Clock::time_point updated;
    };
    struct Seen {
        std::string account;
        Clock::time_point updated;
    };
    template <class Map>
    static void forgetOldest(Map& m);
    static void fail(Failures& f, int freeFailures, Clock::time_point now);

    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> addresses_;
    std::unordered_map<std::string, Failures> pairs_;     // account + address
    std::unordered_map<std::string, Failures> accounts_;  // failures from unknown addresses
    std::unordered_map<std::string, Seen> knownPairs_;    // account + address
    std::unordered_map<std::string, Seen> deviceKeys_;    // key digest -> account

    std::mutex slotMutex_;
    std::condition_variable slotFree_;
    int checking_ = 0;
    int knownWaiting_ = 0;
    int unknownWaiting_ = 0;
    std::unordered_map<std::string, int> checkingFrom_;
};

}  // namespace pos::server
