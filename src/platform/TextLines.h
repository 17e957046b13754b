#pragma once

#include <string_view>
#include <vector>

namespace vorlu::platform {

// The lines of a text file, split at every LF, each without the CR of a CR LF. What follows the
// last LF is the last line: a text that ends with a line break ends with an empty line, and the
// empty text is one empty line.
inline std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            return lines;
        text.remove_prefix(end + 1);
    }
}

} // namespace vorlu::platform
