/*
 * Table-driven checks of parseWholeNumber: what each WholeNumberForm lets through around the
 * digits, and that values outside the target type are refused rather than cut short.
 */
#include "platform/WholeNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using vorlu::platform::parseWholeNumber;
using vorlu::platform::WholeNumberForm;

TEST(WholeNumbers, AcceptOnlyWhatTheirFormAllows)
{
    const WholeNumberForm bare;
    // The first string lists characters allowed before the number and the second those after, as
    // leadingOnly shows by accepting "  -7" but not "7 "; the bool lets a plus sign through, which
    // the bare form refuses.
    const WholeNumberForm signedAndPadded{" \t", " \t", true};
    const WholeNumberForm leadingOnly{" ", "", true};
    struct Case {
        std::string text;
        const WholeNumberForm* form;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"42", &bare, 42},
        {"-7", &bare, -7},
        {"007", &bare, 7},
        {"+7", &bare, std::nullopt},
        {" 7", &bare, std::nullopt},
        {"", &bare, std::nullopt},
        {"-", &bare, std::nullopt},
        {"4a", &bare, std::nullopt},
        {"2147483647", &bare, 2147483647},
        {"-2147483648", &bare, -2147483647 - 1},
        {"2147483648", &bare, std::nullopt}, // out of range, not cut short
        {"+7", &signedAndPadded, 7},
        {"\t +7 \t", &signedAndPadded, 7},
        {"+ 7", &signedAndPadded, std::nullopt},
        {"  ", &signedAndPadded, std::nullopt},
        {"+", &signedAndPadded, std::nullopt},
        {"+-7", &signedAndPadded, std::nullopt},
        {"--1", &signedAndPadded, std::nullopt},
        {"  -7", &leadingOnly, -7},
        {"7 ", &leadingOnly, std::nullopt},
        {"\t7", &leadingOnly, std::nullopt},
    };
    for (const auto& c : cases) {
        // The input goes into the failure trace in quotes, so blanks show.
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(parseWholeNumber<std::int32_t>(c.text, *c.form), c.value);
    }
}

TEST(WholeNumbers, AnUnsignedTypeRefusesASign)
{
    // The largest uint64 parses; a sign of either kind is refused for an unsigned type under the
    // default form.
    EXPECT_EQ(parseWholeNumber<std::uint64_t>("18446744073709551615"), 18446744073709551615u);
    EXPECT_EQ(parseWholeNumber<std::uint64_t>("-1"), std::nullopt);
    EXPECT_EQ(parseWholeNumber<std::uint64_t>("+1"), std::nullopt);
}
