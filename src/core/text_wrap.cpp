#include "core/text_wrap.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "core/thai_encoder.h"

namespace pos {

namespace {

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Line break positions of `text` (after the spaces that follow a word), in order, the end of the
// text last. Without ICU's rules (they failed to load) only the spaces are break points.
std::vector<std::size_t> breakPoints(std::u16string_view text) {
    thread_local std::unique_ptr<icu::BreakIterator> iter = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createLineInstance(icu::Locale("th"), status));
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    std::vector<std::size_t> out;
    if (iter) {
        const icu::UnicodeString s(false, text.data(), int32_t(text.size()));
        iter->setText(s);
        for (int32_t b = iter->next(); b != icu::BreakIterator::DONE; b = iter->next())
            out.push_back(std::size_t(b));
        // The iterator keeps a reference to `s`; leave it on a text that outlives this call.
        iter->setText(icu::UnicodeString());
        return out;
    }
    for (std::size_t i = 1; i < text.size(); ++i)
        if (isSpace(text[i - 1]) && !isSpace(text[i])) out.push_back(i);
    out.push_back(text.size());
    return out;
}

}  // namespace

int cellWidth(char16_t c) {
    return isThaiMark(c) ? 0 : 1;
}

std::size_t firstLineUnits(std::u16string_view text, int width, const UnitWidth& unitWidth,
                           std::size_t* skip) {
    if (skip) *skip = 0;
    width = std::max(width, 1);
    // The longest prefix that fits.
    std::size_t fit = 0;
    int used = 0;
    while (fit < text.size() && used + unitWidth(text[fit]) <= width) used += unitWidth(text[fit++]);
    if (fit == text.size()) return fit;

    const auto spacesFrom = [&](std::size_t i) {
        std::size_t n = 0;
        while (i + n < text.size() && isSpace(text[i + n])) ++n;
        return n;
    };
    // The last break point whose line, without its trailing spaces, fits.
    std::size_t best = 0;
    for (const std::size_t b : breakPoints(text)) {
        std::size_t end = b;
        while (end > 0 && isSpace(text[end - 1])) --end;
        if (end > fit) break;
        if (end > 0) best = b;
        if (end == fit) break;
    }
    if (best > 0) {
        std::size_t end = best;
        while (end > 0 && isSpace(text[end - 1])) --end;
        if (skip) *skip = best - end + spacesFrom(best);
        return end;
    }
    // One word wider than the line: cut it, keeping each letter with its marks.
    std::size_t cut = fit;
    while (cut > 0 && cut < text.size() && isThaiMark(text[cut])) --cut;
    if (cut == 0) {
        // Not even one letter with its marks fits: it goes out alone.
        cut = 1;
        while (cut < text.size() && isThaiMark(text[cut])) ++cut;
    }
    if (skip) *skip = spacesFrom(cut);
    return cut;
}

std::vector<std::u16string> wrapText(std::u16string_view text, int width, const UnitWidth& unitWidth) {
    std::vector<std::u16string> out;
    do {
        std::size_t skip = 0;
        const std::size_t n = firstLineUnits(text, width, unitWidth, &skip);
        std::u16string line(text.substr(0, n));
        while (!line.empty() && isSpace(line.back())) line.pop_back();
        out.push_back(std::move(line));
        text.remove_prefix(std::min(text.size(), std::max<std::size_t>(n + skip, 1)));
    } while (!text.empty());
    return out;
}

}  // namespace pos
