/*
 * Turns SQL values into display text and back, using decimalSeparator() in place of the '.' the C
 * functions write and read. Doubles are searched for the fewest significant digits that read back
 * exactly. Scaled integers are split as digit strings. Dates and times go through the Firebird
 * utility decoders.
 */
#include "ValueText.h"

#include "DatabaseError.h"
#include "FirebirdApi.h"
#include "FormatSettings.h"
#include "platform/WholeNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vorlu::data {

// Scientific notation only for very large or small magnitudes ("1,5E20", "1E-5").
std::string formatFloat(double value)
{
    if (value == 0)
        return "0";
    if (!std::isfinite(value))
        return std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    char buffer[64];
    int precision = 15;
    // Tries 1 to 15 significant digits and keeps the first that reads back as exactly the same
    // double. For 0.1 it stops at p = 1 ("1E-01"); a value needing more than 15 keeps 15.
    for (int p = 1; p <= 15; ++p) {
        std::snprintf(buffer, sizeof buffer, "%.*E", p - 1, value);
        const double back = std::strtod(buffer, nullptr);
        if (back == value) {
            precision = p;
            break;
        }
    }
    std::snprintf(buffer, sizeof buffer, "%.*E", precision - 1, value);
    std::string scientific(buffer);
    const auto ePos = scientific.find('E');
    // The exponent %E writes after 'E', such as "+20" or "-05"; the plusSign option lets the
    // parser take the former.
    const int exponent =
        platform::parseWholeNumber<int>(std::string_view(scientific).substr(ePos + 1), {.plusSign = true}).value_or(0);

    std::string text;
    // For 1.5e20 the scientific text is "1.5E+20": the mantissa "1.5" is kept and the text becomes
    // "1.5E20" before the separator swap.
    if (exponent < -4 || exponent >= 15) {
        std::string mantissa = scientific.substr(0, ePos);
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0')
                mantissa.pop_back();
            if (mantissa.back() == '.')
                mantissa.pop_back();
        }
        text = mantissa + "E" + std::to_string(exponent);
    } else {
        // The decimals are the significant digits minus those before the point. 123.45 has
        // precision 5 and exponent 2, so %.2f gives "123.45".
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, precision - 1 - exponent), value);
        text = buffer;
        if (text.find('.') != std::string::npos) {
            while (text.back() == '0')
                text.pop_back();
            if (text.back() == '.')
                text.pop_back();
        }
    }
    std::replace(text.begin(), text.end(), '.', decimalSeparator());
    return text;
}

double floatDecimal(float value)
{
    if (!std::isfinite(value))
        return value;
    char buffer[32];
    // to_chars without a precision writes the shortest text that reads back as the same float.
    // from_chars then reads that text as a double.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double decimal = value;
    std::from_chars(buffer, written.ptr, decimal);
    return decimal;
}

std::string formatScaled(std::int64_t value, int scale)
{
    if (scale >= 0) {
        std::string text = std::to_string(value);
        // Zero stays "0" rather than "000" for a positive scale.
        if (value != 0)
            text.append(static_cast<size_t>(scale), '0');
        return text;
    }
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative int64 representable.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    const size_t places = static_cast<size_t>(-scale);
    if (digits.size() <= places)
        digits.insert(0, places - digits.size() + 1, '0');
    std::string integral = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = (negative ? "-" : "") + integral;
    if (!fraction.empty())
        text += decimalSeparator() + fraction;
    return text;
}

std::string formatDate(int iscDate)
{
    unsigned year = 0, month = 0, day = 0;
    fb::util()->decodeDate(iscDate, &year, &month, &day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u/%04u", day, month, year);
    return buffer;
}

std::string formatTime(unsigned iscTime)
{
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    fb::util()->decodeTime(iscTime, &hours, &minutes, &seconds, &fractions);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", hours, minutes, seconds);
    return buffer;
}

std::int32_t parseInteger(const std::string& text)
{
    const auto value = platform::parseWholeNumber<std::int32_t>(
        text, {.leadingBlanks = " ", .trailingBlanks = " ", .plusSign = true});
    if (!value)
        throw DataError("'" + text + "' não é um valor Inteiro válido");
    return *value;
}

double parseFloat(const std::string& text)
{
    std::string normalized = text;
    std::replace(normalized.begin(), normalized.end(), decimalSeparator(), '.');
    char* end = nullptr;
    const double value = std::strtod(normalized.c_str(), &end);
    // Empty text is tested on its own because strtod, parsing nothing, leaves end on the
    // terminator, and the end test alone would accept it.
    if (normalized.empty() || *end != '\0')
        throw DataError("'" + text + "' não é um valor de ponto flutuante válido");
    return value;
}

} // namespace vorlu::data
