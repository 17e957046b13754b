/*
 * Tests for saving and restoring a form's window placement in a profile file. FormStorage writes
 * its keys under a section named for the form; restore must come before any save, and a save at
 * the close request makes the later save at destruction write nothing. planRestore is tested
 * directly with a key lookup built in memory by keys(), covering position words, keys for the
 * current screen, the pixels-per-inch and form-version checks, and how ShowCmd maps to a show
 * state. A file that cannot be read is set aside once and replaced at the next save.
 */
#include "settings/FormPlacement.h"

#include "platform/ProfileFile.h"
#include "../platform/TempFolder.h"

#include <gtest/gtest.h>
#include <map>

namespace vorlu::settings {
namespace {

using vorlu::testing::readFile;
using vorlu::testing::TempFolder;
using vorlu::testing::writeFile;

// The record screen as designed: fixed size 800 x 600 at 100, 50 on a 1920 x 1080 screen.
FormWindow designedForm()
{
    // Left, top, right, bottom: 900 - 100 and 650 - 50 give the 800 x 600 size.
    FormWindow form;
    form.placement.normalRect = {100, 50, 900, 650};
    form.screenWidth = 1920;
    form.screenHeight = 1080;
    form.pixelsPerInch = 96;
    form.fixedSize = true;
    return form;
}

StoredKey keys(std::map<std::string, std::string> stored)
{
    // The map is moved into the lambda, so the lookup owns its data; a missing key gives nullopt,
    // as an absent profile entry would.
    return [stored = std::move(stored)](std::string_view key) -> std::optional<std::string> {
        const auto it = stored.find(std::string(key));
        return it == stored.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

TEST(FormPlacement, ASaveWritesTheKeysInOrderWithTheirFormats)
{
    TempFolder folder;
    const auto file = folder / "vorlu-secretaria.INI";
    FormStorage storage("TfrmPaciente", file);
    FormWindow form = designedForm();
    // Without this restore the save below would write nothing.
    storage.restore(form);

    // In order: flags, show command, minimised position, maximised position, normal rectangle.
    form.placement = {2, show_cmd::kMaximized, {-1, -1}, {-8, -8}, {300, 200, 1100, 800}};
    storage.saveAtCloseRequest(form);

    // Each position is written twice, under a key carrying the screen size and under the bare key;
    // Visible is 0 for a save at the close request.
    EXPECT_EQ(readFile(file), "[TfrmPaciente]\n"
                              "FormVersion=0\n"
                              "Flags=2\n"
                              "ShowCmd=3\n"
                              "PixelsPerInch=96\n"
                              "MinMaxPos(1920x1080)=-1,-1,-8,-8\n"
                              "MinMaxPos=-1,-1,-8,-8\n"
                              "NormPos(1920x1080)=300,200,1100,800\n"
                              "NormPos=300,200,1100,800\n"
                              "Visible=0\n");
}

TEST(FormPlacement, AMovedFormReopensWhereItWasWithItsFixedSize)
{
    TempFolder folder;
    const auto file = folder / "vorlu-secretaria.INI";
    {
        FormStorage storage("TfrmPaciente", file);
        const auto first = storage.restore(designedForm());
        ASSERT_TRUE(first);
        // No file means nothing to apply, yet restore still returns a plan, with a Normal state.
        EXPECT_FALSE(first->placement) << "no file yet: the designed position stays";
        EXPECT_EQ(first->state, FormShowState::Normal);

        FormWindow moved = designedForm();
        moved.placement.normalRect = {400, 300, 1200, 900};
        storage.saveAtCloseRequest(moved);
    }
    FormStorage storage("TfrmPaciente", file);
    FormWindow reopened = designedForm();
    // For a centred form, applying a stored position comes with leaveCentring, so the form is not
    // moved back to the middle.
    reopened.centred = true;
    const auto restore = storage.restore(reopened);
    ASSERT_TRUE(restore && restore->placement);
    EXPECT_EQ(restore->placement->normalRect, (PlacementRect{400, 300, 1200, 900}));
    EXPECT_TRUE(restore->leaveCentring);
}

TEST(FormPlacement, TwoFormsShareTheFileWithoutUndoingEachOther)
{
    TempFolder folder;
    const auto file = folder / "x.INI";
    FormStorage record("TfrmPaciente", file);
    FormStorage search("TfrmLocalizaPaciente", file);
    record.restore(designedForm());
    search.restore(designedForm());
    FormWindow form = designedForm();
    form.placement.normalRect = {1, 2, 801, 602};
    // Each storage writes only its own section, so the record's later save keeps the search form's
    // NormPos.
    search.saveAtCloseRequest(form);
    record.saveAtCloseRequest(designedForm());

    const auto profile = platform::openProfileFile(file);
    EXPECT_EQ(profile->readString("TfrmLocalizaPaciente", "NormPos"), "1,2,801,602");
    EXPECT_EQ(profile->readString("TfrmPaciente", "NormPos"), "100,50,900,650");
}

TEST(FormPlacement, SavesHappenOnlyAtTheRightMoments)
{
    TempFolder folder;
    const auto file = folder / "x.INI";
    FormStorage storage("TfrmPaciente", file);
    const auto visible = [&] { return platform::openProfileFile(file)->readString("TfrmPaciente", "Visible"); };

    storage.saveAtCloseRequest(designedForm());
    storage.saveAtDestruction(designedForm());
    // Both saves come before any restore and write nothing, not even the file.
    EXPECT_FALSE(std::filesystem::exists(file)) << "never before the first restore";

    storage.restore(designedForm());
    storage.saveAtCloseRequest(designedForm());
    EXPECT_EQ(visible(), "0");
    FormWindow moved = designedForm();
    moved.placement.normalRect = {0, 0, 800, 600};
    // A save at destruction after one at the close request is skipped: Visible stays 0 and the
    // moved rectangle is not written.
    storage.saveAtDestruction(moved);
    EXPECT_EQ(visible(), "0") << "a save since the restore: destruction saves nothing";

    storage.restore(designedForm());
    // After a new restore with no close-request save, destruction does save, with Visible 1 and
    // the moved rectangle.
    storage.saveAtDestruction(moved);
    EXPECT_EQ(visible(), "1");
    EXPECT_EQ(platform::openProfileFile(file)->readString("TfrmPaciente", "NormPos"), "0,0,800,600");
}

TEST(FormPlacement, AFileThatCannotBeReadIsSetAsideOnceAndTheFormKeepsItsDesignedPlace)
{
    TempFolder folder;
    const auto file = folder / "VORLU-SECRETARIA.INI";
    writeFile(file / "dentro", "x"); // a folder where the file should be: opened, not readable
    FormStorage storage("TfrmPaciente", file);
    const auto plan = storage.restore(designedForm());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->placement, std::nullopt);
    EXPECT_EQ(plan->state, FormShowState::Normal);
    // The path of the moved folder is handed out once; the second call returns nullopt.
    const auto copy = storage.takeSetAside();
    ASSERT_TRUE(copy);
    EXPECT_EQ(readFile(*copy / "dentro"), "x");
    EXPECT_EQ(storage.takeSetAside(), std::nullopt);

    // The save at closing writes a fresh file, and the next restore reads it without a word.
    FormWindow moved = designedForm();
    moved.placement.normalRect = {10, 20, 810, 620};
    // The original path is free again, so this save creates a new file there.
    storage.saveAtCloseRequest(moved);
    FormStorage next("TfrmPaciente", file);
    const auto restored = next.restore(designedForm());
    ASSERT_TRUE(restored && restored->placement);
    EXPECT_EQ(restored->placement->normalRect, moved.placement.normalRect);
    EXPECT_EQ(next.takeSetAside(), std::nullopt);
}

TEST(FormPlacement, AFileThatCannotBeWrittenFailsWithItsName)
{
    TempFolder folder;
    // A plain file where the folder should be makes creating x.INI impossible.
    writeFile(folder / "blocked", "");
    const auto file = folder / "blocked/x.INI";
    FormStorage storage("TfrmPaciente", file);
    storage.restore(designedForm());
    try {
        storage.saveAtCloseRequest(designedForm());
        FAIL() << "no error";
    } catch (const platform::ProfileWriteError& error) {
        // The message is the fixed text followed by the full path.
        EXPECT_EQ(std::string(error.what()), "Impossível gravar para " + file.string());
    }
}

TEST(FormPlacement, TheMinimisedApplicationSavesTheMainWindowAsMinimised)
{
    FormWindow form = designedForm();
    form.mainWindow = true;
    form.applicationMinimized = true;
    // Nine pairs in the order written: FormVersion, Flags, ShowCmd, PixelsPerInch, the two
    // MinMaxPos keys, the two NormPos keys and Visible.
    const auto entries = placementEntries(form, SaveMoment::Destruction);
    ASSERT_EQ(entries.size(), 9u);
    // ShowCmd 2 for the minimised application; Visible is 1 for a save at destruction.
    EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"ShowCmd", "2"}));
    EXPECT_EQ(entries[8], (std::pair<std::string, std::string>{"Visible", "1"}));
}

TEST(FormPlacementRestore, APositionSavedUnderAnotherPixelsPerInchIsNotApplied)
{
    const auto stored = keys({{"NormPos", "400,300,1200,900"}, {"PixelsPerInch", "120"}, {"ShowCmd", "3"}});
    // Stored at 120 pixels per inch while the form runs at 96: the rectangle is dropped, but
    // ShowCmd 3 still gives Maximized.
    const auto restore = planRestore(stored, designedForm());
    ASSERT_TRUE(restore);
    EXPECT_FALSE(restore->placement);
    EXPECT_EQ(restore->state, FormShowState::Maximized) << "the show state is still restored";

    FormWindow sameDpi = designedForm();
    sameDpi.pixelsPerInch = 120;
    // The same keys with matching pixels per inch: the position applies.
    EXPECT_TRUE(planRestore(stored, sameDpi)->placement);
}

TEST(FormPlacementRestore, AFixedSizeFormTakesOnlyLeftAndTop)
{
    const auto stored = keys({{"NormPos", "400,300,410,310"}});
    const auto fixed = planRestore(stored, designedForm());
    ASSERT_TRUE(fixed->placement);
    // Only 400, 300 are taken; the designed 800 x 600 gives right 1200 and bottom 900.
    EXPECT_EQ(fixed->placement->normalRect, (PlacementRect{400, 300, 1200, 900}));

    FormWindow sizable = designedForm();
    sizable.fixedSize = false;
    EXPECT_EQ(planRestore(stored, sizable)->placement->normalRect, (PlacementRect{400, 300, 410, 310}));
}

TEST(FormPlacementRestore, ARectangleWhoseLeftIsNotLessThanItsRightIsIgnored)
{
    FormWindow sizable = designedForm();
    sizable.fixedSize = false;
    // Zero width and a left past the right both leave no placement.
    EXPECT_FALSE(planRestore(keys({{"NormPos", "500,300,500,900"}}), sizable)->placement);
    EXPECT_FALSE(planRestore(keys({{"NormPos", "600,300,500,900"}}), sizable)->placement);
}

TEST(FormPlacementRestore, TheKeyForTheCurrentScreenWinsOverTheBareKey)
{
    const auto stored = keys({{"NormPos(1920x1080)", "10,20,0,0"},
                              {"NormPos", "30,40,0,0"},
                              {"MinMaxPos(1024x768)", "1,2,3,4"},
                              {"MinMaxPos", "5,6,7,8"}});
    // The designed 1920 x 1080 screen picks NormPos(1920x1080), and a fixed-size form uses only
    // its 10, 20; MinMaxPos has no key for this screen, so the bare one applies.
    const auto restore = planRestore(stored, designedForm());
    ASSERT_TRUE(restore->placement);
    EXPECT_EQ(restore->placement->normalRect.left, 10);
    EXPECT_EQ(restore->placement->normalRect.top, 20);
    EXPECT_EQ(restore->placement->minPosition, (PlacementPoint{5, 6})) << "another screen's key is not read";
    EXPECT_EQ(restore->placement->maxPosition, (PlacementPoint{7, 8}));
}

TEST(FormPlacementRestore, PositionWordsSplitAtCommasAndBlanksAndMissingWordsTakeDefaults)
{
    FormWindow sizable = designedForm();
    sizable.fixedSize = false;
    sizable.placement.flags = 7;
    sizable.placement.minPosition = {99, 99};
    struct Case {
        std::map<std::string, std::string> stored;
        WindowPlacement expected;
    } cases[] = {
        {{{"NormPos", "1, 2 ,3  4"}}, {7, 1, {99, 99}, {}, {1, 2, 3, 4}}},
        {{{"NormPos", "1,x,300"}}, {7, 1, {99, 99}, {}, {1, 50, 300, 650}}},
        {{{"NormPos", "1,,,2"}}, {7, 1, {99, 99}, {}, {1, 2, 900, 650}}},
        {{{"MinMaxPos", "-5"}, {"Flags", "2"}}, {2, 1, {-5, 0}, {0, 0}, {100, 50, 900, 650}}},
        {{{"MinMaxPos", "a,b,c,d"}, {"Flags", "x"}}, {7, 1, {0, 0}, {0, 0}, {100, 50, 900, 650}}},
    };
    // "1,x,300" gives left 1 and right 300, while x and the missing fourth word take the designed
    // 50 and 650; "1,,,2" skips the empty words, so 2 is the top. A MinMaxPos of "-5" sets the
    // minimised x and zeroes the rest in place of the form's {99, 99}; a numeric Flags replaces 7,
    // an unreadable one keeps it.
    for (const Case& c : cases) {
        const auto restore = planRestore(keys(c.stored), sizable);
        ASSERT_TRUE(restore->placement) << ::testing::PrintToString(c.stored);
        EXPECT_EQ(*restore->placement, c.expected) << ::testing::PrintToString(c.stored);
    }
}

TEST(FormPlacementRestore, EmptyOrMissingPositionsLeaveTheDesignedPosition)
{
    EXPECT_FALSE(planRestore(keys({}), designedForm())->placement);
    // Empty strings count as missing, and Flags alone is no position.
    EXPECT_FALSE(planRestore(keys({{"NormPos", ""}, {"MinMaxPos", ""}, {"Flags", "2"}}), designedForm())->placement);
}

TEST(FormPlacementRestore, ANegativeFormVersionSkipsEverything)
{
    // FormVersion -1 makes planRestore return nothing at all; a non-numeric version is not
    // negative, so the restore goes on.
    EXPECT_FALSE(planRestore(keys({{"FormVersion", "-1"}, {"NormPos", "1,2,3,4"}, {"ShowCmd", "3"}}), designedForm()));
    EXPECT_TRUE(planRestore(keys({{"FormVersion", "x"}, {"NormPos", "1,2,3,4"}}), designedForm())->placement);
}

TEST(FormPlacementRestore, ShowCmdMapsToTheFormsState)
{
    struct Case {
        std::optional<std::string> showCmd;
        FormShowState state;
    } cases[] = {
        {std::nullopt, FormShowState::Normal}, {"0", FormShowState::Normal},    {"1", FormShowState::Normal},
        {"2", FormShowState::Minimized},       {"3", FormShowState::Maximized}, {"4", FormShowState::Normal},
        {"5", FormShowState::Normal},          {"6", FormShowState::Minimized}, {"7", FormShowState::Minimized},
        {"8", FormShowState::Normal},          {"9", FormShowState::Normal},    {"10", FormShowState::Normal},
        {"x", FormShowState::Normal},
    };
    // 2, 6 and 7 give Minimized, 3 Maximized, and any other number, a non-number or no key Normal.
    for (const Case& c : cases) {
        std::map<std::string, std::string> stored;
        if (c.showCmd)
            stored["ShowCmd"] = *c.showCmd;
        const auto restore = planRestore(keys(stored), designedForm());
        EXPECT_EQ(restore->state, c.state) << c.showCmd.value_or("missing");
        EXPECT_FALSE(restore->minimizeApplication);

        // For the main window a minimised state becomes Normal with minimizeApplication set; other
        // forms never set it.
        FormWindow main = designedForm();
        main.mainWindow = true;
        const auto mainRestore = planRestore(keys(stored), main);
        const bool minimised = c.state == FormShowState::Minimized;
        EXPECT_EQ(mainRestore->state, minimised ? FormShowState::Normal : c.state) << c.showCmd.value_or("missing");
        EXPECT_EQ(mainRestore->minimizeApplication, minimised) << c.showCmd.value_or("missing");
    }
}

} // namespace
} // namespace vorlu::settings
