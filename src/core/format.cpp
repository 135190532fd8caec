/*
 * Turns numbers and millisecond timestamps into UTF-8 text through ICU. A public call finds or
 * builds a formatter for its pattern and locale in a cache private to the thread, then formats
 * with it, so no lock is taken. Locale codes pass through icuLocaleId when a formatter is built.
 * Cached date formatters serve callers with different zones, so formatWith sets the zone before
 * each use. A formatter that fails to build throws Error and is not cached.
 */
#include "core/format.h"

#include <map>
#include <memory>
#include <mutex>

#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "core/error.h"

namespace pos {

namespace {

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
}

// Formatters are costly to build and cheap to use, so each thread keeps the ones it made.
template <class T>
using Cache = std::map<std::string, std::unique_ptr<T>, std::less<>>;

// The returned reference lasts as long as the thread, since entries are never removed; it must not
// be passed to another thread.
icu::DecimalFormat& decimalFormat(std::string_view pattern, std::string_view locale) {
    thread_local Cache<icu::DecimalFormat> cache;
    // The separator keeps the pattern and locale apart, so two different pairs do not join into
    // one key.
    std::string key = std::string(pattern) + '\x1f' + std::string(locale);
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc(icuLocaleId(locale).c_str());
    auto symbols = std::make_unique<icu::DecimalFormatSymbols>(loc, status);
    auto fmt = std::make_unique<icu::DecimalFormat>(fromUtf8(pattern), symbols.release(), status);
    // ICU calls do nothing once status holds a failure, so this one check covers the symbols too.
    if (U_FAILURE(status)) throw Error("bad number pattern " + std::string(pattern));
    // ICU rounds halves to even by default: 0.125 with two decimals would print 0.12, here it
    // prints 0.13.
    fmt->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
    return *cache.emplace(std::move(key), std::move(fmt)).first->second;
}

icu::SimpleDateFormat& dateFormat(std::string_view pattern, std::string_view locale, bool skeleton) {
    thread_local Cache<icu::SimpleDateFormat> cache;
    // The same text, such as "Hm", can be a pattern or a skeleton with different output, so the
    // prefix keeps the two entries apart.
    std::string key = std::string(skeleton ? "s" : "p") + std::string(pattern) + '\x1f' + std::string(locale);
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc(icuLocaleId(locale).c_str());
    icu::UnicodeString pat = fromUtf8(pattern);
    if (skeleton) {
        std::unique_ptr<icu::DateTimePatternGenerator> gen(
            icu::DateTimePatternGenerator::createInstance(loc, status));
        if (U_FAILURE(status)) throw Error("no date patterns for " + std::string(locale));
        pat = gen->getBestPattern(pat, status);
    }
    auto fmt = std::make_unique<icu::SimpleDateFormat>(pat, loc, status);
    if (U_FAILURE(status)) throw Error("bad date pattern " + std::string(pattern));
    return *cache.emplace(std::move(key), std::move(fmt)).first->second;
}

std::string formatWith(icu::SimpleDateFormat& fmt, std::int64_t ms, std::string_view timeZone) {
    std::unique_ptr<icu::TimeZone> zone(timeZone.empty() ? icu::TimeZone::createDefault()
                                                         : icu::TimeZone::createTimeZone(fromUtf8(timeZone)));
    // The formatter copies the zone, so ours can be freed on return.
    fmt.setTimeZone(*zone);
    icu::UnicodeString out;
    fmt.format(UDate(double(ms)), out);
    return toUtf8(out);
}

}  // namespace

std::string icuLocaleId(std::string_view appLocale) {
    std::string lang(appLocale);
    // "kh" is Cambodia's country code; ICU knows the Khmer language as "km".
    if (lang == "kh") lang = "km";
    if (lang.empty()) lang = "en";
    return lang + "@calendar=gregorian";
}

std::string formatNumber(double value, std::string_view pattern, std::string_view locale) {
    icu::UnicodeString out;
    decimalFormat(pattern, locale).format(value, out);
    return toUtf8(out);
}

std::string formatDate(std::int64_t ms, std::string_view pattern, std::string_view locale,
                       std::string_view tz) {
    return formatWith(dateFormat(pattern, locale, false), ms, tz);
}

std::string formatSkeleton(std::int64_t ms, std::string_view skeleton, std::string_view locale,
                           std::string_view tz) {
    return formatWith(dateFormat(skeleton, locale, true), ms, tz);
}

}  // namespace pos
