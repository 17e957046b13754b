#pragma once

// Internal to the data layer: the named parameters of a statement text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorlu::data {

// A statement text with its parameters (a colon and a name) found. Nothing inside quotes,
// double quotes or comments is a parameter, nor a colon not followed by a name character.
struct ParamText {
    // The text the server gets: every parameter replaced by '?'.
    std::string serverText;
    // Each distinct name once, in upper case, in order of first appearance.
    std::vector<std::string> names;
    // For each '?' of serverText in order, its index into names.
    std::vector<std::size_t> positions;
};

ParamText findParams(std::string_view text);

} // namespace vorlu::data
