/*
 * Tests DateMask built from a format string or a locale. Whatever the format, the edit mask holds
 * a two-digit day and month, a four-digit year and one separator. `format` writes that layout and
 * `parse` must read it back. Impossible or partly blank text parses to an invalid QDate, and
 * `format` gives an empty string for invalid dates and for years beyond four digits. The last test
 * pins `dateTimeFromDate` and `dateFromDateTime`, which count whole days from 30 December 1899.
 */
#include "forms/controls/DateMask.h"

#include <gtest/gtest.h>

using namespace vorlu::controls;

namespace {

// One row of the layout table: a format, the edit mask expected from it, and the text expected for
// 15 March 2024.
struct LayoutCase {
    const char* format;
    const char* editMask;
    const char* shown; // 15 March 2024
};

class DateLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each row is a round trip. The mask text is compared exactly, then the shown text must parse back
// to the same date. Single-letter and two-digit-year fields still come out padded, so "M/d/yy"
// shows "03/15/2024".
TEST_P(DateLayout, FollowsTheFormatWithAFourDigitYear)
{
    const DateMask mask = DateMask::fromFormat(GetParam().format);
    EXPECT_EQ(mask.editMask().toStdString(), GetParam().editMask);
    EXPECT_EQ(mask.format(QDate(2024, 3, 15)).toStdString(), GetParam().shown);
    EXPECT_EQ(mask.parse(GetParam().shown), QDate(2024, 3, 15));
}

// Both separators in a mask are always the same character. ":" is replaced by "/", and "dd
// MM-yyyy" takes "-" for both places.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateLayout,
    ::testing::Values(LayoutCase{"dd/MM/yyyy", "99\\/99\\/9999;1;_", "15/03/2024"},
                      LayoutCase{"M/d/yy", "99\\/99\\/9999;1;_", "03/15/2024"},
                      LayoutCase{"dd.MM.yy", "99\\.99\\.9999;1;_", "15.03.2024"},
                      LayoutCase{"yyyy-MM-dd", "9999\\-99\\-99;1;_", "2024-03-15"},
                      // Blanks beside the separator and text after the last field are dropped.
                      LayoutCase{"yyyy. MM. dd.", "9999\\.99\\.99;1;_", "2024.03.15"},
                      LayoutCase{"d.MM.yy 'г'.", "99\\.99\\.9999;1;_", "15.03.2024"},
                      LayoutCase{"d\u200f/M\u200f/yyyy", "99\\/99\\/9999;1;_", "15/03/2024"},
                      // No separator a date field can show: "/".
                      LayoutCase{"d MMM yyyy", "99\\/99\\/9999;1;_", "15/03/2024"},
                      LayoutCase{"yyyyMMdd", "9999\\/99\\/99;1;_", "2024/03/15"},
                      LayoutCase{"d 'de' MMM 'de' yyyy", "99\\/99\\/9999;1;_", "15/03/2024"},
                      LayoutCase{"dd:MM:yyyy", "99\\/99\\/9999;1;_", "15/03/2024"},
                      LayoutCase{"dd MM-yyyy", "99\\-99\\-9999;1;_", "15-03-2024"},
                      // No year in it: the Brazilian layout.
                      LayoutCase{"dd/MM", "99\\/99\\/9999;1;_", "15/03/2024"}));

// 5 March is used so that day and month differ and the day needs its leading zero.
struct LocaleCase {
    const char* locale;
    const char* shown; // 5 March 2024
};

class LocaleLayout : public ::testing::TestWithParam<LocaleCase> {};

// Builds the mask from the locale's short date format, then checks the same round trip with no
// mask text compared.
TEST_P(LocaleLayout, FromTheLocalesShortFormat)
{
    const DateMask mask = DateMask::fromLocale(QLocale(QString::fromLatin1(GetParam().locale)));
    EXPECT_EQ(mask.format(QDate(2024, 3, 5)).toStdString(), GetParam().shown);
    EXPECT_EQ(mask.parse(GetParam().shown), QDate(2024, 3, 5));
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleLayout,
                         ::testing::Values(LocaleCase{"pt_BR", "05/03/2024"}, LocaleCase{"en_US", "03/05/2024"},
                                           LocaleCase{"de_DE", "05.03.2024"}, LocaleCase{"nl_NL", "05-03-2024"},
                                           LocaleCase{"hu_HU", "2024.03.05"}, LocaleCase{"ar_EG", "05/03/2024"},
                                           LocaleCase{"C", "05/03/2024"}));

// An invalid QDate in this row means the text must read as no date.
struct ParseCase {
    const char* text;
    QDate date; // invalid: reads as no date
};

class DateText : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DateText, ImpossibleOrIncompleteIsNoDate)
{
    // Every text is parsed with the "dd/MM/yyyy" layout, and the text is printed on failure.
    EXPECT_EQ(DateMask::fromFormat("dd/MM/yyyy").parse(GetParam().text), GetParam().date) << GetParam().text;
}

// 29/02/2000 is valid and 29/02/1900 is not, because 1900 is not a leap year. Day 0, month 13 and
// year 0000 are rejected. A field with a blank in place of a digit is rejected rather than padded,
// as in "15/03/202 " and " 5/03/2024".
INSTANTIATE_TEST_SUITE_P(Cases, DateText,
                         ::testing::Values(ParseCase{"29/02/2000", QDate(2000, 2, 29)},
                                           ParseCase{"31/12/1899", QDate(1899, 12, 31)},
                                           ParseCase{"31/02/2000", QDate()},
                                           ParseCase{"29/02/1900", QDate()},
                                           ParseCase{"00/01/2000", QDate()},
                                           ParseCase{"01/13/2000", QDate()},
                                           ParseCase{"01/01/0000", QDate()},
                                           ParseCase{"15/03/202 ", QDate()},
                                           ParseCase{" 5/03/2024", QDate()},
                                           ParseCase{"  /  /    ", QDate()},
                                           ParseCase{"", QDate()}));

TEST(DateMask, YearsOutsideFourDigitsAreNotShown)
{
    const DateMask mask = DateMask::fromFormat("dd/MM/yyyy");
    // Year 10000 would need five digits, so nothing is shown.
    EXPECT_EQ(mask.format(QDate(10000, 1, 1)).toStdString(), "");
    EXPECT_EQ(mask.format(QDate()).toStdString(), "");
}

// Worked value: 1 January 2000 is 36526 days after 30 December 1899. Day 0 doubles as "no date",
// so an invalid QDate converts to 0.0 and 0.0 converts to an invalid QDate.
TEST(DateTimeOfDates, DaysSinceThe30thOfDecember1899)
{
    EXPECT_EQ(dateTimeFromDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(dateTimeFromDate(QDate(2000, 1, 1)), 36526.0);
    EXPECT_EQ(dateTimeFromDate(QDate(2024, 3, 15)), 45366.0);
    EXPECT_EQ(dateTimeFromDate(QDate(1899, 12, 29)), -1.0);
    EXPECT_EQ(dateTimeFromDate(QDate()), 0.0);

    EXPECT_EQ(dateFromDateTime(45366.75), QDate(2024, 3, 15)); // the time of day plays no part
    // The integral part is taken toward zero, so -1.5 gives day -1.
    EXPECT_EQ(dateFromDateTime(-1.5), QDate(1899, 12, 29));    // noon of the day before day 0
    EXPECT_FALSE(dateFromDateTime(0.0).isValid());
}

} // namespace
