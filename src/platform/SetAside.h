#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace vorlu::platform {

// Moves a settings file the program cannot read out of its way, so the program can start
// afresh without losing what the file held: it is renamed, in its own folder, to its name
// followed by ".ilegivel-" and the local time ("registry.reg.ilegivel-20250314-093005"), with
// "-2", "-3"... when a copy of that name exists already. An earlier copy is never replaced.
// Returns the copy's path; nullopt when the file is gone or cannot be moved (it then stays as
// it was).
std::optional<std::filesystem::path> setAsideUnreadable(const std::filesystem::path& file);
std::optional<std::filesystem::path> setAsideUnreadable(const std::filesystem::path& file,
                                                        std::chrono::system_clock::time_point now);

} // namespace vorlu::platform
