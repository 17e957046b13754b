#include "data/ParamLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorlu::data;

TEST(ParamLexer, FindsNamesOutsideQuotesAndComments)
{
    struct Case {
        std::string text;
        std::string serverText;
        std::vector<std::string> names;
        std::vector<std::size_t> positions;
    };
    const Case cases[] = {
        {"WHERE A = :a", "WHERE A = ?", {"A"}, {0}},
        // Names stop at punctuation; '_' and '$' belong to them.
        {"VALUES (:C,:N_1);", "VALUES (?,?);", {"C", "N_1"}, {0, 1}},
        {"(:X$Y)||:Z", "(?)||?", {"X$Y", "Z"}, {0, 1}},
        // One parameter per name, in any case, bound at every place it stands.
        {":A OR :b OR :a", "? OR ? OR ?", {"A", "B"}, {0, 1, 0}},
        // Quoted strings and identifiers, with their doubled quotes, are left as written.
        {"':NAO' = :SIM", "':NAO' = ?", {"SIM"}, {0}},
        {"'it''s :X' = :A", "'it''s :X' = ?", {"A"}, {0}},
        {"\":Q\"\"\" = :B", "\":Q\"\"\" = ?", {"B"}, {0}},
        {"':ABERTO", "':ABERTO", {}, {}},
        // Comments to the end of the line, and between /* and */.
        {"-- :C\r\nWHERE :D", "-- :C\r\nWHERE ?", {"D"}, {0}},
        {"/* :E */ :F /* :G", "/* :E */ ? /* :G", {"F"}, {0}},
        // A colon not followed by a name character stays; after "::" the second colon starts one.
        {"A : B, :", "A : B, :", {}, {}},
        {"X::Y", "X:?", {"Y"}, {0}},
        {"", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ParamText found = findParams(c.text);
        EXPECT_EQ(found.serverText, c.serverText);
        EXPECT_EQ(found.names, c.names);
        EXPECT_EQ(found.positions, c.positions);
    }
}
