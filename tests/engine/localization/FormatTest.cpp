/*
 * Checks how text is filled in and how numbers are written for display. StringFormat puts
 * arguments into numbered placeholders, and NumberFormat writes fixed or shortest decimals using a
 * separator shared by the whole process. The number tests set that separator before formatting,
 * and the Culture fixture resets it after each of them.
 */
#include <gtest/gtest.h>

#include "engine/localization/NumberFormat.h"
#include "engine/localization/StringFormat.h"

namespace eng {
namespace {

TEST(StringFormat, FillsNumberedPlaceholdersAndLeavesBrokenOnesVisible) {
    struct Case {
        const char* pattern;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // Placeholders count from 0 and may repeat or come in any order. Doubled braces stand for
    // literal ones, and a placeholder that cannot be filled stays in the text as written.
    const Case cases[] = {
        {"Money: {0}", {"250"}, "Money: 250"},
        {"{0} $", {"-5"}, "-5 $"},
        {"{1} of {0}", {"a", "b"}, "b of a"},
        {"{0}{0}", {"x"}, "xx"},
        {"{{0}} is {0}", {"7"}, "{0} is 7"},
        {"no placeholder", {"7"}, "no placeholder"},
        {"missing {1}", {"7"}, "missing {1}"},
        {"not a number {x} {}", {"7"}, "not a number {x} {}"},
        {"unclosed {0", {"7"}, "unclosed {0"},
        {"資金: {0}", {"1000"}, "資金: 1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringFormat::Format(c.pattern, c.arguments), c.expected) << c.pattern;
}

class Culture : public ::testing::Test {
protected:
    // The separator is static state, so without this reset one test's choice would carry over into
    // the next.
    ~Culture() override { NumberFormat::SetDecimalSeparator('\0'); }
};

TEST_F(Culture, FixedDecimalsRoundHalfAwayFromZero) {
    NumberFormat::SetDecimalSeparator('.');
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // 0.35 is stored slightly below its written value yet must give 0.4, so rounding follows the
    // decimal text, not the binary value. 99.96 carries over to 100.0, and -0.04 rounds to zero
    // without keeping its minus sign.
    const Case cases[] = {
        {50.0, 1, "50.0"},   {100.0, 1, "100.0"}, {0.04, 1, "0.0"},   {12.3, 1, "12.3"},
        {45.6, 1, "45.6"},   {0.25, 1, "0.3"},    {0.35, 1, "0.4"},   {-0.25, 1, "-0.3"},
        {-0.04, 1, "0.0"},   {0.0, 1, "0.0"},     {99.96, 1, "100.0"}, {7.5, 0, "8"},
        {1234567.0, 2, "1234567.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberFormat::Fixed(c.value, c.decimals), c.expected) << c.value;
}

TEST_F(Culture, TheDecimalSeparatorIsTheSystemCulturesNotTheInterfaceLanguages) {
    EXPECT_EQ(NumberFormat::DecimalSeparatorOf("ru"), ',');
    EXPECT_EQ(NumberFormat::DecimalSeparatorOf("de"), ',');
    EXPECT_EQ(NumberFormat::DecimalSeparatorOf("en"), '.');
    EXPECT_EQ(NumberFormat::DecimalSeparatorOf("ja"), '.');
    NumberFormat::SetDecimalSeparator(',');
    EXPECT_EQ(NumberFormat::Fixed(45.6, 1), "45,6");
    EXPECT_EQ(NumberFormat::General(0.456f), "0,456");
}

TEST_F(Culture, GeneralIsTheShortestTextThatReadsBack) {
    NumberFormat::SetDecimalSeparator('.');
    struct Case {
        float value;
        const char* expected;
    };
    // Exponents appear for very small and very large values: 0.00001 is still written out, while
    // 1e-6 is not. In float, 0.1 + 0.2 lands on the same value as 0.3, so the short text is exact
    // enough to read back.
    const Case cases[] = {
        {0.456f, "0.456"}, {0.9f, "0.9"},       {2.0f, "2"},       {0.0f, "0"},     {-1.5f, "-1.5"},
        {1e-6f, "1E-06"},  {0.00001f, "0.00001"}, {123456.0f, "123456"}, {1e15f, "1E+15"},
        {0.1f + 0.2f, "0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberFormat::General(c.value), c.expected) << c.expected;
}

}  // namespace
}  // namespace eng
