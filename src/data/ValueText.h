#pragma once

// Internal to the data layer: values of the SQL types as the program shows them, and text read
// back as numbers, in the workstation's decimal separator.

#include <cstdint>
#include <string>

namespace vorlu::data {

// The shortest general form that gives the value back, with at most 15 significant digits.
std::string formatFloat(double value);
// The number a FLOAT value stands for: its shortest decimal that reads back as the same float
// (72.1, not the 72.09999847412109 the float widens to). It narrows back to the same float.
double floatDecimal(float value);
// A scaled integer (NUMERIC, DECIMAL) as exact decimal text without trailing zeros.
std::string formatScaled(std::int64_t value, int scale);
// ISC_DATE as dd/mm/yyyy, ISC_TIME as hh:mm:ss.
std::string formatDate(int iscDate);
std::string formatTime(unsigned iscTime);

// Text as a 32-bit whole number (blanks around it and a leading '+' allowed) and as a
// floating-point number; anything else fails with the conversion's message.
std::int32_t parseInteger(const std::string& text);
double parseFloat(const std::string& text);

} // namespace vorlu::data
