#include "Win1252.h"

#include "DatabaseError.h"

#include <array>

namespace vorlu::data {
namespace {

// The characters of bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves unassigned stand for
// the C1 control of the same number, as the Windows conversion functions have it, so text another
// module stored with them comes back byte for byte. From 0xA0 on, a byte is its own code point.
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021', // 80
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F', // 88
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', // 90
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178', // 98
};

// The byte that holds `codePoint`, or -1.
int byteOf(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == codePoint)
            return static_cast<int>(0x80 + i);
    return -1;
}

constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes the UTF-8 sequence at `at` and moves past it. Overlong forms, surrogates, values past
// U+10FFFF and cut-off sequences are malformed (one byte is consumed); they could otherwise
// smuggle an ASCII byte such as an apostrophe past a check of the UTF-8 text.
char32_t nextCodePoint(std::string_view utf8, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80)
        return lead;
    // Continuation bytes after the lead, the lead's value bits, the smallest value of that length.
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return kMalformed;
    }
    if (utf8.size() - at < length)
        return kMalformed;
    for (std::size_t i = 0; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80)
            return kMalformed;
        value = value << 6 | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kMalformed;
    at += length;
    return value;
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | codePoint >> 6);
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // Every character of the table is in the basic plane.
        out += static_cast<char>(0xE0 | codePoint >> 12);
        out += static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool isAscii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

bool win1252CanHold(char32_t codePoint)
{
    return byteOf(codePoint) >= 0;
}

std::string toWin1252(std::string_view utf8)
{
    // Plain ASCII is the common case and converts to itself.
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t start = at;
        const char32_t codePoint = nextCodePoint(utf8, at);
        const int byte = codePoint == kMalformed ? -1 : byteOf(codePoint);
        if (byte < 0) {
            const std::string shown = codePoint == kMalformed ? "\xEF\xBF\xBD" : std::string(utf8.substr(start, at - start));
            throw DataError("O caractere \"" + shown +
                            "\" não pode ser gravado no Banco de Dados; apague-o ou troque-o por outro");
        }
        out += static_cast<char>(byte);
    }
    return out;
}

std::string fromWin1252(std::string_view win1252)
{
    if (isAscii(win1252))
        return std::string(win1252);
    std::string out;
    out.reserve(win1252.size() * 2);
    for (unsigned char byte : win1252) {
        if (byte < 0x80)
            out += static_cast<char>(byte);
        else
            appendUtf8(out, byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte});
    }
    return out;
}

} // namespace vorlu::data
