#pragma once

#include <cstdint>
#include <vector>

namespace pos {

// Amounts a customer is likely to hand over for a bill of `total`: the total itself, then
// the next multiple of 5, 10, 20, 50, 100, 500 and 1000 baht above it, each only once and
// only where the total is not already such a multiple. Nothing but the total for a total
// of 0 or less.
std::vector<double> changeSuggestion(double total);

// The decimal digits of n (its magnitude), least significant first, padded with zeros to at
// least four.
std::vector<int> toDigitList(std::int64_t n);

}  // namespace pos
