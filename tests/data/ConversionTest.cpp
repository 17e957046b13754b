/*
 * Checks how values convert between the program and the database: fields read as text with ',' as
 * the decimal separator, NULLs and missing rows, text parameters sent into typed columns, a float
 * column, dates, blobs through streams, unset parameters, expected-field checks, and lookup
 * messages. The Conversions fixture switches the separator to ',' in SetUp and back to '.' in
 * TearDown. Every helper reuses the one Query member, so each call replaces the text and result
 * the previous call left. All rows belong to patient 1 unless a test asks for another code.
 */
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/FormatSettings.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

using namespace vorlu::data;
using vorlu::testing::TempDatabase;

namespace {

// Members initialise in declaration order, so db exists before SetUp reads its location. The
// connection is declared before the transaction and query built from it.
class Conversions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expectations such as "72,5" depend on this setting, which is why TearDown restores '.'.
        setDecimalSeparator(',');
        connection.setDatabaseName(db.location());
    }
    void TearDown() override { setDecimalSeparator('.'); }

    // Inserts patient 1 with the columns given as spliced SQL values.
    void insert(const std::string& columns, const std::string& values)
    {
        // With empty columns and values, only the code is inserted. For example,
        // insert("PAC_PES__", "72") runs "INSERT INTO PACIENTES (PAC_COD__, PAC_PES__) VALUES (1,
        // 72)".
        query.setSql({"INSERT INTO PACIENTES (PAC_COD__" + (columns.empty() ? "" : ", " + columns) + ") VALUES (1" +
                      (values.empty() ? "" : ", " + values) + ")"});
        query.execSql();
    }
    // For a code with no row, the result opens empty. The shared query is returned, so a later
    // helper call replaces its result.
    Query& load(int code = 1)
    {
        query.setSql({"SELECT * FROM PACIENTES WHERE PAC_COD__ = :PAC_COD__;"});
        query.paramByName("PAC_COD__").setAsInteger(code);
        query.open();
        return query;
    }
    // Runs a one-parameter update of patient 1 with `bind` setting the parameter.
    template <typename Bind>
    void update(const std::string& column, Bind bind)
    {
        // The two lines are joined with a line break. The parameter is named after its column,
        // e.g. ":PAC_PES__".
        query.setSql({"UPDATE PACIENTES SET " + column + " = :" + column, "WHERE PAC_COD__ = 1"});
        // The parameter is looked up after setSql, because a new text has new parameters.
        bind(query.paramByName(column));
        query.execSql();
    }
    // A raw read, from SQL, whether the column is NULL.
    bool isNullInDatabase(const std::string& column)
    {
        // The test is done by IIF on the server, so it does not depend on how the client shows
        // NULL, which reads as empty text.
        query.setSql({"SELECT IIF(" + column + " IS NULL, 1, 0) AS N FROM PACIENTES WHERE PAC_COD__ = 1"});
        query.open();
        return query.fieldByName("N").asInteger() == 1;
    }

    TempDatabase db;
    Connection connection;
    Transaction transaction{connection};
    Query query{connection, transaction};
};

} // namespace

TEST_F(Conversions, ColumnsReadAsText)
{
    struct Case {
        const char* column;
        const char* sqlValue;
        const char* text;
    };
    // The traced outputs follow from the ',' separator: 72.5 becomes "72,5". Very large and very
    // small numbers use an exponent, e.g. 1e20 becomes "1E20" and 0.00001 becomes "1E-5". One
    // third shows 15 significant digits. The 'S' in PAC_UF__ comes back space-padded to the
    // column's length.
    const Case cases[] = {
        {"PAC_PES__", "NULL", ""},
        {"PAC_PES__", "72", "72"},
        {"PAC_PES__", "72.5", "72,5"},
        {"PAC_PES__", "0.1", "0,1"},
        {"PAC_PES__", "-3.25", "-3,25"},
        {"PAC_PES__", "123456789012.5", "123456789012,5"},
        {"PAC_PES__", "1e20", "1E20"},
        {"PAC_PES__", "0.00001", "1E-5"},
        {"PAC_PES__", "0.3333333333333333", "0,333333333333333"},
        {"PAC_NOM__", "NULL", ""},
        {"PAC_NOM__", "'MARIA DA SILVA'", "MARIA DA SILVA"},
        {"PAC_NOM__", "''", ""},
        {"PAC_UF__", "'S'", "S "},
        {"PAC_OBS_C", "'uma nota'", "uma nota"},
        {"PAC_OBS_C", "NULL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.sqlValue);
        insert(c.column, c.sqlValue);
        EXPECT_EQ(load().fieldByName(c.column).asString(), c.text);
        // The row is deleted after each case, so the next insert of code 1 does not break the
        // primary key.
        query.setSql({"DELETE FROM PACIENTES"});
        query.execSql();
    }
    insert("", "");
    EXPECT_EQ(load().fieldByName("PAC_COD__").asString(), "1") << "an integer as its digits";
}

TEST_F(Conversions, NullAndMissingRowsReadAsEmptyZeroAndNoBytes)
{
    insert("PAC_INC__", "'2024-03-01'");
    // Round 1 has a row whose other columns are NULL, and round 2 has no row; both read alike.
    for (const int code : {1, 2}) {
        SCOPED_TRACE(code == 1 ? "NULL columns" : "no row");
        Query& q = load(code);
        EXPECT_EQ(q.isEmpty(), code == 2);
        EXPECT_EQ(q.fieldByName("PAC_NAS__").asDateTime(), 0);
        EXPECT_EQ(q.fieldByName("PAC_PES__").asString(), "");
        EXPECT_EQ(q.fieldByName("PAC_PES__").asInteger(), 0);
        EXPECT_EQ(q.fieldByName("PAC_NOM__").asString(), "");
        MemoryStream stream;
        // The stream already holds 2 bytes, so any append would raise its size.
        stream.write("xy", 2);
        q.fieldByName("PAC_FOT__").saveToStream(stream);
        EXPECT_EQ(stream.size(), 2u) << "nothing written";
    }
    // In a missing row, even the code field reads as empty text, not "0".
    EXPECT_EQ(load(2).fieldByName("PAC_COD__").asString(), "") << "the code field reads empty";
    EXPECT_EQ(load(1).fieldByName("PAC_INC__").asDateTime(), 45352) << "1 March 2024";
}

TEST_F(Conversions, TextParametersFollowTheirColumn)
{
    insert("", "");
    struct Case {
        const char* column;
        const char* text;
        bool storedNull;
        const char* readBack;
    };
    // The same empty text is stored differently by column type: '' in a text column, NULL in a
    // number, an empty blob in a text blob.
    const Case cases[] = {
        {"PAC_NOM__", "", false, ""},          // empty text into a text column: '' not NULL
        {"PAC_NOM__", "ANA", false, "ANA"},
        {"PAC_PES__", "", true, ""},           // empty text into a number: NULL
        {"PAC_PES__", "72", false, "72"},      // converted by the server
        {"PAC_PES__", "72.5", false, "72,5"},
        {"PAC_OBS_C", "", false, ""},          // empty text into a text blob: an empty blob
        {"PAC_OBS_C", "linha 1\r\nlinha 2", false, "linha 1\r\nlinha 2"},
        {"PAC_COD__", "1", false, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- '" + c.text + "'");
        // Each case updates patient 1, then checks NULL on the server and the text read back.
        update(c.column, [&](Param& p) { p.setAsString(c.text); });
        EXPECT_EQ(isNullInDatabase(c.column), c.storedNull);
        EXPECT_EQ(load().fieldByName(c.column).asString(), c.readBack);
    }
}

TEST_F(Conversions, FloatWeightReadsAsTheDecimalItStandsFor)
{
    // Each statement is run and committed before the next one and before any row is written.
    for (const auto& statement : vorlu::testing::floatWeightStatements()) {
        query.setSql({statement});
        query.execSql();
        transaction.commit();
    }
    insert("", "");
    struct Case {
        const char* typed;
        float stored; // the nearest float to what was typed
        const char* shown;
        double number;
    };
    // 16777217 is 2^24 + 1, which a float cannot hold, so 16777216 is stored. 72.1f is really
    // 72.09999847..., and the field is expected to give back 72.1.
    const Case cases[] = {
        {"72.1", 72.1f, "72,1", 72.1},
        {"80.35", 80.35f, "80,35", 80.35},
        {"0.3", 0.3f, "0,3", 0.3},
        {"-5.7", -5.7f, "-5,7", -5.7},
        {"123456.7", 123456.7f, "123456,7", 123456.7},
        {"16777217", 16777216.0f, "16777216", 16777216.0}, // past a float's whole numbers
        {"1e-7", 1e-7f, "1E-7", 1e-7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        update("PAC_PES__", [&](Param& p) { p.setAsString(c.typed); });
        query.setSql({"SELECT CAST(PAC_PES__ AS DOUBLE PRECISION) AS RAW FROM PACIENTES"});
        query.open();
        // The cast on the server shows the stored float widened exactly, without the client's
        // rounding.
        EXPECT_EQ(query.fieldByName("RAW").asFloat(), static_cast<double>(c.stored));
        const Field& weight = load().fieldByName("PAC_PES__");
        EXPECT_EQ(weight.asString(), c.shown);
        EXPECT_EQ(weight.asFloat(), c.number);
        // The double returned still narrows back to the exact float stored.
        EXPECT_EQ(static_cast<float>(weight.asFloat()), c.stored) << "narrows back to the stored bits";
    }
}

TEST_F(Conversions, TextTheServerCannotConvertFailsTheStatement)
{
    insert("", "");
    try {
        // Parameter text is converted by the server, which does not follow the program's ','
        // separator, so "72,5" fails.
        update("PAC_PES__", [](Param& p) { p.setAsString("72,5"); });
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("conversion error"), std::string::npos) << error.what();
    }
}

TEST_F(Conversions, DatesTravelAsCalendarDates)
{
    insert("", "");
    // 45352.75 is 1 March 2024 at 18:00; only the date is sent.
    update("PAC_NAS__", [](Param& p) { p.setAsDate(45352.75); });
    EXPECT_EQ(load().fieldByName("PAC_NAS__").asDateTime(), 45352);
    query.setSql({"SELECT CAST(PAC_NAS__ AS VARCHAR(10)) AS D FROM PACIENTES"});
    query.open();
    EXPECT_EQ(query.fieldByName("D").asString(), "2024-03-01");
    // Before 1899 the count is negative.
    update("PAC_NAS__", [](Param& p) { p.setAsDate(-1); });
    EXPECT_EQ(load().fieldByName("PAC_NAS__").asDateTime(), -1);
}

TEST_F(Conversions, StreamsBecomeNewBlobsEvenWhenEmpty)
{
    insert("", "");
    MemoryStream photo;
    const std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0x00, 0x01, 0xFF, 0xD9};
    photo.write(bytes.data(), bytes.size());
    // Sending still starts from byte 0, which the comparison of all six bytes below checks.
    photo.setPosition(3); // the whole stream is sent, whatever its position
    update("PAC_FOT__", [&](Param& p) { p.loadFromStream(photo); });
    MemoryStream read;
    load().fieldByName("PAC_FOT__").saveToStream(read);
    EXPECT_EQ(read.bytes(), bytes);

    // A large blob crosses several segments.
    MemoryStream large;
    // The 200000 bytes follow the pattern i*7 mod 256, so a segment written in the wrong place
    // changes the comparison.
    std::vector<std::uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    large.write(big.data(), big.size());
    update("PAC_FOT__", [&](Param& p) { p.loadFromStream(large); });
    read.clear();
    load().fieldByName("PAC_FOT__").saveToStream(read);
    EXPECT_EQ(read.bytes(), big);

    // An empty stream stores an empty blob, not NULL.
    update("PAC_FOT__", [](Param& p) { p.loadFromStream(MemoryStream{}); });
    EXPECT_FALSE(isNullInDatabase("PAC_FOT__"));
    read.clear();
    load().fieldByName("PAC_FOT__").saveToStream(read);
    EXPECT_TRUE(read.empty());
}

TEST_F(Conversions, UnsetParametersSendNull)
{
    insert("PAC_NOM__", "'X'");
    query.setSql({"UPDATE PACIENTES SET PAC_NOM__ = :PAC_NOM__"});
    // The lookup prepares but sets no value, so NULL overwrites the 'X'.
    query.paramByName("PAC_NOM__");
    query.execSql();
    EXPECT_TRUE(isNullInDatabase("PAC_NOM__"));
}

TEST_F(Conversions, ExpectedFieldsAreCheckedWhenTheResultOpens)
{
    // The alias makes the name match while the column is really text, so only the type check can
    // fail.
    query.setSql({"SELECT PAC_COD__, PAC_NOM__ AS PAC_NAS__ FROM PACIENTES"});
    query.setFieldDefs({{"PAC_COD__", FieldType::Integer}, {"PAC_NAS__", FieldType::Date}});
    try {
        query.open();
        FAIL();
    } catch (const DataError& error) {
        EXPECT_STREQ(error.what(), "Campo 'PAC_NAS__' não é do tipo esperado, esperando: Date atual: String");
    }
    // A failed check leaves the query closed.
    EXPECT_FALSE(query.active());

    query.setSql({"SELECT PAC_COD__ FROM PACIENTES"});
    // patientFieldDefs expects more columns than this select returns, and the message names
    // PAC_INC__.
    query.setFieldDefs(patientFieldDefs());
    try {
        query.open();
        FAIL();
    } catch (const DataError& error) {
        EXPECT_STREQ(error.what(), "Campo 'PAC_INC__' não encontrado");
    }

    // The real table meets every expectation.
    query.setSql({"SELECT * FROM PACIENTES WHERE PAC_COD__ = :PAC_COD__;"});
    query.paramByName("PAC_COD__").setAsInteger(1);
    EXPECT_NO_THROW(query.open());
}

TEST_F(Conversions, FieldAndParameterLookupsNameWhatIsMissing)
{
    query.setSql({"SELECT PAC_COD__ FROM PACIENTES WHERE PAC_COD__ = :CODIGO"});
    // Lookups ignore case, so "codigo" finds :CODIGO.
    EXPECT_NO_THROW(query.paramByName("codigo")) << "names are not case-sensitive";
    try {
        query.paramByName("OUTRO");
        FAIL();
    } catch (const DataError& error) {
        EXPECT_STREQ(error.what(), "Parâmetro 'OUTRO' não encontrado");
    }
    try {
        query.fieldByName("PAC_XYZ__");
        FAIL();
    } catch (const DataError& error) {
        EXPECT_STREQ(error.what(), "Campo 'PAC_XYZ__' não encontrado");
    }
}

TEST_F(Conversions, IntegersFromTextThatIsNoNumberFailWithTheProgramsMessage)
{
    insert("PAC_NOM__", "'ABC'");
    try {
        // asInteger of text that is not a number fails with DataError, quoting the text.
        load().fieldByName("PAC_NOM__").asInteger();
        FAIL();
    } catch (const DataError& error) {
        EXPECT_STREQ(error.what(), "'ABC' não é um valor Inteiro válido");
    }
}
