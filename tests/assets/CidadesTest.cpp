#include "assets/Cidades.h"
#include "data/Win1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace vorlu;

namespace {

// The names as the database stores them.
std::vector<std::string> storedNames()
{
    std::vector<std::string> names;
    for (const char* name : assets::cidades())
        names.push_back(data::toWin1252(name)); // throws for a character Windows-1252 lacks
    return names;
}

TEST(CityList, SortedByTheBytesTheDatabaseStoresWithoutRepeats)
{
    const std::vector<std::string> names = storedNames();
    ASSERT_FALSE(names.empty());
    const auto unordered = std::adjacent_find(names.begin(), names.end(),
                                              [](const std::string& a, const std::string& b) { return !(a < b); });
    EXPECT_EQ(unordered, names.end()) << *unordered << " / " << *std::next(unordered);
}

TEST(CityList, NamesAreUpperCaseWithoutAccentsAndFitTheColumn)
{
    // Letters, digits, blanks, apostrophes, hyphens, full stops, slashes, parentheses and the
    // ordinal signs.
    const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 '-./()\xBA\xAA";
    for (const std::string& name : storedNames()) {
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 100u) << name; // PAC_CID__ is VARCHAR(100)
        EXPECT_EQ(name.find_first_not_of(allowed), std::string::npos) << name;
        EXPECT_TRUE(name.front() != ' ' && name.back() != ' ' && name.find("  ") == std::string::npos) << name;
    }
}

TEST(CityList, HoldsTodaysMunicipalitiesAndTheirDistricts)
{
    const auto names = assets::cidades();
    const auto holds = [&](const char* wanted) {
        return std::binary_search(names.begin(), names.end(), wanted,
                                  [](const char* a, const char* b) { return std::string_view(a) < b; });
    };
    for (const char* name : {
             // Installed in 2013 and 2025.
             "PARAISO DAS AGUAS", "PINTO BANDEIRA", "BALNEARIO RINCAO", "PESCARIA BRAVA", "MOJUI DOS CAMPOS",
             "BOA ESPERANCA DO NORTE",
             // Under their current names.
             "SERRA CAIADA", "TABOCAO", "ASSU", "MOGI MIRIM", "SANTA IZABEL DO PARA",
             // Apostrophes and hyphens as written; the Federal District and the state district.
             "APARECIDA D'OESTE", "OLHO D'AGUA DO BORGES", "XANGRI-LA", "SAO PAULO", "BRASILIA",
             "FERNANDO DE NORONHA",
             // Districts (of Alta Floresta D'Oeste RO, Exu PE, Santa Cruz do Escalvado MG, Jandaíra
             // BA, Coronel Barros RS, Curvelo MG), with digits, full stops and parentheses.
             "FILADELFIA D'OESTE", "IZIDOLANDIA", "ZE GOMES", "ZITO SOARES", "ABADIA", "LINHA 8", "J.K.",
             "NOVA ESPERANCA (PEQUIZEIRO)"})
        EXPECT_TRUE(holds(name)) << name;
    // Former names.
    for (const char* name : {"FORTALEZA DO TABOCAO", "MOJI MIRIM", "ITAPAGE"})
        EXPECT_FALSE(holds(name)) << name;
}

} // namespace
