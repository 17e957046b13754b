#pragma once

#include <string>
#include <string_view>

namespace vorlu::data {

// Text travels to and from the database as single-byte Windows-1252, the encoding the other
// modules of the system read and write. The program itself works in UTF-8.

// Converts UTF-8 to Windows-1252. A character Windows-1252 cannot hold raises DataError
// (never a silent question mark); so does malformed UTF-8.
std::string toWin1252(std::string_view utf8);

// Converts Windows-1252 to UTF-8. Every byte has a character: the five bytes Windows-1252
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls of the same number, and
// toWin1252 turns those back into the same bytes, so stored text survives a load and a save.
std::string fromWin1252(std::string_view win1252);

// Whether a character has a byte in Windows-1252 (the 256 characters fromWin1252 gives).
bool win1252CanHold(char32_t codePoint);

} // namespace vorlu::data
