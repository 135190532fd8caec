#pragma once

// Event streams: a device follows topics of its shop (push.h) and hears within a moment that
// they changed, instead of asking every few seconds.

#include "server/resources/resource.h"

namespace pos::server {

class Events : public Resource {
public:
    using Resource::Resource;

    // GET <shop>/events?topics=tables:3,kitchen,notis:0,catalog with the last event id seen
    // ("Last-Event-ID", as browsers send it, or the "lastEventId" parameter).
    void stream(Ctx& c);
};

}  // namespace pos::server
