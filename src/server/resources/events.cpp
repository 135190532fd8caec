/*
 * Turns a comma-separated topic list into an event stream for the caller's shop. The list is
 * checked and freed of duplicates, then handed to FrontServer with the last event id the device
 * saw.
 */
#include "server/resources/events.h"

#include <algorithm>
#include <string_view>

#include "server/http_front.h"
#include "server/push.h"

namespace pos::server {

namespace {

constexpr std::size_t kMaxTopics = 64;
constexpr std::size_t kMaxEventIdBytes = 64;

}  // namespace

void Events::stream(Ctx& c) {
    const std::string list = c.req.get_param_value("topics");
    std::vector<std::string> topics;
    std::string_view rest = list;
    // Empty entries are skipped and repeats dropped, so "kitchen,,tables:3,kitchen" gives two
    // topics. Without a comma, substr takes the whole rest and the loop ends.
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string topic(rest.substr(0, comma));
        rest = comma == rest.npos ? std::string_view() : rest.substr(comma + 1);
        if (topic.empty()) continue;
        if (!validTopic(topic))
            throw ApiError(422, "topics: unknown topic (tables:<area id>, kitchen, notis:<type>, catalog)");
        if (std::find(topics.begin(), topics.end(), topic) == topics.end()) topics.push_back(topic);
    }
    if (topics.empty()) throw ApiError(422, "topics: name at least one topic");
    // Counted after repeats are dropped, so naming one topic twice uses one place.
    if (topics.size() > kMaxTopics) throw ApiError(422, "topics: at most 64 topics");
    std::string lastId = c.req.get_header_value("Last-Event-ID");
    if (lastId.empty()) lastId = c.req.get_param_value("lastEventId");
    // An overlong id is dropped, not refused: the stream starts as if none was sent.
    if (lastId.size() > kMaxEventIdBytes) lastId.clear();
    FrontServer::startStream(c.shopId, std::move(topics), std::move(lastId));
    // Written only where no front holds streams (an answer from memory): an empty stream.
    c.res.status = 200;
    c.res.set_content("", "text/event-stream; charset=utf-8");
}

}  // namespace pos::server
