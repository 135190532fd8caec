/*
 * Keeps a numbered, bounded queue of change notices in memory and answers which of them a reader
 * has not yet seen. publish() numbers a notice, drops the oldest beyond keep_ and runs the
 * callback; since() reads back by number, and parseId() and idOf() convert between numbers and ids
 * that carry the process stamp. The queue, the counter and the callback share the mutex m_, while
 * the stamp is built once in the constructor and read without it.
 */
#include "server/push.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <random>

namespace pos::server {

namespace {

bool digitsOnly(std::string_view s, std::size_t maxLen) {
    if (s.empty() || s.size() > maxLen) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

}  // namespace

PushHub::PushHub(std::size_t keep) : keep_(keep < 1 ? 1 : keep) {
    std::random_device rd;
    const std::uint64_t r = (std::uint64_t(rd()) << 32) ^ rd() ^
                            std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 12; ++i) epoch_ += hex[(r >> (i * 4)) & 15];
}

void PushHub::publish(Announcement a) {
    std::lock_guard<std::mutex> g(m_);
    events_.push_back({++seq_, std::move(a)});
    while (events_.size() > keep_) events_.pop_front();
    // The mutex is not recursive, so a callback that called lastSeq() or since() here would
    // deadlock.
    if (onNews_) onNews_();
}

void PushHub::setOnNews(std::function<void()> f) {
    std::lock_guard<std::mutex> g(m_);
    onNews_ = std::move(f);
}

std::uint64_t PushHub::lastSeq() const {
    std::lock_guard<std::mutex> g(m_);
    return seq_;
}

// With numbers 8 to 10 kept, after = 7 passes because 8 follows it directly, while after = 6
// returns false since 7 is gone.
bool PushHub::since(std::uint64_t after, std::int64_t shopId, std::vector<Event>& out, std::uint64_t& upTo) const {
    std::lock_guard<std::mutex> g(m_);
    // Counts other shops' notices too, so a reader that goes on from upTo does not scan them
    // again.
    upTo = seq_;
    if (after > seq_) return false;  // a number this process never gave
    // The oldest kept notice must directly follow `after`, or some were dropped.
    if (after < seq_ && (events_.empty() || events_.front().seq > after + 1)) return false;
    auto it = std::upper_bound(events_.begin(), events_.end(), after,
                               [](std::uint64_t a, const Event& e) { return a < e.seq; });
    for (; it != events_.end(); ++it)
        if (it->what.shopId == shopId || it->what.shopId == 0) out.push_back(*it);
    return true;
}

bool PushHub::parseId(const std::string& id, std::uint64_t& seq) const {
    const auto dot = id.find('.');
    if (dot == std::string::npos || id.compare(0, dot, epoch_) != 0 || dot != epoch_.size()) return false;
    const std::string_view n = std::string_view(id).substr(dot + 1);
    // Nineteen digits stay below 2^64, so the conversion cannot overflow; seq is left untouched on
    // every failure.
    if (!digitsOnly(n, 19)) return false;
    std::uint64_t v = 0;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
    if (r.ec != std::errc()) return false;
    seq = v;
    return true;
}

std::string PushHub::idOf(std::uint64_t seq) const {
    return epoch_ + "." + std::to_string(seq);
}

bool validTopic(const std::string& topic) {
    if (topic == "kitchen" || topic == "catalog") return true;
    const std::string_view t = topic;
    if (t.rfind("tables:", 0) == 0) return digitsOnly(t.substr(7), 18);
    if (t.rfind("notis:", 0) == 0) return digitsOnly(t.substr(6), 3);
    return false;
}

}  // namespace pos::server
