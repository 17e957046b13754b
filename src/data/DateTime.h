#pragma once

namespace vorlu::data {

// The program's date-time: days since 30 December 1899 at midnight, the fraction being the
// time of day. 0 means "no date".
using DateTime = double;

// Firebird's calendar: ISC_DATE counts days since 17 November 1858; ISC_TIME counts
// ten-thousandths of a second since midnight.
inline constexpr int kIscDateOf18991230 = 15018;
inline constexpr double kIscTimeUnitsPerDay = 86400.0 * 10000.0;

inline int iscDateFromDateTime(DateTime value)
{
    // Only the calendar date is sent. The date part of a negative date-time is also its
    // integral part (-1.5 is noon of 29 December 1899), so truncation is right on both sides.
    return static_cast<int>(static_cast<long long>(value)) + kIscDateOf18991230;
}

inline DateTime dateTimeFromIsc(int iscDate, unsigned iscTime = 0)
{
    return static_cast<double>(iscDate - kIscDateOf18991230) + iscTime / kIscTimeUnitsPerDay;
}

// The calendar date of a date-time's day part.
struct CalendarDate {
    int year;
    int month;
    int day;
};

inline CalendarDate calendarDate(DateTime value)
{
    // Days since 30 December 1899 to days since 1 March of year 0 (civil calendar).
    const long long days = static_cast<long long>(value) - 25569 + 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

} // namespace vorlu::data
