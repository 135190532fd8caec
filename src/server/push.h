#pragma once

// Change notices pushed to the shop's devices (server-sent events).
//
// A write transaction says what it changed (`WriteTxn::announce`: a shop and a topic such as
// "tables:3", "kitchen", "notis:0", "catalog"); once it has committed, the database hands the
// notice to the hub (db.h: on PostgreSQL through LISTEN/NOTIFY, so every server of a chain hears
// every server's writes). The hub numbers notices in the order it hears them and keeps the
// latest ones, so a device that reconnects with the last number it saw is sent what it missed;
// a device whose number is older than the kept ones, or was given by another server process, is
// told to fetch everything again ("reset"). A notice carries no data: the device fetches what
// changed through the same requests its polls make, with its own session, so a stream tells it
// nothing its session could not read.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "server/db.h"

namespace pos::server {

class PushHub {
public:
    struct Event {
        std::uint64_t seq = 0;
        Announcement what;
    };

    explicit PushHub(std::size_t keep = 4096);

    // Any thread. `onNews` runs after each one (the front wakes its reactor); it runs under the
    // hub's lock, so it must be quick, and once replaced it is never called again.
    void publish(Announcement a);
    void setOnNews(std::function<void()> f);

    // The newest number given out (0 before the first notice).
    std::uint64_t lastSeq() const;
    // This process's stamp: numbers of another process (or of this one before a restart) do not
    // continue these.
    const std::string& epoch() const { return epoch_; }

    // Notices after `after` for `shopId` (and those meant for every shop), oldest first, into
    // `out`, and the number they reach to into `upTo`. False when some of them are no longer
    // kept: the device must fetch everything.
    bool since(std::uint64_t after, std::int64_t shopId, std::vector<Event>& out, std::uint64_t& upTo) const;

    // An event id as a device sends it back ("<epoch>.<seq>"); `seq` is set when it names a
    // number of this process.
    bool parseId(const std::string& id, std::uint64_t& seq) const;
    std::string idOf(std::uint64_t seq) const;

private:
    const std::size_t keep_;
    std::string epoch_;
    mutable std::mutex m_;
    std::deque<Event> events_;
    std::uint64_t seq_ = 0;
    std::function<void()> onNews_;
};

// Topics a device may follow: "tables:<area id>", "kitchen", "notis:<type>", "catalog".
bool validTopic(const std::string& topic);

}  // namespace pos::server
