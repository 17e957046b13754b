// The window-placement file through the Windows profile functions, in %APPDATA%\Vorlu.
#include "settings/FormPlacement.h"

#include "platform/ConfigPaths.h"
#include "platform/ProfileFile.h"

#include "WineRegistry.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vorlu::settings {
namespace {

using namespace vorlu::wintest;

// The record screen as designed: fixed size 800 x 600 at 100, 50 on a 1920 x 1080 screen.
FormWindow designedForm()
{
    FormWindow form;
    // normalRect is left, top, right, bottom: starting at 100, 50 with a size of 800 x 600 gives
    // 900, 650.
    form.placement.normalRect = {100, 50, 900, 650};
    form.screenWidth = 1920;
    form.screenHeight = 1080;
    form.pixelsPerInch = 96;
    return form;
}

// A section as the profile functions list it: "key=value" in the file's order.
std::vector<std::string> sectionOf(const std::filesystem::path& file, const std::wstring& section)
{
    // GetPrivateProfileSectionW fills the buffer with zero-terminated "key=value" strings and ends
    // the list with an extra zero.
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetPrivateProfileSectionW(section.c_str(), buffer.data(),
                                                     static_cast<DWORD>(buffer.size()), file.c_str());
    std::vector<std::string> entries;
    // The walk stops at the returned length or at an empty entry, whichever comes first, and steps
    // past each string and its terminating zero.
    for (const wchar_t* entry = buffer.data(); entry < buffer.data() + length && *entry; entry += wcslen(entry) + 1)
        entries.push_back(utf8(entry));
    return entries;
}

std::string profileString(const std::filesystem::path& file, const std::wstring& section, const std::wstring& key)
{
    wchar_t buffer[256];
    // A missing key yields the default "(missing)", which tells it apart from an empty value; the
    // returned length leaves out the terminating zero.
    const DWORD length = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), L"(missing)", buffer, 256,
                                                    file.c_str());
    return utf8(std::wstring(buffer, length));
}

std::string utf8Of(const std::filesystem::path& path)
{
    // u8string gives the path's UTF-8 bytes whatever the Windows code page is, so the expected
    // message can be compared byte for byte.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The user's application-data folder pointed at a fresh folder, under a name that no
// Windows code page holds whole.
class PlacementOnWindows : public ::testing::Test {
protected:
    TempFolder temp;
    // Members are initialised in declaration order: temp exists before appData is built from it,
    // and APPDATA is set from appData before the test body runs.
    std::filesystem::path appData = temp.path() / L"Usu\u00e1rio \u03a9";
    ScopedEnvironment environment{L"APPDATA", appData.wstring()};
    std::filesystem::path expectedFile = appData / L"Vorlu" / L"test_windows.INI";
};

TEST_F(PlacementOnWindows, TheFileIsTheExecutablesNameInTheUsersApplicationData)
{
    EXPECT_EQ(platform::placementFilePath(), expectedFile);
    EXPECT_EQ(FormStorage("TfrmPaciente").file(), expectedFile);
}

TEST_F(PlacementOnWindows, ASaveWritesTheKeysInOrderWithTheirFormatsAndARestoreReadsThemBack)
{
    {
        FormStorage storage("TfrmPaciente");
        const auto first = storage.restore(designedForm());
        ASSERT_TRUE(first);
        // With no file yet, restore returns a plan without a placement and creates neither the
        // folder nor the file.
        EXPECT_FALSE(first->placement) << "no file yet: the designed position stays";
        EXPECT_FALSE(std::filesystem::exists(expectedFile)) << "a restore writes nothing";

        FormWindow moved = designedForm();
        // The fields are flags, show command, minimum position, maximum position and normal
        // rectangle, matching the Flags, ShowCmd, MinMaxPos and NormPos values checked below.
        moved.placement = {2, show_cmd::kMaximized, {-1, -1}, {-8, -8}, {300, 200, 1100, 800}};
        storage.saveAtCloseRequest(moved);
    }
    // The position keys appear twice, once tagged with the 1920x1080 screen size and once plain; a
    // save at close request writes Visible=0.
    EXPECT_EQ(sectionOf(expectedFile, L"TfrmPaciente"),
              (std::vector<std::string>{"FormVersion=0", "Flags=2", "ShowCmd=3", "PixelsPerInch=96",
                                        "MinMaxPos(1920x1080)=-1,-1,-8,-8", "MinMaxPos=-1,-1,-8,-8",
                                        "NormPos(1920x1080)=300,200,1100,800", "NormPos=300,200,1100,800",
                                        "Visible=0"}));

    FormStorage storage("TfrmPaciente");
    FormWindow reopened = designedForm();
    // centred is set so the restore can show it leaves centring alone once a stored placement
    // exists.
    reopened.centred = true;
    const auto restore = storage.restore(reopened);
    ASSERT_TRUE(restore && restore->placement);
    EXPECT_EQ(restore->placement->normalRect, (PlacementRect{300, 200, 1100, 800}));
    EXPECT_EQ(restore->placement->minPosition, (PlacementPoint{-1, -1}));
    EXPECT_EQ(restore->placement->maxPosition, (PlacementPoint{-8, -8}));
    EXPECT_TRUE(restore->leaveCentring);
    EXPECT_EQ(restore->state, FormShowState::Maximized);
}

TEST_F(PlacementOnWindows, TwoFormsShareTheFileAndASecondSaveKeepsTheKeysInPlace)
{
    FormStorage record("TfrmPaciente");
    FormStorage search("TfrmLocalizaPaciente");
    record.restore(designedForm());
    search.restore(designedForm());
    FormWindow form = designedForm();
    form.placement.normalRect = {1, 2, 801, 602};
    search.saveAtCloseRequest(form);
    // record saves once here, so its later save at destruction must overwrite the same keys rather
    // than add a second copy.
    record.saveAtCloseRequest(designedForm());

    record.restore(designedForm());
    FormWindow moved = designedForm();
    moved.placement.normalRect = {10, 20, 810, 620};
    record.saveAtDestruction(moved);

    EXPECT_EQ(profileString(expectedFile, L"TfrmLocalizaPaciente", L"NormPos"), "1,2,801,602");
    const auto entries = sectionOf(expectedFile, L"TfrmPaciente");
    ASSERT_EQ(entries.size(), 9u) << "each key once";
    EXPECT_EQ(entries[0], "FormVersion=0");
    EXPECT_EQ(entries[7], "NormPos=10,20,810,620");
    EXPECT_EQ(entries[8], "Visible=1") << "saved at destruction";
}

TEST_F(PlacementOnWindows, AnEmptyValueIsNotAMissingKeyAndNamesIgnoreCase)
{
    std::filesystem::create_directories(expectedFile.parent_path());
    // The file is written in binary mode so the CRLF line ends reach it unchanged; FormVersion is
    // present but has an empty value.
    std::ofstream(expectedFile, std::ios::binary) << "[TfrmPaciente]\r\nFormVersion=\r\nNormPos=5,6,7,8\r\n";
    const auto profile = platform::openProfileFile(expectedFile);
    EXPECT_EQ(profile->readString("TfrmPaciente", "FormVersion"), "");
    EXPECT_EQ(profile->readString("TfrmPaciente", "Flags"), std::nullopt);
    EXPECT_EQ(profile->readString("TfrmLocalizaPaciente", "NormPos"), std::nullopt);
    EXPECT_EQ(profile->readString("tfrmpaciente", "NORMPOS"), "5,6,7,8");
}

TEST_F(PlacementOnWindows, AFolderThatCannotBeMadeFailsTheSaveWithTheFilesName)
{
    std::filesystem::create_directories(appData);
    // A file named Vorlu sits where the folder should go, so creating the folder fails, and the
    // error must name the full path of the placement file.
    std::ofstream(appData / L"Vorlu") << "a file where the folder goes";
    FormStorage storage("TfrmPaciente");
    storage.restore(designedForm());
    try {
        storage.saveAtCloseRequest(designedForm());
        FAIL() << "no error";
    } catch (const platform::ProfileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Impossível gravar para " + utf8Of(expectedFile));
    }
}

TEST_F(PlacementOnWindows, AFileThatCannotBeReadIsSetAsideAndTheFormKeepsItsDesignedPlace)
{
    // A folder at the file's path cannot be read as a file; restore moves it aside next to where
    // it was, with its contents intact.
    std::filesystem::create_directories(expectedFile / "dentro");
    FormStorage storage("TfrmPaciente");
    const auto plan = storage.restore(designedForm());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->placement, std::nullopt);
    const auto copy = storage.takeSetAside();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent_path(), expectedFile.parent_path());
    EXPECT_TRUE(std::filesystem::is_directory(*copy / "dentro"));
    EXPECT_FALSE(std::filesystem::exists(expectedFile));
}

} // namespace
} // namespace vorlu::settings
