#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vorlu::assets {

// The Brazilian municipalities and districts, upper case without accents, sorted by bytes, no
// repeats, compiled into the program (cidades.txt, written by tools/cidades/update.mjs).
std::span<const char* const> cidades();

} // namespace vorlu::assets
