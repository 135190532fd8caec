#include <gtest/gtest.h>

#include "core/thai_encoder.h"

namespace pos {
namespace {

struct EncodeCase {
    const char* name;
    std::u16string text;
    std::vector<int> values;
    std::array<int, 2> counts;
};

TEST(ThaiEncoder, EncodesEachCodeUnitOnItsOwn) {
    const EncodeCase cases[] = {
        {"empty", u"", {}, {0, 0}},
        {"word with sara am", u"\u0E19\u0E49\u0E33", {0xB9, 0xE9, 0x0B, 0xD3}, {2, 1}},
        {"syllable with two marks", u"\u0E17\u0E35\u0E48", {0xB7, 0xD5, 0xE8}, {1, 2}},
        {"baht sign", u"\u0E3F", {0xDF}, {1, 0}},
        {"tab is 265, line feed 0A", u"\t\n", {265, 0x0A}, {2, 0}},
        {"latin-1 passes unchanged", u"\u00E9A~", {0xE9, 0x41, 0x7E}, {3, 0}},
        {"arrows", u"\u2190\u2191\u2192\u2193", {0x8C, 0x8D, 0x8E, 0x8F}, {4, 0}},
        {"first and last Thai letters", u"\u0E01\u0E32\u0E34\u0E39", {0xA1, 0xD2, 0xD4, 0xD9}, {2, 2}},
        {"Thai digits", u"\u0E50\u0E59", {0xF0, 0xF9}, {2, 0}},
        {"mai han-akat to nikhahit", u"\u0E31\u0E47\u0E4D", {0xD1, 0xE7, 0xED}, {0, 3}},
        // The five characters the printer table lacked go out as their TIS-620 codes.
        {"phinthu", u"\u0E3A", {0xDA}, {1, 0}},
        {"yamakkan, fongman", u"\u0E4E\u0E4F", {0xEE, 0xEF}, {2, 0}},
        {"angkhankhu, khomut", u"\u0E5A\u0E5B", {0xFA, 0xFB}, {2, 0}},
        // Units above U+00FF with no printer code are "?" instead of their low byte.
        {"euro sign", u"\u20AC", {'?'}, {1, 0}},
        {"unassigned Thai block units", u"\u0E00\u0E3B\u0E5C", {'?', '?', '?'}, {3, 0}},
        {"Lao letter", u"\u0E81", {'?'}, {1, 0}},
        {"surrogate pair: one ? per unit", u"\U0001F600", {'?', '?'}, {2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thaiEncoderForESCPOS(c.text), c.values);
        EXPECT_EQ(countWithoutThaiVowel(c.text), c.counts);
        Bytes low;
        for (int v : c.values) low.push_back(std::uint8_t(v & 0xFF));
        EXPECT_EQ(thaiEncode(c.text), low);
    }
}

TEST(ThaiEncoder, NoUnitAboveLatin1LeaksItsLowByte) {
    // A low byte of 0xA1..0xFB would print as an unrelated Thai letter.
    for (char32_t c = 0x100; c < 0xD800; ++c) {
        const std::u16string s(1, char16_t(c));
        const auto v = thaiEncoderForESCPOS(s);
        const bool thai = c >= 0x0E01 && c <= 0x0E5B && !(c >= 0x0E3B && c <= 0x0E3E);
        const bool arrow = c >= 0x2190 && c <= 0x2193;
        if (thai || arrow) continue;
        ASSERT_EQ(v, std::vector<int>{'?'}) << std::hex << unsigned(c);
    }
}

TEST(ThaiEncoder, Utf8InputAndTheWayBack) {
    const std::string
        thai =
            "\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB9\x81\xE0\xB8\x9F "
            "\xE0\xB8\xA3\xE0\xB9\x89\xE0\xB8\xAD\xE0\xB8\x99";  // กาแฟ ร้อน
    const Bytes b = thaiEncode(std::string_view(thai));
    EXPECT_EQ(b, (Bytes{0xA1, 0xD2, 0xE1, 0xBF, 0x20, 0xC3, 0xE9, 0xCD, 0xB9}));
    EXPECT_EQ(tis620ToUtf8(b.data(), b.size()), thai);
    // SARA AM's leading 0x0B is dropped on the way back.
    const Bytes am = thaiEncode(std::u16string_view(u"\u0E19\u0E49\u0E33"));
    EXPECT_EQ(tis620ToUtf8(am.data(), am.size()), "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3");
    // Broken UTF-8 is one replacement character per bad byte, sent as "?".
    EXPECT_EQ(toUtf16("a\xFF\xC3"), u"a\uFFFD\uFFFD");
    EXPECT_EQ(thaiEncode(std::string_view("a\xFF")), (Bytes{'a', '?'}));
    EXPECT_EQ(toUtf8(toUtf16("x\xF0\x9F\x98\x80y")), "x\xF0\x9F\x98\x80y");
}

}  // namespace
}  // namespace pos
