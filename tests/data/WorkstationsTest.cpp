/*
 * Exercises the data layer against a live server: two workstations on one database for visibility,
 * key clashes, lock conflicts, large blobs and one-row statements. Further tests use a server that
 * dies between statements or, through a CountingProxy relay with a delay, in the middle of an
 * open, a blob write or a blob read. Each Workstation keeps one connection, transaction and query,
 * and every statement runs in that transaction until it is committed. The KilledMidway fixture
 * starts a killer thread that watches the relay's counts, stalls the client and kills the server;
 * restartServer must join that thread before restarting.
 */
#include "CountingProxy.h"
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/MemoryStream.h"
#include "data/Query.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace vorlu::data;
using vorlu::testing::ServerDatabase;

namespace {

// One workstation: its own connection, transaction and statement on the shared database.
struct Workstation {
    // Opens at construction; connection is declared before transaction and query, so they are
    // built on an existing connection and destroyed before it.
    explicit Workstation(const std::string& location)
    {
        connection.setDatabaseName(location);
        connection.open();
    }
    void exec(const std::string& sql)
    {
        query.setSql({sql});
        query.execSql();
    }
    std::string nameOf(int code)
    {
        query.setSql({"SELECT PAC_NOM__ FROM PACIENTES WHERE PAC_COD__ = " + std::to_string(code)});
        query.open();
        return query.isEmpty() ? "<none>" : query.fieldByName("PAC_NOM__").asString();
    }
    Connection connection;
    Transaction transaction{connection};
    Query query{connection, transaction};
};

class TwoWorkstations : public ::testing::Test {
protected:
    void SetUp() override
    {
        VORLU_REQUIRE_TEST_SERVER();
        // Both workstations open separate connections to the same fresh server database.
        db = std::make_unique<ServerDatabase>();
        first = std::make_unique<Workstation>(db->location());
        second = std::make_unique<Workstation>(db->location());
    }
    void TearDown() override
    {
        // The workstations go first, so their connections close while the database still exists.
        first.reset();
        second.reset();
        db.reset();
    }
    std::unique_ptr<ServerDatabase> db;
    std::unique_ptr<Workstation> first, second;
};

} // namespace

TEST_F(TwoWorkstations, ACommittedRowIsSeenAtOnceAPendingOneIsNot)
{
    second->nameOf(1); // the reader's transaction is already running
    first->exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, 'ANA')");
    EXPECT_EQ(second->nameOf(1), "<none>") << "pending";
    first->transaction.commit();
    EXPECT_EQ(second->nameOf(1), "ANA") << "read committed: visible without a new transaction";
}

TEST_F(TwoWorkstations, TheSameKeyFromBothFailsAtOnceAndTheFirstLosesNothing)
{
    // The first insert stays uncommitted, so key 5 is only pending when the second workstation
    // tries it.
    first->exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (5, 'PRIMEIRO')");
    const auto start = std::chrono::steady_clock::now();
    try {
        second->exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (5, 'SEGUNDO')");
        FAIL() << "the second insert went through";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.hasGdsCode(gds::uniqueKeyViolation)) << error.what();
        EXPECT_NE(std::string(error.what()).find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos);
    }
    // The clash must be reported at once rather than after waiting for the first transaction to
    // end; five seconds is the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "no waiting";
    // The error does not end the second transaction, so its later read still runs in it.
    EXPECT_TRUE(second->transaction.active());
    first->transaction.commit();
    // Once the first workstation commits, the second sees the first one's name, not its own.
    EXPECT_EQ(second->nameOf(5), "PRIMEIRO");
}

TEST_F(TwoWorkstations, AnUpdateOfARowTheOtherHoldsFailsWithALockConflict)
{
    first->exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (3, 'ANA')");
    // The row is committed first so both workstations see it; the update that follows is left
    // pending and holds the row.
    first->transaction.commit();
    first->exec("UPDATE PACIENTES SET PAC_NOM__ = 'ANA MARIA' WHERE PAC_COD__ = 3");
    try {
        second->exec("UPDATE PACIENTES SET PAC_NOM__ = 'OUTRA' WHERE PAC_COD__ = 3");
        FAIL();
    } catch (const DatabaseError& error) {
        // Either code is accepted for the second writer's failure.
        EXPECT_TRUE(error.hasGdsCode(gds::lockConflict) || error.hasGdsCode(gds::deadlock)) << error.what();
    }
    first->transaction.commit();
    EXPECT_EQ(second->nameOf(3), "ANA MARIA");
}

TEST_F(TwoWorkstations, BlobsOfAnyLengthCrossTheWireByteForByte)
{
    // Around the longest segment one request carries, and several of them.
    for (const std::size_t size : {std::size_t{65534}, std::size_t{65535}, std::size_t{65536}, std::size_t{200001}}) {
        SCOPED_TRACE(size);
        MemoryStream photo;
        photo.bytes().resize(size);
        std::string memo(size, ' ');
        for (std::size_t i = 0; i < size; ++i) {
            // The i / 256 term shifts the pattern every 256 bytes, so a segment placed at the
            // wrong offset would not match by chance.
            photo.bytes()[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
            memo[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
        }
        // UPDATE OR INSERT with MATCHING lets every size rewrite row 1.
        first->query.setSql({"UPDATE OR INSERT INTO PACIENTES (PAC_COD__, PAC_FOT__, PAC_OBS__)",
                             "VALUES (1, :PAC_FOT__, :PAC_OBS__) MATCHING (PAC_COD__)"});
        first->query.paramByName("PAC_FOT__").loadFromStream(photo);
        first->query.paramByName("PAC_OBS__").setAsString(memo);
        first->query.execSql();
        first->transaction.commit();

        second->query.setSql({"SELECT PAC_FOT__, PAC_OBS__ FROM PACIENTES WHERE PAC_COD__ = 1"});
        second->query.open();
        MemoryStream read;
        second->query.fieldByName("PAC_FOT__").saveToStream(read);
        // Compared with EXPECT_TRUE so that a failure reports only the size read, not the whole
        // contents.
        EXPECT_TRUE(read.bytes() == photo.bytes()) << read.bytes().size() << " bytes read";
        const std::string memoRead = second->query.fieldByName("PAC_OBS__").asString();
        EXPECT_TRUE(memoRead == memo) << memoRead.size() << " characters read";
    }
}

TEST_F(TwoWorkstations, AOneRowStatementTellsNoRowFromARowOfNull)
{
    struct Case {
        const char* sql;
        bool empty;
    };
    // MAX over the empty table gives one row holding NULL, while the plain select gives no row;
    // CODIGO is null in both, so only isEmpty tells them apart.
    for (const Case& c : {Case{"SELECT MAX(PAC_COD__) AS CODIGO FROM PACIENTES", false},
                          Case{"SELECT PAC_COD__ AS CODIGO FROM PACIENTES", true}}) {
        SCOPED_TRACE(c.sql);
        first->query.setSql({c.sql});
        // The declared field list lets CODIGO be read even when no row came back.
        first->query.openOneRow({{"CODIGO", FieldType::Integer}});
        EXPECT_EQ(first->query.isEmpty(), c.empty);
        EXPECT_TRUE(first->query.fieldByName("CODIGO").isNull());
    }
}

TEST(VanishingServer, AFailedCommitLeavesTheTransactionActiveAndTheCommittedDataIntact)
{
    VORLU_REQUIRE_TEST_SERVER();
    // The server belongs to this test alone, so killing it touches nothing else.
    vorlu::testing::PrivateServer server;
    const std::string location = server.createDatabase();
    {
        Workstation workstation(location);
        // Row 1 is committed, and row 2 is still pending when the server dies.
        workstation.exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, 'SALVO')");
        workstation.transaction.commit();
        workstation.exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (2, 'PENDENTE')");

        server.kill();
        try {
            workstation.transaction.commit();
            FAIL() << "the commit reached a dead server";
        } catch (const DatabaseError& error) {
            EXPECT_NE(error.gdsCode(), 0) << error.what();
        }
        EXPECT_TRUE(workstation.transaction.active()) << "a failing commit leaves the transaction active";
        // With the server gone, any further statement fails.
        EXPECT_THROW(workstation.nameOf(1), DatabaseError);
        EXPECT_NO_THROW(workstation.connection.close()) << "a dropped connection is forgotten";
        EXPECT_FALSE(workstation.connection.connected());
    }
    server.restart();
    Workstation after(location);
    EXPECT_EQ(after.nameOf(1), "SALVO");
    EXPECT_EQ(after.nameOf(2), "<none>") << "the pending row died with the connection";
}

namespace {

using namespace std::chrono_literals;

// A private server reached through a relay that holds each turn of the client back, so that the
// server can be killed while an operation is under way.
class KilledMidway : public ::testing::Test {
protected:
    void SetUp() override
    {
        VORLU_REQUIRE_TEST_SERVER();
        server = std::make_unique<vorlu::testing::PrivateServer>();
        const std::string direct = server->createDatabase();
        const auto slash = direct.find('/');
        const auto colon = direct.find(':', slash);
        proxy = std::make_unique<vorlu::testing::CountingProxy>("127.0.0.1",
                                                                std::stoi(direct.substr(slash + 1, colon - slash - 1)));
        relayed = "127.0.0.1/" + std::to_string(proxy->port()) + direct.substr(colon);
    }
    void TearDown() override
    {
        if (killer.joinable())
            killer.join();
        proxy.reset();
        server.reset();
    }

    using Reached = std::function<bool(const vorlu::testing::CountingProxy::Counts&)>;
    // From a thread of its own: once the relay's counts reach `hold`, no later turn of the client
    // reaches the server, however long the kill takes; once they reach `kill`, kills the server.
    // Each wait ends after half a minute, so that a test that never gets there cannot hang.
    void killWhen(Reached hold, Reached kill = [](const auto&) { return true; })
    {
        // The thread captures this, so it must be joined before the fixture's members go; TearDown
        // joins it if restartServer has not.
        killer = std::thread([this, hold, kill] {
            const auto until = std::chrono::steady_clock::now() + 30s;
            // Polls the counts every millisecond until the predicate holds or the deadline passes;
            // the thread goes on in either case.
            const auto waitFor = [&](const Reached& reached) {
                while (!reached(proxy->counts()) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(1ms);
            };
            waitFor(hold);
            // From here every later client turn is held for an hour, so nothing more reaches the
            // server before the kill.
            proxy->setDelay(1h);
            waitFor(kill);
            server->kill();
        });
    }
    void restartServer()
    {
        // Joining first makes sure the kill has happened before the restart; lifting the delay
        // afterwards lets the next connection through at once.
        killer.join();
        server->restart();
        proxy->setDelay(0ms);
    }
    template <typename Operation>
    void expectConnectionLoss(Operation operation)
    {
        try {
            operation();
            ADD_FAILURE() << "the operation outlived the server";
        } catch (const DatabaseError& error) {
            // Any other DatabaseError, or no error at all, fails the test.
            EXPECT_TRUE(isConnectionLoss(error)) << error.what();
        }
    }

    std::unique_ptr<vorlu::testing::PrivateServer> server;
    std::unique_ptr<vorlu::testing::CountingProxy> proxy;
    std::string relayed;
    std::thread killer;
};

std::vector<std::uint8_t> photoBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    // The i / 977 term keeps the pattern from repeating every 256 bytes.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + i / 977);
    return bytes;
}

} // namespace

TEST_F(KilledMidway, AnOpenWhoseDialectReadFailsReportsThatFailureAndCanBeRetried)
{
    // A probe open through the relay counts how many client turns a whole open takes.
    std::uint64_t turnsToOpen = 0;
    {
        Connection probe;
        probe.setDatabaseName(relayed);
        probe.open();
        turnsToOpen = proxy->counts().turns; // the dialect read is the last of them
    }
    // Waits for the probe's connection to end, so its traffic does not leak into the fresh counts.
    ASSERT_TRUE(proxy->waitUntilClosed(5s));
    proxy->reset();
    proxy->setDelay(200ms); // time enough to hold back the dialect read once attached

    Connection connection;
    connection.setDatabaseName(relayed);
    // Holds just before the last turn and kills when it comes, e.g. with 6 turns the hold starts
    // at 5 and the kill at 6, so the dialect read meets a dead server.
    killWhen([&](const auto& counts) { return counts.turns >= turnsToOpen - 1; },
             [&](const auto& counts) { return counts.turns >= turnsToOpen; });
    expectConnectionLoss([&] { connection.open(); });
    // A failed open leaves the connection closed.
    EXPECT_FALSE(connection.connected());

    restartServer();
    // The same Connection object can open again once the server is back.
    ASSERT_NO_THROW(connection.open());
    Transaction transaction(connection);
    Query query(connection, transaction);
    query.setSql({"SELECT COUNT(*) AS N FROM PACIENTES"});
    query.open();
    EXPECT_EQ(query.fieldByName("N").asInteger(), 0);
}

TEST_F(KilledMidway, APhotoWriteCutOffStoresNothingAndLeavesTheConnectionClosable)
{
    // 2 << 20 is 2 MiB, far more than the 256 KiB at which the server is killed.
    const std::vector<std::uint8_t> photo = photoBytes(2 << 20);
    {
        Workstation workstation(relayed);
        workstation.exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, 'SEM FOTO')");
        workstation.transaction.commit();
        // The counts restart here, so the threshold measures only the photo upload; the 20 ms
        // delay slows the transfer enough for the kill to land partway through it.
        proxy->reset();
        proxy->setDelay(20ms);
        killWhen([](const auto& counts) { return counts.bytesToServer > (256u << 10); });
        workstation.query.setSql({"UPDATE PACIENTES SET PAC_FOT__ = :F WHERE PAC_COD__ = 1"});
        MemoryStream stream;
        stream.bytes() = photo;
        workstation.query.paramByName("F").loadFromStream(stream);
        expectConnectionLoss([&] { workstation.query.execSql(); });
        EXPECT_NO_THROW(workstation.connection.close());
    }
    restartServer();
    Workstation after(relayed);
    after.query.setSql({"SELECT PAC_NOM__, PAC_FOT__ FROM PACIENTES WHERE PAC_COD__ = 1"});
    after.query.open();
    // The name committed earlier survives and the photo is null, so no part of the cut-off upload
    // was stored.
    EXPECT_EQ(after.query.fieldByName("PAC_NOM__").asString(), "SEM FOTO");
    EXPECT_TRUE(after.query.fieldByName("PAC_FOT__").isNull());
}

TEST_F(KilledMidway, APhotoReadCutOffFailsAndLeavesTheConnectionClosable)
{
    const std::vector<std::uint8_t> photo = photoBytes(2 << 20);
    Workstation workstation(relayed);
    workstation.query.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_FOT__) VALUES (1, :F)"});
    MemoryStream stream;
    stream.bytes() = photo;
    workstation.query.paramByName("F").loadFromStream(stream);
    workstation.query.execSql();
    // The whole photo is committed before the read is cut off.
    workstation.transaction.commit();

    workstation.query.setSql({"SELECT PAC_FOT__ FROM PACIENTES WHERE PAC_COD__ = 1"});
    workstation.query.open();
    proxy->reset();
    proxy->setDelay(20ms);
    // Here the threshold counts the bytes flowing back to the client while the blob is read.
    killWhen([](const auto& counts) { return counts.bytesToClient > (256u << 10); });
    MemoryStream read;
    expectConnectionLoss([&] { workstation.query.fieldByName("PAC_FOT__").saveToStream(read); });
    EXPECT_NO_THROW(workstation.connection.close());

    restartServer();
    Workstation after(relayed);
    after.query.setSql({"SELECT PAC_FOT__ FROM PACIENTES WHERE PAC_COD__ = 1"});
    after.query.open();
    MemoryStream whole;
    after.query.fieldByName("PAC_FOT__").saveToStream(whole);
    // The interrupted read left the stored blob whole.
    EXPECT_EQ(whole.bytes(), photo);
}
