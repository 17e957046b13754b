#include "platform/TextLines.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace vorlu::platform {
namespace {

TEST(TextLines, SplitAtEveryLineFeedWithoutTheCarriageReturns)
{
    using Lines = std::vector<std::string_view>;
    const struct {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {"", ""}},
        // A carriage return inside a line stays; only the one before a line's end goes.
        {"a\rb\r", {"a\rb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << '"' << c.text << '"';
}

} // namespace
} // namespace vorlu::platform
