#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace vorlu::platform {

// What may stand around the decimal digits of a whole number besides a '-' (signed types only).
struct WholeNumberForm {
    // Characters skipped before and after the number; none when empty.
    std::string_view leadingBlanks = {};
    std::string_view trailingBlanks = {};
    // A '+' may stand before the number (after the leading blanks).
    bool plusSign = false;
};

// The text as a whole number of type T, or nothing when it holds anything else than `form`
// allows or the number does not fit T.
template <std::integral T>
std::optional<T> parseWholeNumber(std::string_view text, const WholeNumberForm& form = {})
{
    const auto first = text.find_first_not_of(form.leadingBlanks);
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    const auto last = text.find_last_not_of(form.trailingBlanks);
    text = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (form.plusSign && text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt; // "+-5" is no number
    }
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace vorlu::platform
