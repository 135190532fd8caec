#pragma once

// Checks of what the server stores, beyond what the records' readers take: the kinds the
// client writes (numbers where amounts go, integers where ids go) and ranges that make sense
// (limits.h): amounts finite and within a shop's reach, quantities positive. A value that
// fails is answered 422 with the field's name ("items[2].qty ..."), and nothing is stored.

#include "core/json_read.h"

namespace pos {
struct CashShift;
}

namespace pos::server {

// The keys of an order body that are present (a partial update sends only some).
void checkOrderBody(const Json& body);
// A cash shift as read from a body.
void checkCashShift(const CashShift& shift);

}  // namespace pos::server
