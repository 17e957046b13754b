#include "platform/SetAside.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#endif

namespace vorlu::platform {

namespace {

std::string localTimeSuffix(std::chrono::system_clock::time_point now)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &seconds);
#else
    ::localtime_r(&seconds, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

enum class Move { Done, Taken, Failed };

// Renames without ever replacing what is at `to`.
Move moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Move::Done;
    if (errno == EEXIST)
        return Move::Taken;
    // A file system without the no-replace rename: look first, then rename.
    if (errno != EINVAL && errno != ENOSYS)
        return Move::Failed;
#endif
    if (std::filesystem::symlink_status(to, error).type() != std::filesystem::file_type::not_found)
        return error ? Move::Failed : Move::Taken;
    std::filesystem::rename(from, to, error);
    return error ? Move::Failed : Move::Done;
}

} // namespace

std::optional<std::filesystem::path> setAsideUnreadable(const std::filesystem::path& file,
                                                        std::chrono::system_clock::time_point now)
{
    const std::string base = file.filename().string() + ".ilegivel-" + localTimeSuffix(now);
    for (int number = 1; number < 1000; ++number) {
        const std::string name = number == 1 ? base : base + "-" + std::to_string(number);
        const std::filesystem::path copy = file.parent_path() / name;
        switch (moveWithoutReplacing(file, copy)) {
        case Move::Done: return copy;
        case Move::Taken: continue;
        case Move::Failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> setAsideUnreadable(const std::filesystem::path& file)
{
    return setAsideUnreadable(file, std::chrono::system_clock::now());
}

} // namespace vorlu::platform
