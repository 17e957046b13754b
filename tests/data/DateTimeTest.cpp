#include "data/DateTime.h"

#include <gtest/gtest.h>

using namespace vorlu::data;

TEST(DateTimes, CalendarDateOfTheDayPart)
{
    struct Case {
        DateTime value;
        int year, month, day;
    };
    const Case cases[] = {
        {0, 1899, 12, 30},
        {2, 1900, 1, 1},
        {60, 1900, 2, 28},
        {61, 1900, 3, 1}, // 1900 was no leap year
        {36585.75, 2000, 2, 29},
        {-1.5, 1899, 12, 29}, // before the epoch the day is the integral part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const CalendarDate date = calendarDate(c.value);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
    }
}
