/*
 * Google Test cases for setAsideUnreadable, which renames a file or folder beside itself with a
 * time stamp in the name so a fresh one can take its place. A fixed local moment makes the names
 * predictable; calls in the same second get -2 and -3 suffixes instead of replacing an earlier
 * copy. A missing path, or a rename blocked by folder permissions, returns nullopt and leaves the
 * folder as it was.
 */
#include "platform/SetAside.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace vorlu::platform {
namespace {

using namespace vorlu::testing; // temporary folders and their files

// 14 March 2025, 09:30:05 local time.
std::chrono::system_clock::time_point aMoment()
{
    // std::tm counts years from 1900 and months from zero; tm_isdst -1 lets mktime decide whether
    // daylight saving applies, so the names match in any zone.
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 9;
    local.tm_min = 30;
    local.tm_sec = 5;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(SetAside, TheFileIsRenamedBesideItselfWithTheTimeAndAnEarlierCopyIsNeverReplaced)
{
    TempFolder folder;
    const auto file = folder / "registry.reg";
    // Content with an embedded zero byte, given an explicit length of 10, to check the bytes move
    // untouched.
    writeFile(file, std::string("\x00\xff garbage", 10));
    EXPECT_EQ(setAsideUnreadable(file, aMoment()), folder / "registry.reg.ilegivel-20250314-093005");

    // The same second again, twice: new names, and each copy keeps its own bytes.
    writeFile(file, "second");
    // Same second again: the first name is taken, so -2 is added instead of overwriting it.
    EXPECT_EQ(setAsideUnreadable(file, aMoment()), folder / "registry.reg.ilegivel-20250314-093005-2");
    writeFile(file, "third");
    EXPECT_EQ(setAsideUnreadable(file, aMoment()), folder / "registry.reg.ilegivel-20250314-093005-3");

    // Only the copies remain: each call moved the original away.
    EXPECT_EQ(entriesOf(folder.path()),
              (std::vector<std::string>{"registry.reg.ilegivel-20250314-093005", "registry.reg.ilegivel-20250314-093005-2",
                                        "registry.reg.ilegivel-20250314-093005-3"}));
    EXPECT_EQ(readFile(folder / "registry.reg.ilegivel-20250314-093005"), std::string("\x00\xff garbage", 10));
    EXPECT_EQ(readFile(folder / "registry.reg.ilegivel-20250314-093005-2"), "second");
    EXPECT_EQ(readFile(folder / "registry.reg.ilegivel-20250314-093005-3"), "third");
}

TEST(SetAside, AFolderInThePlaceOfTheFileIsMovedWithWhatItHolds)
{
    TempFolder folder;
    // Writing a file under that path makes the path a folder.
    writeFile(folder / "VORLU-SECRETARIA.INI/dentro", "x");
    const auto copy = setAsideUnreadable(folder / "VORLU-SECRETARIA.INI", aMoment());
    ASSERT_TRUE(copy);
    EXPECT_EQ(readFile(*copy / "dentro"), "x");
    EXPECT_FALSE(std::filesystem::exists(folder / "VORLU-SECRETARIA.INI"));
}

TEST(SetAside, NothingToMoveOrNoWayToMoveItLeavesEverythingAsItWas)
{
    TempFolder folder;
    // A path that does not exist returns nullopt and creates nothing.
    EXPECT_EQ(setAsideUnreadable(folder / "registry.reg", aMoment()), std::nullopt);
    EXPECT_TRUE(entriesOf(folder.path()).empty());

    // Permission bits do not stop root, so the blocked case cannot be produced then.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: a folder without write permission still takes a rename";
    const auto file = folder / "fechada/registry.reg";
    writeFile(file, "kept");
    ::chmod((folder / "fechada").c_str(), 0500);
    // With the folder at 0500 no entry inside it can be renamed, so the call fails.
    EXPECT_EQ(setAsideUnreadable(file, aMoment()), std::nullopt);
    ::chmod((folder / "fechada").c_str(), 0700);
    // Write permission is restored first so the listing and later cleanup work; the file stays
    // with its content.
    EXPECT_EQ(entriesOf(folder / "fechada"), std::vector<std::string>{"registry.reg"});
    EXPECT_EQ(readFile(file), "kept");
}

} // namespace
} // namespace vorlu::platform
