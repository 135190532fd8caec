#pragma once

// Number and date texts shown on screens and slips, through ICU, always in the Gregorian
// calendar (Thai locales would otherwise count Buddhist-era years).

#include <cstdint>
#include <string>
#include <string_view>

namespace pos {

inline constexpr const char* kNumberFormat = "#,###,##0.##";
inline constexpr const char* kNumberFormat2Digit = "#,###,##0.00";
inline constexpr const char* kDateFormat = "MMM d, y HH:mm";          // screens
inline constexpr const char* kSlipDateFormat = "dd-MM-yyyy hh:mm a";  // slips

// Formats with a decimal pattern, halves rounded away from zero. Locale codes are the
// app's language codes ("en", "th", "kh" or "km").
std::string formatNumber(double value, std::string_view pattern, std::string_view locale = "en");
inline std::string numberFormat(double v, std::string_view locale = "en") {
    return formatNumber(v, kNumberFormat, locale);
}
inline std::string numberFormat2Digit(double v, std::string_view locale = "en") {
    return formatNumber(v, kNumberFormat2Digit, locale);
}

// Formats a moment (ms since the epoch) with a date pattern; `timeZone` is an Olson id, or
// empty for the device's zone.
std::string formatDate(std::int64_t msSinceEpoch, std::string_view pattern, std::string_view locale = "en",
                       std::string_view timeZone = {});
// Formats with the locale's best pattern for a skeleton such as "yMMMd" or "Hm".
std::string formatSkeleton(std::int64_t msSinceEpoch, std::string_view skeleton,
                           std::string_view locale = "en", std::string_view timeZone = {});

// The ICU locale id for an app language code, Gregorian calendar forced.
std::string icuLocaleId(std::string_view appLocale);

}  // namespace pos
