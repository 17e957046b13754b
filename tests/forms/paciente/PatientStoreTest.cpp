// The record screen's statements on a real database, without a window.
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "forms/paciente/store/PatientStore.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vorlu;
using forms::paciente::Bytes;
using forms::paciente::PatientRecord;
using forms::paciente::PatientStore;

namespace {

// One workstation: a connection, its transaction and the store; and a second connection that
// reads what has been committed.
class PatientStoreTest : public ::testing::Test {
protected:
    // Both connections open the same temporary database. The store works through `connection_` and
    // `transaction_`. `other_` gets a fresh transaction per helper call and commits it, so it only
    // sees what the store has committed.
    PatientStoreTest()
    {
        connection_.setDatabaseName(database_.location());
        connection_.setDefaultTransaction(&transaction_);
        other_.setDatabaseName(database_.location());
    }

    // Runs a statement on the second connection and commits it.
    void exec(const std::string& statement)
    {
        data::Transaction transaction(other_);
        data::Query query(other_, transaction);
        query.setSql({statement});
        query.execSql();
        transaction.commit();
    }

    // A committed column as the second connection reads it; "<none>" when no row has the code.
    std::string committed(std::int32_t code, const std::string& column)
    {
        data::Transaction transaction(other_);
        data::Query query(other_, transaction);
        // The code is written into the SQL as a number. The column name is pasted in as given.
        query.setSql({"SELECT " + column + " FROM PACIENTES WHERE PAC_COD__ = " + std::to_string(code)});
        query.open();
        std::string value = query.isEmpty() ? "<none>" : query.fieldByName(column).asString();
        transaction.commit();
        return value;
    }

    // Members are built in declaration order. The database comes first so its location exists, and
    // `transaction_` needs `connection_` before it. `store_` comes last and takes both.
    vorlu::testing::TempDatabase database_;
    data::Connection connection_;
    data::Transaction transaction_{connection_};
    data::Connection other_;
    PatientStore store_{connection_, transaction_};
};

// A record with a value for every column the update writes. Dates are day counts, one phone is
// empty, and the remarks hold a CR LF line break.
PatientRecord fullRecord(const std::string& code)
{
    PatientRecord record;
    record.setText("PAC_COD__", code);
    record.setDate("PAC_INC__", 45000);
    record.setText("PAC_NOM__", "JOÃO D'ÁVILA");
    record.setText("PAC_SEX__", "MASCULINO");
    record.setDate("PAC_NAS__", 30000);
    record.setNumber("PAC_PES__", 72.5);
    record.setText("PAC_END__", "RUA DAS FLORES, 12");
    record.setText("PAC_CID__", "SAO PAULO");
    record.setText("PAC_UF__", "SP");
    record.setText("PAC_BAI__", "CENTRO");
    record.setText("PAC_CEP__", "01001000");
    record.setText("PAC_FON_1", "1133334444");
    record.setText("PAC_FON_2", "");
    record.setText("PAC_FON_3", "1155556666");
    record.setText("PAC_CEL__", "11999998888");
    record.setText("PAC_EMA__", "joao@exemplo.com.br");
    record.setText("PAC_CON__", "UNIMED");
    record.setText("PAC_OBS_C", "ALERGIA A\r\nCAMARÃO");
    record.setText("PAC_ETN__", "BRANCA");
    record.setBytes("PAC_FOT__", Bytes{0xFF, 0xD8, 0x00, 0x01, 0xFF, 0xD9});
    return record;
}

TEST_F(PatientStoreTest, LoadOfNoRowGivesTheEmptyRecord)
{
    // Loading a code with no row gives the default-constructed record and `loaded()` false.
    // `datRegistros` is still left active.
    EXPECT_EQ(store_.load(7), PatientRecord());
    EXPECT_FALSE(store_.loaded());
    EXPECT_TRUE(store_.datRegistros.active());
}

TEST_F(PatientStoreTest, NovoThenUpdateWritesEveryColumnAndLoadsItBack)
{
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (41, 'OUTRO')");
    const std::int32_t code = store_.insertStub();
    // The stub takes the next code after the highest one present, so 41 gives 42.
    EXPECT_EQ(code, 42);
    // The stub row is not committed: another workstation does not see it yet.
    EXPECT_EQ(committed(42, "PAC_COD__"), "<none>");

    const PatientRecord written = fullRecord("42");
    // The update commits, so the second connection now sees the name.
    store_.update(code, written);
    EXPECT_EQ(committed(42, "PAC_NOM__"), "JOÃO D'ÁVILA");

    PatientRecord loaded = store_.load(42);
    EXPECT_TRUE(store_.loaded());
    // The clinical record is never written by the update; everything else comes back as saved.
    PatientRecord expected = written;
    // `load` returns PAC_OBS__, which the update never wrote, so the expected record carries it
    // empty.
    expected.setText("PAC_OBS__", "");
    EXPECT_EQ(loaded, expected);
}

TEST_F(PatientStoreTest, UpdateCanGiveTheRowANewCode)
{
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (5, 'CINCO')");
    // The old code selects the row and the record's code "500" is written, so the row moves from 5
    // to 500.
    store_.update(5, fullRecord("500"));
    EXPECT_EQ(committed(5, "PAC_COD__"), "<none>");
    EXPECT_EQ(committed(500, "PAC_NOM__"), "JOÃO D'ÁVILA");
}

TEST_F(PatientStoreTest, EmptyWeightIsStoredAsNull)
{
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_PES__) VALUES (3, 80)");
    PatientRecord record = fullRecord("3");
    // An absent weight is written as NULL and loads back as `std::nullopt`.
    record.setNumber("PAC_PES__", std::nullopt);
    store_.update(3, record);
    EXPECT_EQ(committed(3, "PAC_PES__"), "");
    EXPECT_EQ(store_.load(3).number("PAC_PES__"), std::nullopt);
}

TEST_F(PatientStoreTest, UpdateOfARowDeletedElsewhereCommitsNothingAndSaysSo)
{
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (8, 'OITO')");
    store_.load(8);
    exec("DELETE FROM PACIENTES WHERE PAC_COD__ = 8");
    try {
        // The row vanished between load and update, so the update touches no row and throws with
        // this message instead of reporting success.
        store_.update(8, fullRecord("8"));
        FAIL() << "the update of no row reported success";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Nada foi gravado: o paciente não existe mais no Banco de Dados; ele pode ter "
                                   "sido excluído em outra estação");
    }
    EXPECT_TRUE(transaction_.active()) << "nothing was committed";
}

TEST_F(PatientStoreTest, ConsultationGuardAndDelete)
{
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (10, 'DEZ')");
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (11, 'ONZE')");
    exec("INSERT INTO CONSULTAS (CON_COD__, CON_PAC__) VALUES (1, 10)");
    // The patient code is passed as text. Only patient 10 has a consultation row.
    EXPECT_TRUE(store_.hasConsultations("10"));
    EXPECT_FALSE(store_.hasConsultations("11"));
    // `remove` deletes and commits patient 11 only; patient 10 is untouched.
    store_.remove("11");
    EXPECT_EQ(committed(11, "PAC_COD__"), "<none>");
    EXPECT_EQ(committed(10, "PAC_NOM__"), "DEZ");
}

TEST_F(PatientStoreTest, CodeOwnerNamesAnotherPatientOnly)
{
    // The doubled apostrophe in the SQL literal stores "ANA D'ÁVILA".
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (20, 'ANA D''ÁVILA')");
    // A name comes back only when the code belongs to a row whose name differs from the one given.
    // The same name, or no row with the code, gives `std::nullopt`.
    EXPECT_EQ(store_.codeOwner("20", "BRUNO"), std::optional<std::string>("ANA D'ÁVILA"));
    EXPECT_EQ(store_.codeOwner("20", "ANA D'ÁVILA"), std::nullopt);
    EXPECT_EQ(store_.codeOwner("21", "BRUNO"), std::nullopt);
}

TEST(PatientStore, FailedLoadLeavesNoPatientLoaded)
{
    // Another module's table without a column the screen needs: the load fails at its field check.
    vorlu::testing::TempDatabase database;
    // Uses its own database instead of the fixture, so the schema can be changed before any store
    // exists.
    data::Connection connection;
    data::Transaction transaction(connection);
    connection.setDatabaseName(database.location());
    connection.setDefaultTransaction(&transaction);
    {
        data::Query create(connection, transaction);
        // The dropped column is committed first. The same transaction is then reused for the
        // insert.
        create.setSql({"ALTER TABLE PACIENTES DROP PAC_ETN__"});
        create.execSql();
        transaction.commit();
        create.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (1, 'UM')"});
        create.execSql();
        transaction.commit();
    }
    PatientStore store(connection, transaction);
    // `load` must throw, and after the failure neither the dataset is active nor a patient counted
    // as loaded.
    EXPECT_ANY_THROW(store.load(1));
    EXPECT_FALSE(store.datRegistros.active());
    EXPECT_FALSE(store.loaded());
}

} // namespace
