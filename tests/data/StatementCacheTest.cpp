/*
 * Checks that a query keeps its server statement across the end of a transaction, and that
 * statements of a connection that died are prepared again rather than reused. serverStatements
 * reads the monitoring tables for this attachment's statements whose text holds the marker alias
 * in kReadName. nameOf binds a code and reopens a reader, which prepares it again whenever needed.
 * The second test needs a private server it can kill and restart.
 */
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorlu::data;
using vorlu::testing::TempDatabase;

namespace {

// The alias MARCADOR_CACHE is the marker serverStatements looks for.
constexpr const char* kReadName = "SELECT PAC_NOM__ AS MARCADOR_CACHE FROM PACIENTES WHERE PAC_COD__ = :C";

std::string nameOf(Query& reader, int code)
{
    reader.paramByName("C").setAsInteger(code);
    reader.open();
    return reader.isEmpty() ? "<none>" : reader.fieldByName("MARCADOR_CACHE").asString();
}

// The server's ids of this attachment's statements whose text reads the name as above.
std::vector<std::string> serverStatements(Query& monitor)
{
    // Split, so that this statement's own text does not match.
    monitor.setSql({"SELECT MON$STATEMENT_ID AS ID FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION",
                    "AND MON$SQL_TEXT CONTAINING 'MARCADOR' || '_CACHE' ORDER BY MON$STATEMENT_ID"});
    // CURRENT_CONNECTION restricts the ids to this attachment, and ORDER BY makes the lists
    // comparable.
    monitor.open();
    std::vector<std::string> ids;
    for (; !monitor.eof(); monitor.next())
        ids.push_back(monitor.fieldByName("ID").asString());
    monitor.close();
    return ids;
}

} // namespace

TEST(StatementCache, AStatementPreparedAgainAfterTheTransactionEndedIsTheSameOnTheServer)
{
    TempDatabase db;
    Connection connection;
    connection.setDatabaseName(db.location());
    Transaction transaction(connection);
    Query writer(connection, transaction);
    // Both rows go in from one statement through UNION ALL.
    writer.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) SELECT 1, 'ANA' FROM RDB$DATABASE",
                   "UNION ALL SELECT 2, 'BIA' FROM RDB$DATABASE"});
    writer.execSql();
    transaction.commit();

    // Two queries of the same text at once: each has a statement of its own.
    Query first(connection, transaction);
    Query second(connection, transaction);
    Query monitor(connection, transaction);
    first.setSql({kReadName});
    second.setSql({kReadName});
    EXPECT_EQ(nameOf(first, 1), "ANA");
    EXPECT_EQ(nameOf(second, 2), "BIA");
    // Opening the second query did not move or close the first one's row.
    EXPECT_EQ(first.fieldByName("MARCADOR_CACHE").asString(), "ANA") << "the second open left the first alone";
    const std::vector<std::string> prepared = serverStatements(monitor);
    // Two ids for the same text show that identical texts are not shared.
    ASSERT_EQ(prepared.size(), 2u);

    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        // Commit runs in the first round and rollback in the second; either one unprepares the
        // query on the client side.
        commit ? transaction.commit() : transaction.rollback();
        EXPECT_FALSE(first.prepared());
        EXPECT_FALSE(first.active());
        // paramByName prepares again, which also starts a new transaction.
        first.paramByName("C");
        EXPECT_TRUE(first.prepared());
        EXPECT_TRUE(transaction.active()) << "preparing again starts the transaction";
        EXPECT_EQ(nameOf(first, 2), "BIA");
        EXPECT_EQ(nameOf(second, 1), "ANA");
        // The same id list means the server statements were reused, with none added and none
        // leaked.
        EXPECT_EQ(serverStatements(monitor), prepared) << "no statement prepared anew, none left behind";
    }
}

TEST(LostServer, StatementsOfAConnectionThatDiedAreNotRunAfterConnectingAgain)
{
    VORLU_REQUIRE_TEST_SERVER();
    vorlu::testing::PrivateServer server;
    const std::string location = server.createDatabase();
    Connection connection;
    connection.setDatabaseName(location);
    Transaction transaction(connection);
    Query writer(connection, transaction);
    Query reader(connection, transaction);
    writer.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, 'ANA')"});
    // Run at once, so no prepared statement of the writer is left on the server.
    writer.execImmediate();
    transaction.commit();
    reader.setSql({kReadName});
    EXPECT_EQ(nameOf(reader, 1), "ANA");
    transaction.commit(); // the statement stays prepared on the server

    server.kill();
    // The read fails with DatabaseError once the server is gone.
    EXPECT_THROW(nameOf(reader, 1), DatabaseError);
    EXPECT_NO_THROW(connection.close()) << "a dropped connection is forgotten with its statements";
    EXPECT_FALSE(connection.connected());
    server.restart();
    // The read itself reconnects and prepares again.
    EXPECT_EQ(nameOf(reader, 1), "ANA") << "connects again and prepares anew";
}
