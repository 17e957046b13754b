/*
 * Scans the statement text once, copying it to the server text and turning each colon followed by
 * a name, outside quotes and comments, into '?'. Quoted strings, quoted identifiers, line comments
 * and block comments are copied whole, so colons inside them stay as they are. Names are compared
 * in upper case, so repeats of a name share one entry.
 */
#include "ParamLexer.h"

#include <algorithm>
#include <cctype>

namespace vorlu::data {
namespace {

// Digits count as name characters, so ':1' is a parameter named '1'.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

ParamText findParams(std::string_view text)
{
    ParamText result;
    std::string& serverText = result.serverText;
    serverText.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            // A quoted string or identifier, with the quote doubled inside it.
            size_t end = i + 1;
            while (end < text.size()) {
                if (text[end] == c) {
                    // A doubled quote is an escaped quote and does not end the quoted text.
                    if (end + 1 < text.size() && text[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Takes in the closing quote; an unterminated quote runs to the end of the text.
            end = std::min(end + 1, text.size());
            serverText.append(text, i, end - i);
            i = end;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            // The newline itself is not consumed here; the last branch copies it on the next pass.
            const size_t end = std::min(text.find('\n', i), text.size());
            serverText.append(text, i, end - i);
            i = end;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t close = text.find("*/", i + 2);
            const size_t end = close == std::string_view::npos ? text.size() : close + 2;
            serverText.append(text, i, end - i);
            i = end;
        } else if (c == ':' && i + 1 < text.size() && isNameChar(text[i + 1])) {
            size_t end = i + 1;
            while (end < text.size() && isNameChar(text[end]))
                ++end;
            // Example: ':id' and later ':Id' both give 'ID', so names is [ID] and positions is [0,
            // 0].
            const std::string name = upper(text.substr(i + 1, end - i - 1));
            const auto found = std::find(result.names.begin(), result.names.end(), name);
            result.positions.push_back(static_cast<size_t>(found - result.names.begin()));
            if (found == result.names.end())
                result.names.push_back(name);
            serverText += '?';
            i = end;
        } else {
            serverText += c;
            ++i;
        }
    }
    return result;
}

} // namespace vorlu::data
