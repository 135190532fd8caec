/*
 * Checks number and date formatting by locale, the screen scale rule and the reading of the
 * configuration. Table cases put their inputs into SCOPED_TRACE, so a failure names its row. Dates
 * are formatted in an explicit time zone, which keeps the results independent of the machine's own
 * setting.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/format.h"

namespace pos {
namespace {

struct NumberCase {
    double value;
    const char* pattern;
    const char* locale;
    const char* expected;
};

TEST(Format, NumberPatternsRoundHalvesAwayFromZero) {
    // 0.125 and 2.5 are exact in binary, so they are true ties and reveal the rounding mode.
    // kNumberFormat drops an empty fraction, while kNumberFormat2Digit keeps both digits.
    const NumberCase cases[] = {
        {1234567.891, kNumberFormat, "en", "1,234,567.89"},
        {1234567.0, kNumberFormat, "en", "1,234,567"},
        {0.125, kNumberFormat2Digit, "en", "0.13"},    // half-even would give 0.12
        {2.5, "#,##0", "en", "3"},                     // half-even would give 2
        {-0.125, kNumberFormat2Digit, "en", "-0.13"},  // away from zero on the negative side
        {392.0, kNumberFormat2Digit, "en", "392.00"},
        {1000.5, kNumberFormat2Digit, "th", "1,000.50"},
        {0.0, kNumberFormat, "kh", "0"},
        {25.6187, kNumberFormat2Digit, "km", "25,62"},  // Khmer writes a decimal comma
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.locale + " " + std::to_string(c.value));
        EXPECT_EQ(formatNumber(c.value, c.pattern, c.locale), c.expected);
    }
}

TEST(Format, DatesUseTheGregorianYearInEveryLanguage) {
    // 2026-12-15 10:05:00 in Bangkok (UTC+7)
    const std::int64_t ms = 1797303900000;
    EXPECT_EQ(formatDate(ms, kDateFormat, "en", "Asia/Bangkok"), "Dec 15, 2026 10:05");
    EXPECT_EQ(formatDate(ms, kSlipDateFormat, "en", "Asia/Bangkok"), "15-12-2026 10:05 AM");
    // Thai would print 2569 in the Buddhist calendar.
    const std::string th = formatDate(ms, kDateFormat, "th", "Asia/Bangkok");
    // Only the year is looked for, so the test does not depend on how the locale data writes the
    // month.
    EXPECT_NE(th.find("2026"), std::string::npos) << th;
    const std::string km = formatSkeleton(ms, "yMMMd", "kh", "Asia/Bangkok");
    EXPECT_NE(km.find("2026"), std::string::npos) << km;
    EXPECT_EQ(formatSkeleton(ms, "Hm", "en", "Asia/Bangkok"), "10:05");
}

struct ScaleCase {
    double w, h;
    bool large;
    double base, big;
};

TEST(Config, ScreenScaleRule) {
    // The expected sizes fit width / 100 held to 16..18 and width * 0.03 held to 20..30: a width
    // of 800 gives 8, raised to 16, and 24 as it is. Large depends on width plus height.
    const ScaleCase cases[] = {
        {1000, 600, true, 16, 30},                              // 1600 > 1500; 10 clamped up; 30 exactly
        {800, 700, false, 16, 24},                              // 1500 is not greater than 1500
        {2400, 1350, true, 18, 30},                             // both clamped down
        {1700, 900, true, 17, 30},  {360, 640, false, 16, 20},  // phone: both clamped up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const ScreenScale s = setGlobalVariable(c.w, c.h);
        EXPECT_EQ(s.isLargeScreen, c.large);
        EXPECT_DOUBLE_EQ(s.baseFontSize, c.base);
        EXPECT_DOUBLE_EQ(s.largeFontSize, c.big);
    }
}

TEST(Config, ModesAndConfigFile) {
    AppConfig c = AppConfig::fromJson(Json{{"liveApiHost", "https://pos.example.th/api/v3/"}});
    EXPECT_EQ(c.apiHost(AppMode::live), "https://pos.example.th/api/v3/");
    EXPECT_EQ(c.apiHost(AppMode::develop), "http://127.0.0.1:8081/api/v3/");  // default kept
    // No probe host was given, so the host part of the live address is used.
    EXPECT_EQ(c.effectiveProbeHost(), "pos.example.th");
    EXPECT_EQ(std::string(appModeLabel(AppMode::develop)), "Training");
    // A value of the wrong type is refused, whereas a missing key keeps its default.
    EXPECT_THROW(AppConfig::fromJson(Json{{"liveApiHost", 5}}), Error);
    const AppConfig back = AppConfig::fromJson(c.toJson());
    EXPECT_EQ(back.toJson(), c.toJson());
    // Scheme, user part, port, path and the brackets of an IPv6 address are all stripped.
    EXPECT_EQ(hostOfUrl("http://[::1]:8080/x"), "::1");
    EXPECT_EQ(hostOfUrl("http://user@127.0.0.1:9/x"), "127.0.0.1");
}

}  // namespace
}  // namespace pos
