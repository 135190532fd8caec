#pragma once

// Breaking a text into lines of a given width without cutting words: the break points are the
// line breaks of the Unicode rules with ICU's Thai dictionary, so a Thai word (written without
// spaces between words) stays whole as well as an English one.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// The room a code unit takes; Thai marks share their letter's cell on paper (0).
using UnitWidth = std::function<int(char16_t)>;
int cellWidth(char16_t c);

// Pieces of `text` each at most `width` wide: broken after the last word that fits, spaces at a
// break dropped. A word wider than a line is cut where it reaches the width, never between a
// letter and the marks on it. An empty text gives one empty piece; a width below 1 is taken as 1.
std::vector<std::u16string> wrapText(std::u16string_view text, int width,
                                     const UnitWidth& unitWidth = cellWidth);

// The number of units of `text` that make up its first line when it is wrapped at `width`.
// The units after it that are spaces belong to the break: `skip` gets how many.
std::size_t firstLineUnits(std::u16string_view text, int width, const UnitWidth& unitWidth,
                           std::size_t* skip = nullptr);

}  // namespace pos
