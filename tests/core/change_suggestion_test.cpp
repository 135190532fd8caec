/*
 * Checks the amounts suggested for a total, and the splitting of a number into digits, by exact
 * comparison with literal lists.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/change_suggestion.h"

namespace pos {
namespace {

TEST(ChangeSuggestion, NextNotesAboveTheTotal) {
    struct Case {
        double total;
        std::vector<double> expected;
    };
    // Each list is the total itself followed by the next multiples of 5, 10, 20, 50, 100, 500 and
    // 1000, with equal results merged: 392 gives 395, then 400 for 10 through 100. Zero and
    // negative totals give only themselves.
    const Case cases[] = {
        {392, {392, 395, 400, 500, 1000}},
        {385, {385, 390, 400, 500, 1000}},
        {1234, {1234, 1235, 1240, 1250, 1300, 1500, 2000}},
        {12345, {12345, 12350, 12360, 12400, 12500, 13000}},
        {100, {100, 500, 1000}},
        {1000, {1000}},
        {7, {7, 10, 20, 50, 100, 500, 1000}},
        {0, {0}},
        {419.01, {419.01, 420, 450, 500, 1000}},
        // A total with satang never gets a suggestion below it.
        {390.5, {390.5, 395, 400, 500, 1000}},
        {395.25, {395.25, 400, 500, 1000}},
        {-20, {-20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const auto got = changeSuggestion(c.total);
        EXPECT_EQ(got, c.expected);
        for (double s : got) EXPECT_GE(s, c.total);
    }
}

TEST(ChangeSuggestion, DigitList) {
    // Lowest digit first, zero-padded to at least four digits, sign dropped.
    EXPECT_EQ(toDigitList(0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(toDigitList(392), (std::vector<int>{2, 9, 3, 0}));
    EXPECT_EQ(toDigitList(1234), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(toDigitList(123456), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(toDigitList(-45), (std::vector<int>{5, 4, 0, 0}));
    // The smallest int64 has no positive counterpart in its type, yet all 19 digits must come out.
    EXPECT_EQ(toDigitList(std::numeric_limits<std::int64_t>::min()).size(), 19u);
}

}  // namespace
}  // namespace pos
