/*
 * Tests the settings store that keeps the database location as a string value under one registry
 * key, held on disk as a registry export file. Each test in the fixture points XDG_CONFIG_HOME at
 * a fresh temporary folder in SetUp, so the store reads and writes a file inside that folder, and
 * the tests inspect that file directly. The tests check several behaviours. Missing values read as
 * empty and create nothing. Writes create the whole key path and replace values of any type. Write
 * and type errors name the value. Each stored value type is either read as text or rejected. The
 * start-up read sets an unparsable store aside, and the overloads that take a registry work on any
 * file given.
 */
#include "settings/Registro.h"

#include "platform/FileRegistry.h"
#include "../platform/TempFolder.h"

#include <cstdlib>
#include <unistd.h>
#include <gtest/gtest.h>

namespace vorlu::settings {
namespace {

using platform::RegistryFileError;
using platform::RegistryTypeError;
using platform::RegistryWriteError;
using vorlu::testing::readFile;
using vorlu::testing::TempFolder;
using vorlu::testing::writeFile;

// Key line of the settings key as the export spells it; storeValueLine and the expected file
// contents are built from it.
const std::string kKeyLine = "[HKEY_CURRENT_USER\\SOFTWARE\\Vorlu\\Vorlu10]\n";

// The settings store of the running system, pointed at a temporary folder.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The third argument 1 overwrites any XDG_CONFIG_HOME already in the environment, so the store
    // never touches the real configuration folder.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // Writes a whole export holding only the settings key and one value line, so a test can seed a
    // value of any type exactly as an export would spell it.
    void storeValueLine(const std::string& line)
    {
        writeFile(file, "Windows Registry Editor Version 5.00\n\n" + kKeyLine + line + "\n");
    }

    TempFolder folder;
    // The file the store is expected to use under XDG_CONFIG_HOME; tests read, break or check it
    // directly.
    std::filesystem::path file = folder / "Vorlu/registry.reg";
};

TEST_F(SettingsStoreTest, AMissingKeyReadsEmptyAndLeavesTheStoreUntouched)
{
    // A read of an absent value gives empty text rather than an error, and must not create the
    // store's folder or file.
    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "");
    EXPECT_EQ(LeRegistro(kSettingsKey, "Empresa"), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "Vorlu"));
}

TEST_F(SettingsStoreTest, WritingCreatesTheWholeKeyPathAndReadsBackAsTyped)
{
    // The create flag is true; the leading and trailing spaces check that the value is stored and
    // read back without trimming.
    GravaRegistro(kSettingsKey, true, "CaminhoBD", "  servidor:/dados/VORLU.FDB ");

    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "  servidor:/dados/VORLU.FDB ");
    // Each missing parent key gets its own empty section, from the root down, before the settings
    // key and its value.
    EXPECT_EQ(readFile(file), "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_CURRENT_USER\\SOFTWARE]\n\n"
                              "[HKEY_CURRENT_USER\\SOFTWARE\\Vorlu]\n\n" +
                                  kKeyLine + "\"CaminhoBD\"=\"  servidor:/dados/VORLU.FDB \"\n\n");
}

TEST_F(SettingsStoreTest, TheValueIsAPlainStringWithItsZeroCounted)
{
    // Reading back through FileRegistry rather than LeRegistro exposes the raw type and data that
    // setDatabaseLocation stored.
    setDatabaseLocation("C:\\Dados\\VORLU.FDB");
    platform::FileRegistry registry(file);
    const auto key = registry.openKey(platform::RegistryRoot::CurrentUser, kSettingsKey,
                                      platform::RegistryAccess::ReadOnly, false);
    ASSERT_NE(key, nullptr);
    const auto value = key->readValue("CaminhoBD");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, platform::RegistryType::String);
    // The stored size counts the terminating zero: the 18 characters here give 19 bytes.
    EXPECT_EQ(value->data.size(), std::string("C:\\Dados\\VORLU.FDB").size() + 1);
}

TEST_F(SettingsStoreTest, AWriteReplacesTheEarlierValueOfAnyType)
{
    // Seeds a number under the same name; the string write must replace it instead of failing on
    // the type.
    storeValueLine("\"CaminhoBD\"=dword:00000001");
    GravaRegistro(kSettingsKey, false, "CaminhoBD", "novo");
    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "novo");
}

TEST_F(SettingsStoreTest, WritingWithoutCreateToAMissingKeyFailsNamingTheValue)
{
    try {
        // The create flag is false and no key exists, so the write fails; no store file may
        // appear.
        GravaRegistro(kSettingsKey, false, "CaminhoBD", "x");
        FAIL() << "no error";
    } catch (const RegistryWriteError& error) {
        EXPECT_STREQ(error.what(), "Falha ao definir dados para 'CaminhoBD'");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenFailsNamingTheValue)
{
    // A plain file sitting where the store's folder belongs makes the write fail with the same
    // error naming the value.
    writeFile(folder / "Vorlu", "a file where the folder should be");
    try {
        GravaRegistro(kSettingsKey, true, "CaminhoBD", "x");
        FAIL() << "no error";
    } catch (const RegistryWriteError& error) {
        EXPECT_STREQ(error.what(), "Falha ao definir dados para 'CaminhoBD'");
    }
}

// One case of ReadingStoredTypes: a label, the value line as the export holds it, and the expected
// text or nullopt for the type error.
struct StoredValue {
    const char* what;
    std::string line;          // as the export holds it
    std::optional<std::string> text; // nullopt: the invalid-type error
};

// Lets gtest print the label of a failing case instead of dumping the struct's bytes.
void PrintTo(const StoredValue& c, std::ostream* os)
{
    *os << c.what;
}

class ReadingStoredTypes : public SettingsStoreTest, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(ReadingStoredTypes, GivesTheTextOrTheInvalidTypeError)
{
    const StoredValue& c = GetParam();
    storeValueLine(c.line);
    if (c.text) {
        EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), *c.text);
        return;
    }
    try {
        LeRegistro(kSettingsKey, "CaminhoBD");
        FAIL() << "no error";
    } catch (const RegistryTypeError& error) {
        EXPECT_STREQ(error.what(), "Tipo de dados inválido para 'CaminhoBD'");
    }
}

// The cases pin down which types read as text. Strings and expandable strings read as text, and
// the latter are not expanded. Text stops at the first zero, and a string without a zero is still
// read whole. Numbers, binary data, string lists and 64-bit numbers throw the type error, but any
// of them of size zero reads as empty. The value name matches in any case, and an absent value
// reads as empty.
INSTANTIATE_TEST_SUITE_P(
    Types, ReadingStoredTypes,
    ::testing::Values(
        StoredValue{"string", R"("CaminhoBD"="C:\\dados.fdb")", "C:\\dados.fdb"},
        StoredValue{"value name in another case", R"("caminhobd"="x")", "x"},
        StoredValue{"other value only", R"("Empresa"="x")", ""},
        StoredValue{"empty string", R"("CaminhoBD"="")", ""},
        StoredValue{"expandable string, not expanded", R"("CaminhoBD"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00)",
                    "%HOME%"},
        StoredValue{"cut at the first zero", R"("CaminhoBD"=hex(1):61,00,00,00,62,00,00,00)", "a"},
        StoredValue{"string without its zero", R"("CaminhoBD"=hex(1):61,00,62,00)", "ab"},
        StoredValue{"number", R"("CaminhoBD"=dword:00000001)", std::nullopt},
        StoredValue{"number of size zero", R"("CaminhoBD"=hex(4):)", ""},
        StoredValue{"binary", R"("CaminhoBD"=hex:41,42)", std::nullopt},
        StoredValue{"binary of size zero", R"("CaminhoBD"=hex:)", ""},
        StoredValue{"list of strings", R"("CaminhoBD"=hex(7):61,00,00,00,00,00)", std::nullopt},
        StoredValue{"64-bit number", R"("CaminhoBD"=hex(b):01,00,00,00,00,00,00,00)", std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SettingsStoreTest, AStoreThatCannotBeParsedIsReportedAndKept)
{
    // The value's closing quote is missing, so the export cannot be parsed.
    const std::string broken = "Windows Registry Editor Version 5.00\n\n" + kKeyLine + "\"CaminhoBD\"=\"sem fim\n";
    writeFile(file, broken);
    // Both a read and a write report the parse error, and neither may rewrite the broken file.
    EXPECT_THROW(LeRegistro(kSettingsKey, "CaminhoBD"), RegistryFileError);
    EXPECT_THROW(setDatabaseLocation("/dados/VORLU.FDB"), RegistryFileError);
    EXPECT_EQ(readFile(file), broken);
}

TEST_F(SettingsStoreTest, TheStartUpSetsAnUnparsableStoreAsideAndReadsNoLocation)
{
    storeValueLine(R"("CaminhoBD"="/dados/VORLU.FDB")");
    // A parsable store gives its location and no set-aside path.
    StartupLocation read = readStartupLocation();
    EXPECT_EQ(read.location, "/dados/VORLU.FDB");
    EXPECT_EQ(read.setAside, std::nullopt);

    const std::string broken = "Windows Registry Editor Version 5.00\n\n" + kKeyLine + "\"CaminhoBD\"=\"sem fim\n";
    writeFile(file, broken);
    // On the broken store the location is empty and the file is moved aside, content unchanged,
    // into the same folder, so the store's own path no longer exists.
    read = readStartupLocation();
    EXPECT_EQ(read.location, "");
    ASSERT_TRUE(read.setAside);
    EXPECT_EQ(read.setAside->parent_path(), file.parent_path());
    EXPECT_EQ(readFile(*read.setAside), broken);
    EXPECT_FALSE(std::filesystem::exists(file));
    // What a confirmed location then writes is a fresh store.
    setDatabaseLocation("/dados/NOVO.FDB");
    EXPECT_EQ(readStartupLocation().location, "/dados/NOVO.FDB");
}

TEST_F(SettingsStoreTest, AnUnreadableStoreThatCannotBeMovedIsStillReported)
{
    // Root ignores permission bits, so neither failure this test depends on would happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: neither the missing read nor the missing write permission binds";
    writeFile(file, "Windows Registry Editor Version 5.00\n\n");
    // The file cannot be read and the folder, read and execute only, does not allow moving it
    // aside; the start-up read must then throw rather than return an empty location.
    std::filesystem::permissions(file, std::filesystem::perms::none);
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(readStartupLocation(), RegistryFileError);
    // Permissions are restored so the content check and the folder's cleanup can reach the file.
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all);
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(readFile(file), "Windows Registry Editor Version 5.00\n\n");
}

// Plain test without the fixture, so XDG_CONFIG_HOME is not set; the overloads taking a registry
// read and write the file they are given.
TEST(SettingsStore, WorksOnAnyRegistryGiven)
{
    TempFolder folder;
    platform::FileRegistry registry(folder / "r.reg");
    setDatabaseLocation(registry, "/dados/VORLU.FDB");
    EXPECT_EQ(LeRegistro(registry, kSettingsKey, kDatabaseLocationValue), "/dados/VORLU.FDB");
}

} // namespace
} // namespace vorlu::settings
