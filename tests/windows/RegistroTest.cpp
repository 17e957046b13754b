// LeRegistro and GravaRegistro on the Windows registry itself.
#include "settings/Registro.h"

#include "WineRegistry.h"

#include <gtest/gtest.h>

namespace vorlu::settings {
namespace {

using namespace vorlu::wintest;

// kVorluKey is the parent key that SetUp and TearDown delete, so clearing it also clears kKey
// between tests.
const std::wstring kVorluKey = L"SOFTWARE\\Vorlu";
const std::wstring kKey = L"SOFTWARE\\Vorlu\\Vorlu10";

using namespace std::string_view_literals;

// The bytes of exactly these characters: a zero is there only when written out.
std::vector<std::uint8_t> bytesOf(std::wstring_view text)
{
    // Reinterpreting the wide characters gives their bytes in memory order; an explicit \0 inside
    // an sv literal is kept, because the view's length counts every character up to the closing
    // quote.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return std::vector<std::uint8_t>(bytes, bytes + text.size() * sizeof(wchar_t));
}

std::string readError(std::string_view valueName)
{
    try {
        // Returns the message when the read fails on the stored type; other exceptions pass
        // through, and a read that succeeds gives "no error".
        LeRegistro(kSettingsKey, valueName);
    } catch (const platform::RegistryTypeError& error) {
        return error.what();
    }
    return "no error";
}

// Each test starts on a user hive without the program's keys and leaves none behind.
class RegistryOnWindows : public ::testing::Test {
protected:
    // Deleting in both SetUp and TearDown lets a test start clean even when an earlier run left
    // keys behind.
    void SetUp() override { deleteTree(HKEY_CURRENT_USER, kVorluKey); }
    void TearDown() override { deleteTree(HKEY_CURRENT_USER, kVorluKey); }
};

TEST_F(RegistryOnWindows, AMissingKeyReadsEmptyAndIsNotCreated)
{
    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "");
    EXPECT_EQ(LeRegistro(kSettingsKey, "Empresa"), "");
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kVorluKey));
}

TEST_F(RegistryOnWindows, AMissingValueInAnExistingKeyReadsEmpty)
{
    setString(HKEY_CURRENT_USER, kKey, L"Empresa", L"Clínica");
    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "");
}

TEST_F(RegistryOnWindows, WritingCreatesTheWholePathAndAPlainStringWithItsZeroCounted)
{
    // The leading and trailing blanks are deliberate: both the stored value and the value read
    // back must keep them.
    setDatabaseLocation("  servidor:C:\\Dados\\VORLU.FDB ");

    const auto wide = queryWide(HKEY_CURRENT_USER, kKey, L"CaminhoBD");
    ASSERT_TRUE(wide) << "the key path was not created";
    EXPECT_EQ(wide->type, static_cast<DWORD>(REG_SZ));
    // The expected bytes end with the terminating zero, written out in the literal so the stored
    // size must count it.
    EXPECT_EQ(wide->data, bytesOf(L"  servidor:C:\\Dados\\VORLU.FDB \0"sv));
    const auto ansi = queryAnsi(HKEY_CURRENT_USER, "SOFTWARE\\Vorlu\\Vorlu10", "CaminhoBD");
    ASSERT_TRUE(ansi);
    // The ANSI view of the same value takes one byte per character here: 30 characters plus the
    // zero give 31.
    EXPECT_EQ(ansi->data.size(), 31u) << "30 characters and the zero";
    EXPECT_EQ(ansi->data.back(), 0);

    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "  servidor:C:\\Dados\\VORLU.FDB ") << "blanks kept";
}

TEST_F(RegistryOnWindows, TextOutsideTheCodePageTravelsWhole)
{
    // true lets GravaRegistro create the key. Comparing the bytes read through the wide API with
    // the wide literal shows the text was not narrowed on the way.
    GravaRegistro(kSettingsKey, true, "CaminhoBD", "C:\\Nutrição\\Ωmega €.FDB");
    const auto wide = queryWide(HKEY_CURRENT_USER, kKey, L"CaminhoBD");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->data, bytesOf(L"C:\\Nutri\u00e7\u00e3o\\\u03a9mega \u20ac.FDB\0"sv));
    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "C:\\Nutrição\\Ωmega €.FDB");

    setString(HKEY_CURRENT_USER, kKey, L"Empresa", L"Clínica São João");
    EXPECT_EQ(LeRegistro(kSettingsKey, "Empresa"), "Clínica São João");
}

TEST_F(RegistryOnWindows, AWriteReplacesTheEarlierValueOfAnyType)
{
    // A DWORD already stored under the name is replaced by a string rather than rejected.
    setDword(HKEY_CURRENT_USER, kKey, L"CaminhoBD", 7);
    GravaRegistro(kSettingsKey, false, "CaminhoBD", "novo");
    EXPECT_EQ(queryWide(HKEY_CURRENT_USER, kKey, L"CaminhoBD")->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), "novo");
}

TEST_F(RegistryOnWindows, WritingWithoutCreateToAMissingKeyFailsAndCreatesNothing)
{
    try {
        // false means the key is not created, so with the key absent the write fails and nothing
        // appears under kVorluKey.
        GravaRegistro(kSettingsKey, false, "CaminhoBD", "x");
        FAIL() << "no error";
    } catch (const platform::RegistryWriteError& error) {
        EXPECT_STREQ(error.what(), "Falha ao definir dados para 'CaminhoBD'");
    }
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kVorluKey));
}

TEST_F(RegistryOnWindows, ALongValueIsReadWhole)
{
    // A value of over 3000 characters checks that the read is not cut short.
    const std::string location = "servidor:C:\\" + std::string(3000, 'd') + "\\VORLU.FDB";
    GravaRegistro(kSettingsKey, true, "CaminhoBD", location);
    EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), location);
}

// Values stored by another program, as the registry holds them, and what reading them gives.
struct StoredValue {
    const char* name;
    DWORD type;
    std::vector<std::uint8_t> data;
    const char* expected; // nullptr: the invalid-type error
};

// Deriving from RegistryOnWindows gives every parameter row the same cleared key before and after
// it runs.
class StoredValueRead : public RegistryOnWindows, public ::testing::WithParamInterface<StoredValue> {};

TEST_P(StoredValueRead, GivesTheTextOrTheInvalidTypeError)
{
    const StoredValue& row = GetParam();
    setRaw(HKEY_CURRENT_USER, kKey, L"CaminhoBD", row.type, row.data);
    // A null expected marks the rows whose stored type must be refused.
    if (row.expected)
        EXPECT_EQ(LeRegistro(kSettingsKey, "CaminhoBD"), row.expected);
    else
        EXPECT_EQ(readError("CaminhoBD"), "Tipo de dados inválido para 'CaminhoBD'");
}

// Only string types and empty data read as text. Binary data reads as empty only when it has no
// bytes, a string is cut at its first zero, a missing zero is tolerated and a trailing odd byte is
// dropped, so {'A', 0, 'B'} reads "A". The lambda names each case after row.name.
INSTANTIATE_TEST_SUITE_P(
    RegistryOnWindows, StoredValueRead,
    ::testing::Values(
        StoredValue{"Number", REG_DWORD, {1, 0, 0, 0}, nullptr},
        StoredValue{"QuadNumber", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, nullptr},
        StoredValue{"Bytes", REG_BINARY, {'C', 0, ':', 0}, nullptr},
        StoredValue{"StringList", REG_MULTI_SZ, bytesOf(L"a\0b\0\0"sv), nullptr},
        StoredValue{"EmptyBytes", REG_BINARY, {}, ""},
        StoredValue{"EmptyString", REG_SZ, {}, ""},
        StoredValue{"OnlyTheZero", REG_SZ, bytesOf(L"\0"sv), ""},
        StoredValue{"ExpandableNotExpanded", REG_EXPAND_SZ, bytesOf(L"%SystemRoot%\\VORLU.FDB\0"sv),
                    "%SystemRoot%\\VORLU.FDB"},
        StoredValue{"CutAtTheFirstZero", REG_SZ, bytesOf(L"C:\\A.FDB\0C:\\B.FDB\0"sv), "C:\\A.FDB"},
        StoredValue{"WithoutItsZero", REG_SZ, bytesOf(L"C:\\A.FDB"sv), "C:\\A.FDB"},
        StoredValue{"HalfACharacterAtTheEnd", REG_SZ, {'A', 0, 'B'}, "A"}),
    [](const ::testing::TestParamInfo<StoredValue>& info) { return info.param.name; });

} // namespace
} // namespace vorlu::settings
