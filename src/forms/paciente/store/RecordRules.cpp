/*
 * Holds the screen's value rules: age by calendar, the code parsed as a 32-bit integer, numbers
 * turned into exact parameter text, and a check that a UTF-8 text fits a Windows-1252 column.
 */
#include "forms/paciente/store/RecordRules.h"

#include "data/DatabaseError.h"
#include "data/Win1252.h"
#include "platform/WholeNumber.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vorlu::forms::paciente {

std::int32_t ageInWholeYears(data::DateTime birth, data::DateTime reference)
{
    if (birth == 0)
        return 0;
    const data::CalendarDate born = data::calendarDate(birth);
    const data::CalendarDate now = data::calendarDate(reference);
    // Example: born on the 20th of a month, reference on the 19th of that month 24 years later;
    // same month and 19 < 20, so 23.
    const std::int32_t years = now.year - born.year;
    if (now.month > born.month)
        return years;
    if (now.month < born.month)
        return years - 1;
    return now.day >= born.day ? years : years - 1;
}

std::int32_t StrToInt(std::string_view text)
{
    const auto value = platform::parseWholeNumber<std::int32_t>(text, {.leadingBlanks = " ", .plusSign = true});
    if (!value)
        throw IntegerConversionError("'" + std::string(text) + "' não é um valor Inteiro válido");
    return *value;
}

std::string numberParameterText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars with no format gives the shortest text that reads back as the same double, always
    // with a full stop and regardless of locale.
    return std::string(buffer, result.ptr);
}

namespace {

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // A stray continuation byte or an invalid lead counts as one byte, so the scan always moves
    // forward.
    return 1;
}

} // namespace

std::optional<std::string> columnTextProblem(std::string_view utf8, int width, std::string_view fieldName)
{
    const std::string field(fieldName);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        // Clamped to the bytes left, so a sequence cut short at the end is taken as it stands and
        // handed to the conversion.
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
        const std::string_view character = utf8.substr(at, length);
        // A single byte below 0x80 is ASCII, which Windows-1252 holds, so only multi-byte
        // sequences are converted.
        if (length > 1) {
            try {
                (void)data::toWin1252(character);
            } catch (const data::DataError&) {
                return "O caractere \"" + std::string(character) + "\" do campo " + field
                    + " não pode ser gravado no Banco de Dados; apague-o ou troque-o por outro";
            }
        }
        ++characters;
        at += length;
    }
    // Windows-1252 holds one character in one byte, so the column's width counts characters.
    if (width > 0 && characters > static_cast<std::size_t>(width))
        return "O campo " + field + " aceita no máximo " + std::to_string(width) + " caracteres e o texto informado tem "
            + std::to_string(characters) + "; encurte-o para gravar";
    return std::nullopt;
}

} // namespace vorlu::forms::paciente
