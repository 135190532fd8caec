/*
 * Feeds key presses to a NumberInput and checks the text it shows and the number read from it.
 * reset writes the start value as text, press and clear edit that text, and value follows it.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include "app/common/number_input.h"

namespace pos::test {
namespace {

TEST(NumberInputTest, KeysFollowThePadRules) {
    struct Case {
        const char* name;
        double start;
        std::vector<const char*> keys;
        const char* text;
        double value;
    };
    // A start of 1 is shown as "1.0", so 1, 2 and 3 extend it to "1.0123"; that makes four
    // decimals, and 4 and 0 are refused. In the next row 12 is already "12.0", so both points are
    // refused.
    const Case cases[] = {
        {"a digit replaces a lone zero", 5, {"clear", "7"}, "7", 7},
        {"zero is not doubled", 5, {"clear", "0", "0"}, "0", 0},
        {"a fifth decimal is refused", 1, {"1", "2", "3", "4", "0"}, "1.0123", 1.0123},
        {"a second point is refused", 12, {".", "5", "."}, "12.05", 12.05},
        {"backspace on one digit leaves zero", 5, {"clear", "9", "back"}, "0", 0},
        {"backspace keeps a trailing point", 12.5, {"back"}, "12.", 12},
        {"the start is written as a plain decimal", 120, {}, "120.0", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberInput pad;
        pad.reset(c.start);
        for (const char* k : c.keys) {
            if (QLatin1String(k) == QLatin1String("clear"))
                pad.clear();
            else
                pad.press(QString::fromLatin1(k));
        }
        EXPECT_EQ(pad.text(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(pad.value(), c.value);
    }
}

TEST(NumberInputTest, ExVatTakesTheVatOutAndUndoRestoresTheText) {
    NumberInput pad;
    pad.setProperty("vat", QVariant::fromValue(7.0));
    pad.reset(107);
    EXPECT_EQ(pad.exVatLabel(), QStringLiteral("EX VAT "));
    pad.toggleExVat();
    EXPECT_EQ(pad.text(), QStringLiteral("100.00"));
    EXPECT_EQ(pad.exVatLabel(), QStringLiteral("Undo "));
    // Undo brings back the kept text "107.0" instead of calculating it again from 100.00, which
    // came from 107 * 100 / 107.
    pad.toggleExVat();
    EXPECT_EQ(pad.text(), QStringLiteral("107.0"));
}

TEST(NumberInputTest, AnythingButANumberGivesMinusOne) {
    EXPECT_FALSE(NumberInput::readsAsNumber(QStringLiteral(".")));
    EXPECT_FALSE(NumberInput::readsAsNumber(QStringLiteral("")));
    EXPECT_TRUE(NumberInput::readsAsNumber(QStringLiteral("3.")));
}

}  // namespace
}  // namespace pos::test
