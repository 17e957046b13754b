/*
 * Tests how a Query builds, prepares and runs its statements. The Statements fixture shares one
 * connection, transaction and query, and insertPatients fills the table through one prepared
 * insert run repeatedly. Covered are how lines are joined, how parameter names are found, one
 * parameter for a repeated name, what a text change does, fetching row by row, empty results,
 * failures that leave the transaction going, affected-row counts, statements run at once, one-row
 * opens, table changes after a commit, and truncation at the server. Ending the transaction is
 * left to each test; the fixture never commits.
 */
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace vorlu::data;
using vorlu::testing::TempDatabase;

namespace {

class Statements : public ::testing::Test {
protected:
    void SetUp() override { connection.setDatabaseName(db.location()); }

    // Names are "P" followed by six digits, e.g. code 42 gives "P000042", so sorting by name
    // matches sorting by code up to 999999.
    void insertPatients(int count)
    {
        query.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (:C, :N)"});
        for (int code = 1; code <= count; ++code) {
            char name[16];
            // "P%06d" needs 7 characters plus the terminator for codes up to 999999, well inside
            // 16.
            std::snprintf(name, sizeof name, "P%06d", code);
            query.paramByName("C").setAsInteger(code);
            query.paramByName("N").setAsString(name);
            query.execSql(); // prepared once, run again with new values
        }
    }

    TempDatabase db;
    Connection connection;
    Transaction transaction{connection};
    Query query{connection, transaction};
};

} // namespace

TEST_F(Statements, LinesAreJoinedWithCarriageReturnLineFeedAfterEach)
{
    query.addSql("SELECT PAC_COD__");
    query.addSql("FROM PACIENTES");
    // A line break follows every line, including the last.
    EXPECT_EQ(query.statementText(), "SELECT PAC_COD__\r\nFROM PACIENTES\r\n");
    // A line break is the only separator: these two lines make one word.
    query.setSql({"SELECT PAC_COD__ FROM PACIENTES WHERE PAC_COD__ = 1", "AND PAC_COD__ = 1"});
    EXPECT_NO_THROW(query.open());
}

TEST_F(Statements, ParameterNamesAreReadOutsideQuotedText)
{
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"SELECT * FROM PACIENTES WHERE PAC_COD__ = :PAC_COD__;"}, {"PAC_COD__"}},
        {{"SELECT ':NAO' AS A FROM PACIENTES WHERE PAC_NOM__ = :NOME AND PAC_COD__ = :COD"}, {"NOME", "COD"}},
        {{"SELECT 'it''s :X' AS A FROM PACIENTES WHERE PAC_COD__ = :A OR PAC_COD__ = :A"}, {"A"}},
        {{"SELECT PAC_COD__ AS \":Q\" FROM PACIENTES -- :COMENTARIO", "WHERE PAC_COD__ = :B"}, {"B"}},
        {{"SELECT PAC_COD__ FROM PACIENTES"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        query.setSql(c.lines);
        std::vector<std::string> names;
        // params() holds one entry per distinct name, in order of first appearance.
        for (const auto& param : query.params())
            names.push_back(param->name());
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(Statements, TheSameNameTwiceIsOneParameterBoundAtBothPlaces)
{
    insertPatients(3);
    // With C = 2, both places take the same value, matching codes 2 and 3, which gives a count of
    // 2.
    query.setSql({"SELECT COUNT(*) AS N FROM PACIENTES WHERE PAC_COD__ = :C OR PAC_COD__ = :C + 1"});
    query.paramByName("C").setAsInteger(2);
    query.open();
    EXPECT_EQ(query.fieldByName("N").asInteger(), 2);
}

TEST_F(Statements, ChangingTheTextClosesAndUnprepares)
{
    insertPatients(2);
    query.setSql({"SELECT PAC_COD__ FROM PACIENTES WHERE PAC_COD__ = :C"});
    query.paramByName("C").setAsInteger(1);
    query.open();
    ASSERT_TRUE(query.active());
    // addSql appends, and even an append is a text change.
    query.addSql("OR PAC_COD__ = :D");
    EXPECT_FALSE(query.active());
    EXPECT_FALSE(query.prepared());
    EXPECT_TRUE(query.paramByName("C").isNull()) << "a new text has new parameters";
    EXPECT_NO_THROW(query.paramByName("D"));
    query.clearSql();
    EXPECT_TRUE(query.sql().empty());
    // An empty text cannot be opened, and DataError is thrown.
    EXPECT_THROW(query.open(), DataError);
}

TEST_F(Statements, RowsAreFetchedAsTheyAreReadNeverAllAtOnce)
{
    insertPatients(2500);
    query.setSql({"SELECT PAC_COD__, PAC_NOM__ FROM PACIENTES ORDER BY PAC_NOM__"});
    query.open();
    // recordCount counts only the rows fetched so far, which is 1 right after open.
    EXPECT_EQ(query.recordCount(), 1u) << "standing on the first row";
    EXPECT_FALSE(query.isEmpty());
    int expected = 1;
    while (!query.eof()) {
        ASSERT_EQ(query.fieldByName("PAC_COD__").asInteger(), expected);
        ASSERT_EQ(query.recordCount(), static_cast<std::uint64_t>(expected)) << "the rows fetched so far";
        query.next();
        // expected moves on only while a row remains, so it ends at the last row's code.
        if (!query.eof())
            ++expected;
    }
    EXPECT_EQ(expected, 2500) << "across two full blocks of the buffer";
    EXPECT_EQ(query.recordCount(), 2500u);
    EXPECT_EQ(query.fieldByName("PAC_COD__").asInteger(), 2500) << "the last row stays current at the end";
}

TEST_F(Statements, EmptyResultsAndClosedQueriesAreEmpty)
{
    // A query never opened counts as empty and at eof.
    EXPECT_TRUE(query.isEmpty()) << "closed";
    EXPECT_TRUE(query.eof());
    query.setSql({"SELECT * FROM PACIENTES WHERE PAC_COD__ = 0;"});
    bool afterOpenRan = false;
    // afterOpen runs even when the result has no rows.
    query.afterOpen = [&] { afterOpenRan = true; };
    query.open();
    EXPECT_TRUE(afterOpenRan);
    EXPECT_TRUE(query.active());
    EXPECT_TRUE(query.isEmpty());
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordCount(), 0u);
}

TEST_F(Statements, AFailingStatementLeavesEarlierWorkPending)
{
    insertPatients(1);
    query.setSql({"INSERT INTO PACIENTES (PAC_COD__) VALUES (1)"});
    try {
        // Code 1 already exists, so the key is broken.
        query.execSql();
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.hasGdsCode(gds::uniqueKeyViolation)) << error.what();
        EXPECT_NE(std::string(error.what()).find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find('\n'), std::string::npos) << "message lines joined by line breaks";
    }
    // Only this statement failed; the transaction stays active and the earlier insert is still
    // counted.
    EXPECT_TRUE(transaction.active());
    query.setSql({"SELECT COUNT(*) AS N FROM PACIENTES"});
    query.open();
    EXPECT_EQ(query.fieldByName("N").asInteger(), 1);
}

TEST_F(Statements, ExecutionCountsTheRowsItChanged)
{
    insertPatients(3);
    struct Case {
        const char* sql;
        std::uint64_t rows;
    };
    // Traced over codes 1 to 3: updating every row counts 3, deleting codes above 1 counts 2, and
    // the insert counts 1.
    const Case cases[] = {
        {"UPDATE PACIENTES SET PAC_NOM__ = 'X' WHERE PAC_COD__ = 2", 1},
        {"UPDATE PACIENTES SET PAC_NOM__ = 'X' WHERE PAC_COD__ = 99", 0},
        {"UPDATE PACIENTES SET PAC_NOM__ = 'Y'", 3},
        {"DELETE FROM PACIENTES WHERE PAC_COD__ > 1", 2},
        {"INSERT INTO PACIENTES (PAC_COD__) VALUES (50)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        query.setSql({c.sql});
        query.execSql();
        EXPECT_EQ(query.rowsAffected(), c.rows);
    }
}

TEST_F(Statements, APreparedStatementRunAgainCountsEachRunOnItsOwn)
{
    insertPatients(5);
    Query other(connection, transaction);
    query.setSql({"UPDATE PACIENTES SET PAC_NOM__ = 'Z' WHERE PAC_COD__ >= :C"});
    // Over codes 1 to 5: C = 4 updates 4 and 5, giving 2. C = 9 gives 0, C = 1 gives 5, and C = 5
    // gives 1.
    for (const auto& [from, rows] : {std::pair{4, 2u}, {9, 0u}, {1, 5u}, {5, 1u}}) {
        SCOPED_TRACE(from);
        query.paramByName("C").setAsInteger(from);
        query.execSql();
        // Work on another statement between the run and the read does not disturb the count.
        other.setSql({"SELECT COUNT(*) AS N FROM PACIENTES"});
        other.open();
        EXPECT_EQ(query.rowsAffected(), rows);
        EXPECT_EQ(query.rowsAffected(), rows) << "read twice";
    }
}

TEST_F(Statements, AStatementRunAtOnceStartsTheTransactionAndEndsWithIt)
{
    // Nothing has connected before the first statement.
    EXPECT_FALSE(connection.connected());
    query.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, 'ANA')"});
    query.execImmediate();
    EXPECT_TRUE(transaction.active());
    Query reader(connection, transaction);
    reader.setSql({"SELECT COUNT(*) AS N FROM PACIENTES"});
    reader.open();
    EXPECT_EQ(reader.fieldByName("N").asInteger(), 1) << "seen in its own transaction";
    try {
        // The same text run again inserts key 1 twice.
        query.execImmediate();
        FAIL() << "the same key twice";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.hasGdsCode(gds::uniqueKeyViolation)) << error.what();
    }
    query.setSql({"DELETE FROM PACIENTES WHERE PAC_COD__ = 2"});
    EXPECT_NO_THROW(query.execImmediate()) << "a delete of no row is no error";
    // The rollback undoes the insert, which was run at once.
    transaction.rollback();
    reader.open();
    EXPECT_EQ(reader.fieldByName("N").asInteger(), 0) << "rolled back with the transaction";
}

TEST_F(Statements, AOneRowStatementReadsItsDeclaredColumns)
{
    insertPatients(3);
    query.setSql({"SELECT MAX(PAC_COD__) AS CODIGO, CAST('2024-03-01 12:00' AS TIMESTAMP) AS QUANDO,",
                  "CAST(NULL AS INTEGER) AS NADA FROM PACIENTES"});
    bool afterOpenRan = false;
    query.afterOpen = [&] { afterOpenRan = true; };
    // Each column is checked against its declared type when the result opens.
    query.openOneRow({{"CODIGO", FieldType::Integer}, {"QUANDO", FieldType::DateTime}, {"NADA", FieldType::Integer}});
    EXPECT_TRUE(afterOpenRan);
    EXPECT_TRUE(query.active());
    EXPECT_FALSE(query.isEmpty());
    EXPECT_FALSE(query.eof());
    EXPECT_EQ(query.recordCount(), 1u);
    EXPECT_EQ(query.fieldByName("CODIGO").asInteger(), 3);
    EXPECT_EQ(query.fieldByName("codigo").type(), FieldType::Integer);
    // 45352.5 is 1 March 2024 at noon.
    EXPECT_DOUBLE_EQ(query.fieldByName("QUANDO").asDateTime(), 45352.5);
    EXPECT_TRUE(query.fieldByName("NADA").isNull());
    query.next();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.fieldByName("CODIGO").asInteger(), 3) << "the row stays current at the end";

    struct Case {
        const char* sql;
        bool empty;
    };
    const Case cases[] = {
        {"SELECT MAX(PAC_COD__) AS CODIGO FROM PACIENTES WHERE PAC_COD__ > 9", false}, // one row, NULL
        {"SELECT PAC_COD__ AS CODIGO FROM PACIENTES WHERE PAC_COD__ > 9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        query.setSql({c.sql});
        query.openOneRow({{"CODIGO", FieldType::Integer}});
        EXPECT_TRUE(query.active());
        EXPECT_EQ(query.isEmpty(), c.empty);
        EXPECT_EQ(query.eof(), c.empty);
        EXPECT_TRUE(query.fieldByName("CODIGO").isNull());
        EXPECT_EQ(query.fieldByName("CODIGO").asInteger(), 0);
    }
    query.close();
    EXPECT_TRUE(query.isEmpty());
    EXPECT_TRUE(query.fieldByName("CODIGO").isNull()) << "a closed result reads as NULL";

    query.setSql({"SELECT PAC_COD__ AS CODIGO FROM PACIENTES"});
    // More than one row fails with DatabaseError, leaving the query closed and the transaction
    // active.
    EXPECT_THROW(query.openOneRow({{"CODIGO", FieldType::Integer}}), DatabaseError) << "more than one row";
    EXPECT_FALSE(query.active());
    EXPECT_TRUE(transaction.active());
}

TEST_F(Statements, ATableReadBeforeACommitCanBeChangedAndDroppedAfterIt)
{
    query.setSql({"CREATE TABLE RASCUNHO (A INTEGER)"});
    query.execSql();
    transaction.commit();
    Query reader(connection, transaction);
    reader.setSql({"SELECT * FROM RASCUNHO"});
    reader.open();
    // The reader's open is ended by this commit, which lets the ALTER below go through.
    transaction.commit();
    query.setSql({"ALTER TABLE RASCUNHO ADD B INTEGER"});
    EXPECT_NO_THROW(query.execSql());
    transaction.commit();
    // Reopening prepares again, so the reader sees the column just added.
    reader.open();
    EXPECT_NE(reader.findField("B"), nullptr) << "the new column is read";
    transaction.commit();
    // The same, run at once.
    query.setSql({"  alter TABLE RASCUNHO ADD C INTEGER"});
    EXPECT_NO_THROW(query.execImmediate());
    transaction.commit();
    reader.open();
    EXPECT_NE(reader.findField("C"), nullptr) << "the new column is read";
    transaction.commit();
    query.setSql({"DROP TABLE RASCUNHO"});
    EXPECT_NO_THROW(query.execImmediate());
    transaction.commit();
}

TEST_F(Statements, TextLongerThanItsColumnFailsAtTheServer)
{
    insertPatients(1);
    query.setSql({"UPDATE PACIENTES SET PAC_UF__ = :UF"});
    // "SPX" is longer than PAC_UF__, which read 'S' back as "S ", so the server refuses it with a
    // truncation error.
    query.paramByName("UF").setAsString("SPX");
    try {
        query.execSql();
        FAIL();
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.hasGdsCode(gds::stringTruncation)) << error.what();
    }
}
