/*
 * Keeps an INI file as a list of lines. Each line holds its original text and, when it parses as
 * one, its section header or key, so writing back reproduces untouched lines exactly, including
 * comments and spacing. IniFile reads the file once at construction, answers reads from memory,
 * and applies writes to the in-memory document while marking it dirty. flush() replaces the file
 * atomically only when something changed. Section and key names compare case-insensitively, for
 * ASCII letters only.
 */
#include "platform/IniFile.h"

#include "platform/TextLines.h"
#include "platform/Trim.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace vorlu::platform {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Only A-Z are folded; all other bytes must match exactly.
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

IniDocument IniDocument::parse(std::string_view text)
{
    IniDocument document;
    std::vector<std::string_view> lines = splitLines(text);
    // The file's last line break ends its last line and starts none.
    if (text.empty() || text.back() == '\n')
        lines.pop_back();
    for (const std::string_view raw : lines) {
        Line line{std::string(raw), {}, {}, false};
        const std::string_view content = trimBlanks(raw);
        // A header needs a closing ']', and any text after it is ignored. A line like "[abc" with
        // no ']' is neither header nor key and is kept as plain text.
        if (content.starts_with('[')) {
            const std::size_t close = content.find(']');
            if (close != std::string_view::npos) {
                line.header = true;
                line.section = std::string(trimBlanks(content.substr(1, close - 1)));
            }
        } else if (!content.starts_with(';')) {
            const std::size_t equals = content.find('=');
            // The key is the trimmed text before the first '=', so "  Name = Ana" has the key
            // "Name".
            if (equals != std::string_view::npos && equals > 0)
                line.key = std::string(trimBlanks(content.substr(0, equals)));
        }
        document.lines_.push_back(std::move(line));
    }
    return document;
}

std::string IniDocument::serialize() const
{
    std::string out;
    for (const Line& line : lines_) {
        // Every line ends with '\n', so a file without a final line break gains one when written
        // back.
        out += line.text;
        out += '\n';
    }
    return out;
}

std::size_t IniDocument::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].header && equalsIgnoringCase(lines_[i].section, section))
            return i;
    return std::string::npos;
}

std::optional<std::string> IniDocument::get(std::string_view section, std::string_view key) const
{
    // Only the first section of a name is searched; a later duplicate section is ignored.
    const std::size_t header = findSection(section);
    if (header == std::string::npos)
        return std::nullopt;
    // The scan stops at the next header, and the first matching key wins.
    for (std::size_t i = header + 1; i < lines_.size() && !lines_[i].header; ++i) {
        if (lines_[i].key.empty() || !equalsIgnoringCase(lines_[i].key, key))
            continue;
        const std::string_view text = trimBlanks(lines_[i].text);
        std::string_view value = trimBlanks(text.substr(text.find('=') + 1));
        // One pair of matching quotes is removed. Example: "Name = 'Ana Maria'" reads as Ana
        // Maria, while a lone quote character is kept.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value)
{
    std::size_t header = findSection(section);
    if (header == std::string::npos) {
        // A blank line goes before a new section unless the document is empty or already ends with
        // a blank line.
        if (!lines_.empty() && !trimBlanks(lines_.back().text).empty())
            lines_.push_back(Line{});
        lines_.push_back(Line{"[" + std::string(section) + "]", std::string(section), {}, true});
        header = lines_.size() - 1;
    }
    // A new key goes after the section's last key line. That puts it before any trailing blank or
    // comment lines, or right after the header when the section has no keys.
    std::size_t lastEntry = header;
    for (std::size_t i = header + 1; i < lines_.size() && !lines_[i].header; ++i) {
        if (lines_[i].key.empty())
            continue;
        if (equalsIgnoringCase(lines_[i].key, key)) {
            // The line is rebuilt from the stored key name, so the key's case is kept but any
            // spacing around '=' is lost.
            lines_[i].text = lines_[i].key + "=" + std::string(value);
            return;
        }
        lastEntry = i;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1),
                  Line{std::string(key) + "=" + std::string(value), {}, std::string(key), false});
}

IniFile::IniFile(std::filesystem::path file) : file_(std::move(file))
{
    std::optional<std::string> text;
    try {
        // A missing file leaves an empty document; an unreadable one raises ProfileReadError.
        text = readFileIfExists(file_);
    } catch (const std::system_error&) {
        throw ProfileReadError(file_.string());
    }
    if (text)
        document_ = IniDocument::parse(*text);
}

std::optional<std::string> IniFile::readString(std::string_view section, std::string_view key) const
{
    return document_.get(section, key);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    // What a line cannot hold would come back as other sections or keys.
    const auto breaksLine = [](std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; };
    const std::string_view name = trimBlanks(key);
    // Rejects anything that would parse back differently. Example: the key " Name" fails because
    // the trimmed name differs from the key. A key starting with ';' would read as a comment.
    if (breaksLine(section) || section.find(']') != std::string_view::npos || breaksLine(key) || breaksLine(value) ||
        name.empty() || name != key || name.find('=') != std::string_view::npos || name.front() == '[' ||
        name.front() == ';')
        throw ProfileWriteError(file_.string());
    document_.set(section, key, value);
    // The change stays only in memory until flush.
    dirty_ = true;
}

void IniFile::flush()
{
    if (!dirty_)
        return;
    try {
        // On failure dirty_ stays true, so a later flush tries again.
        writeFileAtomically(file_, document_.serialize());
    } catch (const std::system_error&) {
        throw ProfileWriteError(file_.string());
    }
    dirty_ = false;
}

#ifndef _WIN32
std::unique_ptr<ProfileFile> openProfileFile(const std::filesystem::path& file)
{
    return std::make_unique<IniFile>(file);
}
#endif

} // namespace vorlu::platform
