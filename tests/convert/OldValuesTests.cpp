/*
 * Tests OldValues, which turns the text printed for old column values into stored values. amount()
 * yields a whole number rounded half up, along with flags for whether rounding happened and
 * whether the text was empty; malformed text gives no value. flag(), day() and text() read a value
 * according to the ColumnKind it was stored as, and yield nothing when the text cannot be read.
 */
#include "convert/OldValues.h"

#include <gtest/gtest.h>

using OldValues::ColumnKind;

TEST(OldValues, AmountsBecomeWholeNumbersRoundedHalfUp)
{
    const struct
    {
        const char *text;
        std::optional<qint64> value;
        bool rounded;
    } cases[] = {
        { "1200", 1200, false },
        { "1200.0000", 1200, false }, // Currency as libmdb prints it
        { "12.5000", 13, true },
        { "12.4999", 12, true },
        { "0.5", 1, true },
        { "2.5", 3, true }, // half up, not to even
        { "-2.5", -3, true },
        { "12,5", 13, true }, // a locale's decimal comma
        { "1.2e+03", 1200, false }, // a Double printed with an exponent
        { "1.25e+00", 1, true },
        { "999999999", 999999999, false },
        { "abc", std::nullopt, false },
        { "1.2.3", std::nullopt, false },
        { ".", std::nullopt, false },
        { "-", std::nullopt, false },
        { "+7", 7, false },
        { "1 2", std::nullopt, false },
        { "１２", std::nullopt, false }, // libmdb prints ASCII digits only
    };
    for (const auto &c : cases) {
        const std::optional<OldValues::Amount> a = OldValues::amount(c.text);
        ASSERT_EQ(a.has_value(), c.value.has_value()) << c.text;
        if (!a)
            continue;
        EXPECT_EQ(a->value, *c.value) << c.text;
        EXPECT_EQ(a->rounded, c.rounded) << c.text;
        EXPECT_FALSE(a->empty) << c.text;
    }
    // Empty text is not an error: it yields value 0 with empty set, while wholeNumber treats it as
    // no number.
    const std::optional<OldValues::Amount> empty = OldValues::amount("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty);
    EXPECT_EQ(empty->value, 0);
    EXPECT_FALSE(OldValues::wholeNumber(""));
}

TEST(OldValues, FlagsDaysAndCodesReadInEveryStoredForm)
{
    EXPECT_EQ(OldValues::flag(ColumnKind::Boolean, "1"), 1);
    EXPECT_EQ(OldValues::flag(ColumnKind::Boolean, "0"), 0);
    // An Integer column stores true as -1, as Access yes/no values do, and it reads back as 1.
    EXPECT_EQ(OldValues::flag(ColumnKind::Integer, "-1"), 1);
    EXPECT_EQ(OldValues::flag(ColumnKind::Integer, "0"), 0);
    EXPECT_EQ(OldValues::flag(ColumnKind::Text, "True"), 1);
    EXPECT_EQ(OldValues::flag(ColumnKind::Text, "false"), 0);
    // Text that is not a recognized true or false word gives no flag rather than a guess.
    EXPECT_FALSE(OldValues::flag(ColumnKind::Text, "收入"));
    EXPECT_FALSE(OldValues::flag(ColumnKind::Integer, ""));

    EXPECT_EQ(OldValues::day(ColumnKind::DateTime, "2008-03-05"), "2008-03-05");
    EXPECT_EQ(OldValues::day(ColumnKind::Text, "2008/3/5"), "2008-03-05");
    EXPECT_EQ(OldValues::day(ColumnKind::Text, "2008/3/5 12:30:00"), "2008-03-05");
    EXPECT_EQ(OldValues::day(ColumnKind::DateTime, "2008-03-05 00:00:00"), "2008-03-05");
    // Impossible dates and trailing characters are rejected rather than rolled over.
    EXPECT_FALSE(OldValues::day(ColumnKind::Text, "2008/2/30"));
    EXPECT_FALSE(OldValues::day(ColumnKind::DateTime, "2008-02-30"));
    EXPECT_FALSE(OldValues::day(ColumnKind::DateTime, "2008-03-05x"));
    EXPECT_FALSE(OldValues::day(ColumnKind::DateTime, ""));

    // A Real code printed with trailing zeros becomes "1", so codes match their text form; only
    // Text columns keep their spaces.
    EXPECT_EQ(OldValues::text(ColumnKind::Real, "1.0000"), "1");
    EXPECT_EQ(OldValues::text(ColumnKind::Integer, "3"), "3");
    EXPECT_EQ(OldValues::text(ColumnKind::Boolean, "1"), "1");
    EXPECT_EQ(OldValues::text(ColumnKind::Text, " 1 "), " 1 "); // text stays as stored
    EXPECT_EQ(OldValues::text(ColumnKind::Integer, ""), "");
}
