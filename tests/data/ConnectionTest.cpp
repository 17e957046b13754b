/*
 * Tests of how a Connection opens, ends and works with its Transaction and Query objects against
 * real database files. Each test makes its own TempDatabase, points a Connection at its location,
 * and lets the first statement connect and start the transaction. countPatients reads from a
 * second connection, so it counts only committed rows; the tests use that to tell committed work
 * from rolled-back work. The rest covers the fixed parameter blocks, failures to open, UTF-8
 * locations, dialect 1 databases, what ending a transaction does to open statements, and the
 * server clock. Cases that need a separate server run only when TestServer reports one.
 */
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/ServerClock.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <chrono>
#include <ctime>
#include <filesystem>

using namespace vorlu::data;
using vorlu::testing::TempDatabase;
using vorlu::testing::TestServer;

namespace {

// Counts the rows of PACIENTES from a connection of its own.
int countPatients(const std::string& location)
{
    // A connection of its own, so rows not yet committed on the caller's connection are not
    // counted.
    Connection other;
    other.setDatabaseName(location);
    // There is no explicit open: the query's first statement connects and starts this transaction.
    // All three objects are destroyed on return, in reverse order of construction.
    Transaction transaction(other);
    Query query(other, transaction);
    query.addSql("SELECT COUNT(*) AS N FROM PACIENTES");
    query.open();
    // COUNT(*) always yields one row, so the field is read without checking isEmpty.
    return query.fieldByName("N").asInteger();
}

} // namespace

TEST(ConnectionParameters, AttachWithTheProgramsUserAndPasswordAndAUtf8Location)
{
    // The whole block is compared, so the order of the tags and every length byte matter. The
    // location tag carries a length of zero and no bytes.
    const std::vector<std::uint8_t> expected = {
        isc_dpb_version1,
        isc_dpb_utf8_filename, 0,
        isc_dpb_user_name, 6, 'X', 'M', 'X', 'E', 'R', 'W',
        isc_dpb_password, 9, 'q', 'u', 'i', 'l', 'l', 'f', 'e', 'r', 'n',
    };
    EXPECT_EQ(Connection::parameterBlock(), expected);
}

TEST(ConnectionParameters, TransactionIsReadCommittedRecVersionNowait)
{
    // Read committed with record versions, and nowait, so that a lock conflict fails at once
    // instead of waiting.
    const std::vector<std::uint8_t> expected = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                                isc_tpb_nowait};
    EXPECT_EQ(Transaction::parameterBlock(), expected);
}

TEST(ConnectionOpen, FailsWithTheClientLibrarysText)
{
    struct Case {
        const char* what;
        std::string location;
        const char* expectedFragment;
    };
    // Only its folder is used here, so "missing.fdb" names a file that is not there.
    const TempDatabase folderOnly(3, false);
    // Only a fragment of each message is matched, because the full text comes from the client
    // library. The unreachable case uses the host/port form with port 1 on loopback.
    const Case cases[] = {
        {"empty location", "", "I/O error"},
        {"missing file", (folderOnly.folder() / "missing.fdb").string(), "No such file or directory"},
        {"unreachable server", "127.0.0.1/1:/nowhere.fdb", "Unable to complete network request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connection connection;
        connection.setDatabaseName(c.location);
        try {
            connection.open();
            // Getting here means open did not throw, which is itself the failure.
            FAIL() << "opened " << c.location;
        } catch (const DatabaseError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(c.expectedFragment), std::string::npos) << text;
            // The library's trailing full stop is expected to have been cut, so the text must not
            // end in '.'.
            EXPECT_NE(text.back(), '.') << "one final full stop is removed: " << text;
            EXPECT_NE(error.gdsCode(), 0);
        }
        // A failed open must leave the connection closed.
        EXPECT_FALSE(connection.connected());
    }
}

TEST(ConnectionOpen, RenamingWhileConnectedFailsAndClosingTwiceIsHarmless)
{
    TempDatabase db;
    Connection connection;
    connection.setDatabaseName(db.location());
    connection.setConnected(true);
    EXPECT_TRUE(connection.connected());
    // Changing the location while connected is refused with DataError.
    EXPECT_THROW(connection.setDatabaseName(db.location() + "x"), DataError);
    // Setting the same location again is accepted while connected.
    EXPECT_NO_THROW(connection.setDatabaseName(db.location()));
    connection.setConnected(false);
    // Closing an already closed connection must not throw.
    connection.setConnected(false);
    EXPECT_FALSE(connection.connected());
    // Once closed, the location can be changed again.
    EXPECT_NO_THROW(connection.setDatabaseName(db.location() + "x"));
}

TEST(ConnectionOpen, ALocationWithAccentedLettersIsCreatedAndOpenedUnderItsUtf8Name)
{
    // These are the UTF-8 bytes of the accented name shown.
    const std::string folderName = "Gest\xC3\xA3o"; // "Gestão"
    const TempDatabase holder(3, false);
    std::filesystem::create_directory(holder.folder() / folderName);
    struct Case {
        const char* what;
        std::string location;
        std::filesystem::path file;
    };
    std::vector<Case> cases = {
        {"embedded", (holder.folder() / folderName / "VORLU.FDB").string(), holder.folder() / folderName / "VORLU.FDB"},
    };
    // The embedded case always runs; the server case is added only when a test server is
    // available, and its location has the form address:path.
    if (TestServer::available()) {
        const std::string path = TestServer::databaseFolder() + "/" + vorlu::testing::uniqueName(folderName) + ".fdb";
        cases.push_back({"server", TestServer::address() + ":" + path, path});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The schema must exist before the insert below.
        createSchema(c.location);
        {
            // The inner scope ends this connection before countPatients reads through a new one.
            Connection connection;
            connection.setDatabaseName(c.location);
            Transaction transaction(connection);
            Query query(connection, transaction);
            query.addSql("INSERT INTO PACIENTES (PAC_COD__) VALUES (1)");
            query.execSql();
            transaction.commit();
        }
        // Reads 1 only because the insert was committed before the scope closed.
        EXPECT_EQ(countPatients(c.location), 1);
        // The name on disk is the location's own bytes (POSIX paths are taken as given).
        EXPECT_TRUE(std::filesystem::is_regular_file(c.file)) << c.file;
    }
    // Only the server case leaves a file outside the TempDatabase folder, and when it was added it
    // is cases[1], so it is removed here.
    if (cases.size() > 1)
        std::filesystem::remove(cases[1].file);
}

TEST(ConnectionOpen, DialectOneDatabaseIsAcceptedAndWorkedInDialectOne)
{
    TempDatabase db(1);
    Connection connection;
    connection.setDatabaseName(db.location());
    connection.open();
    // databaseDialect is read from the database, and dialect is the one the connection works in;
    // both must be 1.
    EXPECT_EQ(connection.databaseDialect(), 1);
    EXPECT_EQ(connection.dialect(), 1);

    Transaction transaction(connection);
    Query query(connection, transaction);
    // Double quotes are string delimiters in dialect 1 only.
    query.addSql("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, \"ANA\")");
    query.execSql();
    // setSql replaces the earlier text, and the trailing semicolon is accepted.
    query.setSql({"SELECT * FROM PACIENTES WHERE PAC_COD__ = :PAC_COD__;"});
    query.paramByName("PAC_COD__").setAsInteger(1);
    query.open();
    EXPECT_EQ(query.fieldByName("PAC_NOM__").asString(), "ANA");
    const DateTime included = query.fieldByName("PAC_INC__").asDateTime();
    EXPECT_GT(included, 40000); // the inclusion default
    // The inclusion default is within a day of the server clock, which shows the default took
    // today's date.
    EXPECT_NEAR(readServerClock(query), included, 1.0) << "the server's clock, today";
}

TEST(ImplicitStart, FirstStatementConnectsAndStartsTheTransaction)
{
    TempDatabase db;
    Connection connection;
    connection.setDatabaseName(db.location());
    Transaction transaction(connection);
    Query query(connection, transaction);
    query.addSql("SELECT * FROM PACIENTES WHERE PAC_COD__ = :PAC_COD__;");
    // Neither construction nor addSql connects.
    EXPECT_FALSE(connection.connected());
    // paramByName prepares the statement, which needs a connection and an active transaction, so
    // all three become true together.
    query.paramByName("PAC_COD__"); // a parameter lookup prepares
    EXPECT_TRUE(connection.connected());
    EXPECT_TRUE(transaction.active());
    EXPECT_TRUE(query.prepared());
}

TEST(ImplicitEnd, TransactionStillActiveAtDestructionOrDisconnectIsRolledBack)
{
    TempDatabase db;
    // One database serves both rounds, which works only because round one rolled back: otherwise
    // code 7 would clash in round two.
    for (const bool disconnectFirst : {false, true}) {
        SCOPED_TRACE(disconnectFirst ? "disconnect" : "destruction");
        {
            Connection connection;
            connection.setDatabaseName(db.location());
            Transaction transaction(connection);
            Query query(connection, transaction);
            query.addSql("INSERT INTO PACIENTES (PAC_COD__) VALUES (7)");
            query.execSql();
            EXPECT_TRUE(transaction.active());
            if (disconnectFirst) {
                // Closing the connection ends its active transaction without a commit.
                connection.close();
                EXPECT_FALSE(transaction.active());
            }
        }
        // 0 in both rounds means the insert was rolled back.
        EXPECT_EQ(countPatients(db.location()), 0);
    }
}

// The reader and writer share one transaction, and the writer's insert runs once, before the loop.
TEST(TransactionEnd, CommitAndRollbackCloseResultsAndFreeStatements)
{
    TempDatabase db;
    Connection connection;
    connection.setDatabaseName(db.location());
    Transaction transaction(connection);
    Query reader(connection, transaction);
    Query writer(connection, transaction);
    writer.addSql("INSERT INTO PACIENTES (PAC_COD__) VALUES (1)");
    writer.execSql();
    reader.addSql("SELECT PAC_COD__ FROM PACIENTES");

    // The commit round saves row 1. The rollback round then undoes only the reader's own read, so
    // the final count is still 1.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        // In the second round this open starts a new transaction, because the commit ended the
        // previous one.
        reader.open();
        ASSERT_TRUE(reader.active());
        commit ? transaction.commit() : transaction.rollback();
        EXPECT_FALSE(transaction.active());
        EXPECT_FALSE(reader.active());
        EXPECT_FALSE(reader.prepared());
        EXPECT_FALSE(writer.prepared());
        EXPECT_TRUE(reader.isEmpty());
        // A closed result reads as NULL, and NULL reads as 0 for an integer.
        EXPECT_EQ(reader.fieldByName("PAC_COD__").asInteger(), 0) << "a closed result reads as NULL";
        // With no active transaction, ending it again throws DataError.
        EXPECT_THROW(commit ? transaction.commit() : transaction.rollback(), DataError) << "nothing to end";
    }
    EXPECT_EQ(countPatients(db.location()), 1);
}

TEST(ServerClock, ReadsTheServersTimestampWithItsTimeOfDay)
{
    TempDatabase db;
    Connection connection;
    connection.setDatabaseName(db.location());
    Transaction transaction(connection);
    Query query(connection, transaction);
    // readServerClock runs its statement through this query, connecting and starting the
    // transaction implicitly.
    const DateTime now = readServerClock(query);
    // The workstation's clock, as days since 30 December 1899 in local time.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // Unix seconds are shifted by the local UTC offset, divided by 86400 seconds a day, and 25569
    // is added, the day number of 1 January 1970 on the 1899 count. For example, t = 0 at offset 0
    // gives 25569.0.
    const double localDays = (t + local.tm_gmtoff) / 86400.0 + 25569.0;
    // 1.0/24/60 is one minute expressed in days.
    EXPECT_NEAR(now, localDays, 1.0 / 24 / 60) << "within a minute";
    // A value that differs from its whole part has a fraction, so the time of day was kept.
    EXPECT_NE(now, static_cast<double>(static_cast<long long>(now))) << "keeps the time of day";
    // readServerClock leaves its result open on the query it was given.
    EXPECT_TRUE(query.active()) << "the result is left open";
}
