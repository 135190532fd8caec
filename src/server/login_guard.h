#pragma once

// The limits on log-ins (values in limits.h): attempts per address, a back-off per account
// after repeated failures, and few password checks at once, at most one per address, because
// each argon2id check takes 64 MiB. A flood from one address therefore neither fills the
// memory nor keeps another device's sign-in waiting for more than one check.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pos::server {

class LoginGuard {
public:
    using Clock = std::chrono::steady_clock;

    // Seconds to wait before this attempt may go on (0: go on now). Counts the attempt against
    // the address.
    int admit(const std::string& address, const std::string& account, Clock::time_point now = Clock::now());
    // The outcome of a password check of `account`: a failure counts towards its back-off, a
    // success clears it.
    void record(const std::string& account, bool ok, Clock::time_point now = Clock::now());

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
    // Waits for a check slot. None when this address already has a check running or waiting
    // (`addressBusy`: one device never signs in twice at once, and a flood then holds one
    // request thread, not dozens), or when no slot came free in time.
    std::optional<Slot> checkSlot(const std::string& address, bool& addressBusy);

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
    template <class Map>
    static void forgetOldest(Map& m);

    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> addresses_;
    std::unordered_map<std::string, Failures> accounts_;

    std::mutex slotMutex_;
    std::condition_variable slotFree_;
    int checking_ = 0;
    std::unordered_map<std::string, int> checkingFrom_;
};

}  // namespace pos::server
