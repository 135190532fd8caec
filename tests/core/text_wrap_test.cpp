/*
 * Checks how wrapText divides text into lines of a given cell width, and that the receipt
 * generator uses the same breaking inside a row's column. Widths count printed cells, not code
 * units, because Thai vowel and tone marks sit on their letter. The first test compares exact
 * lines, the second checks rules that hold at several widths, and the last reads the result back
 * from printer bytes.
 */
#include <gtest/gtest.h>

#include "core/escpos.h"
#include "core/escpos_decoder.h"
#include "core/text_wrap.h"
#include "core/thai_encoder.h"

namespace pos {
namespace {

std::vector<std::string> utf8(const std::vector<std::u16string>& pieces) {
    std::vector<std::string> out;
    for (const auto& p : pieces) out.push_back(toUtf8(p));
    return out;
}

TEST(TextWrap, BreaksAfterWholeWords) {
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // In "one word over", the text up to "Vat" is 21 cells and " Included" would make it 30, past
    // 26, so the last word moves down. In the cut word, "IJ KL" would need 5 cells of 4, so KL
    // starts its own line.
    const Case cases[] = {
        {"fits", "Vat Included", 12, {"Vat Included"}},
        {"one word over", "Tax Invoice (ABB) Vat Included", 26, {"Tax Invoice (ABB) Vat", "Included"}},
        {"word ends at the width", "Service charge", 7, {"Service", "charge"}},
        {"spaces at the break go", "Received    1,000.00", 10, {"Received", "1,000.00"}},
        {"a word wider than the line is cut", "ABCDEFGHIJ KL", 4, {"ABCD", "EFGH", "IJ", "KL"}},
        {"Thai words between spaces", "99/1 ถนนสุขุมวิท แขวงคลองเตย", 16, {"99/1 ถนนสุขุมวิท", "แขวงคลองเตย"}},
        // No spaces between Thai words: the dictionary finds where a word ends.
        {"Thai words without spaces", "ภาษีมูลค่าเพิ่มรวมอยู่ในราคาแล้ว", 12, {"ภาษีมูลค่าเพิ่ม", "รวมอยู่ในราคา", "แล้ว"}},
        // The marks take no cell and stay with their letter: 2 cells, 6 code units.
        {"marks take no room", "ที่นี่ นี้", 3, {"ที่นี่", "นี้"}},
        {"empty", "", 10, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8(wrapText(toUtf16(std::string_view(c.text)), c.width)), c.lines);
    }
}

TEST(TextWrap, NeverSplitsALetterFromItsMarks) {
    // A run of one Thai letter with two marks, cut by width only.
    const std::u16string text = toUtf16(std::string_view("ที่ที่ที่ที่ที่ที่"));
    // The text is six letters of one cell each, 18 code units, so the widths run from one letter a
    // line to more room than the whole text needs.
    for (int width = 1; width <= 7; ++width) {
        SCOPED_TRACE(width);
        std::u16string joined;
        for (const auto& piece : wrapText(text, width)) {
            // Element 0 counts the units that take a cell; element 1 counts the marks, which take
            // none.
            EXPECT_LE(countWithoutThaiVowel(piece)[0], width);
            // Must stop the test here, since front() on an empty piece is undefined.
            ASSERT_FALSE(piece.empty());
            EXPECT_FALSE(isThaiMark(piece.front()));
            joined += piece;
        }
        // With no blanks to drop at a break, the pieces must add up to the exact input.
        EXPECT_EQ(joined, text);
    }
}

TEST(TextWrap, RowColumnsBreakAtWordEnds) {
    // A 10-twelfths column on 58 mm holds 26 characters.
    EscPosGenerator g(PaperSize::mm58);
    g.setWordWrap(true);
    g.row({{"", {}, 1, {}},
           {"Tax Invoice (ABB) Vat Included", {}, 10, PosStyles::boldStyle(PosAlign::center)},
           {"", {}, 1, PosStyles::plain(PosAlign::right)}});
    const auto lines = decodeEscPos(g.bytes(), PaperSize::mm58).textLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Tax Invoice (ABB) Vat"), std::string::npos) << lines[0];
    // The column is centred, so leading blanks are skipped before the comparison.
    EXPECT_EQ(lines[1].substr(lines[1].find_first_not_of(' ')), "Included");
}

}  // namespace
}  // namespace pos
