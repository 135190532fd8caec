/*
 * Converts text between UTF-8, UTF-16 and the byte codes of a Thai printer, and counts the cells
 * it takes on paper. The UTF-8 overloads go through toUtf16 and then share the UTF-16 version, so
 * malformed input is replaced in one place. Both encoders take their codes from codeOf and its
 * table, but handle SARA AM themselves because it needs two values. No function keeps state
 * between calls.
 */
#include "core/thai_encoder.h"

namespace pos {

namespace {

// Printer values of U+0E00..U+0E7F (TIS-620), -1 where the block has no Thai character.
constexpr int kNone = -1;

// The index is the offset from U+0E00 and the value is that offset plus 0xA0: U+0E01 gives 0xA1,
// U+0E5B gives 0xFB. Offsets outside the two ranges keep kNone, which codeOf turns into "?".
constexpr std::array<std::int16_t, 0x80> makeThaiTable() {
    std::array<std::int16_t, 0x80> t{};
    for (auto& v : t) v = kNone;
    for (int c = 0x01; c <= 0x3A; ++c) t[c] = std::int16_t(c + 0xA0);
    for (int c = 0x3F; c <= 0x5B; ++c) t[c] = std::int16_t(c + 0xA0);
    return t;
}
constexpr std::array<std::int16_t, 0x80> kThai = makeThaiTable();

// Gives one value per unit. SARA AM would come out here as a bare 0xD3, so callers must test for
// it first.
inline int codeOf(char16_t c) {
    if (c < 0x100) return c == u'\t' ? 265 : int(c);
    if (c >= 0x0E00 && c < 0x0E80) {
        const int v = kThai[c - 0x0E00];
        return v == kNone ? '?' : v;
    }
    // The four arrows have codes in the printer's range 0x8C to 0x8F; tis620ToUtf8 maps them back.
    switch (c) {
        case 0x2190:
            return 0x8C;
        case 0x2191:
            return 0x8D;
        case 0x2192:
            return 0x8E;
        case 0x2193:
            return 0x8F;
        default:
            return '?';
    }
}

}  // namespace

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto b0 = std::uint8_t(s[i]);
        if (b0 < 0x80) {
            out.push_back(char16_t(b0));
            ++i;
            continue;
        }
        int len = 0;
        std::uint32_t cp = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        }
        // A lead byte of no known form leaves len at 0, and a sequence running past the end fails
        // here, before its missing bytes are read.
        bool ok = len > 0 && i + std::size_t(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            const auto b = std::uint8_t(s[i + std::size_t(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Smallest code point for each sequence length, indexed by len. It rejects overlong forms
        // such as C0 80, which would otherwise decode to 0.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Only the one byte is skipped, so decoding resumes at the next byte and a valid
            // character right after a broken one is kept.
            ++i;
            continue;
        }
        // Above U+FFFF the character becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // giving D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += std::size_t(len);
    }
    return out;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    // Three bytes per unit is the upper bound: a surrogate pair takes four bytes for its two
    // units.
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low surrogate has been used up with the high one. A surrogate without its
            // partner takes the next branch and becomes U+FFFD.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::vector<int> thaiEncoderForESCPOS(std::u16string_view text) {
    std::vector<int> out;
    out.reserve(text.size() + 4);
    for (char16_t c : text) {
        if (c == 0x0E33) {
            out.push_back(0x0B);
            out.push_back(0xD3);
        } else {
            out.push_back(codeOf(c));
        }
    }
    return out;
}

std::vector<int> thaiEncoderForESCPOS(std::string_view utf8) {
    return thaiEncoderForESCPOS(toUtf16(utf8));
}

// Adds to what `out` already holds. The bytes equal the low 8 bits of thaiEncoderForESCPOS; ASCII,
// tab included, skips the lookup.
void thaiEncodeAppend(std::u16string_view text, Bytes& out) {
    out.reserve(out.size() + text.size() + 4);
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(std::uint8_t(c));
        } else if (c == 0x0E33) {
            out.push_back(0x0B);
            out.push_back(0xD3);
        } else {
            out.push_back(std::uint8_t(codeOf(c) & 0xFF));
        }
    }
}

Bytes thaiEncode(std::u16string_view text) {
    Bytes out;
    thaiEncodeAppend(text, out);
    return out;
}

Bytes thaiEncode(std::string_view utf8) {
    return thaiEncode(toUtf16(utf8));
}

// SARA AM (U+0E33) is not counted as a mark, so it takes a cell of its own.
bool isThaiMark(char16_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E39) || (c >= 0x0E47 && c <= 0x0E4D);
}

// The two counts add up to the number of units: U+0E01 U+0E35 U+0E48 gives {1, 2}.
std::array<int, 2> countWithoutThaiVowel(std::u16string_view text) {
    int marks = 0;
    for (char16_t c : text) marks += isThaiMark(c) ? 1 : 0;
    return {int(text.size()) - marks, marks};
}

std::array<int, 2> countWithoutThaiVowel(std::string_view utf8) {
    return countWithoutThaiVowel(toUtf16(utf8));
}

std::string tis620ToUtf8(const std::uint8_t* data, std::size_t size) {
    std::u16string u;
    u.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        // The 0xD3 that follows in a SARA AM pair maps to U+0E33 by itself.
        if (b == 0x0B) continue;
        // 0xDB to 0xDE have no Thai character and fall through to the last branch, which keeps the
        // byte value as the code point.
        if (b >= 0xA1 && b <= 0xFB && b != 0xDB && b != 0xDC && b != 0xDD && b != 0xDE)
            u.push_back(char16_t(b - 0xA0 + 0x0E00));
        else if (b >= 0x8C && b <= 0x8F)
            u.push_back(char16_t(0x2190 + (b - 0x8C)));
        else if (b < 0x20 && b != '\t')
            u.push_back(u'\uFFFD');
        else
            u.push_back(char16_t(b));
    }
    return toUtf8(u);
}

}  // namespace pos
