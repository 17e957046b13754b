#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vorlu::assets {

// The Brazilian municipalities, upper case without accents, sorted by bytes, no repeats,
// compiled into the program (cidades.txt).
std::span<const char* const> cidades();

} // namespace vorlu::assets
