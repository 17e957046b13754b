// The record screen's field table against the statements and the schema it stands for.
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Transaction.h"
#include "forms/paciente/PacienteFields.h"
#include "forms/paciente/store/PatientStatements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using namespace vorlu;
using forms::paciente::FieldSpec;
using forms::paciente::recordFields;

namespace {

// Finds the FieldSpec bound to a column and returns nullptr if none is. Fields without a column
// are skipped. If two fields claim the column, the test fails without stopping and the later field
// is returned.
const FieldSpec* fieldOfColumn(const std::string& column)
{
    const FieldSpec* found = nullptr;
    for (const FieldSpec& field : recordFields()) {
        if (field.column && column == field.column) {
            EXPECT_EQ(found, nullptr) << column << " stands in two fields";
            found = &field;
        }
    }
    return found;
}

// Every named parameter of the update statement must match a field's column, and that field must
// not be always read-only.
TEST(FieldTable, EveryUpdateParameterIsBoundFromAnEditableField)
{
    vorlu::testing::TempDatabase database;
    data::Connection connection;
    data::Transaction transaction(connection);
    connection.setDatabaseName(database.location());
    data::Query update(connection, transaction);
    // The SQL for code 1 is set on a Query over a temporary database, so the Query itself lists
    // the named parameters.
    update.setSql(forms::paciente::updateStatement(1));
    ASSERT_FALSE(update.params().empty());
    for (const auto& param : update.params()) {
        const FieldSpec* field = fieldOfColumn(param->name());
        ASSERT_NE(field, nullptr) << param->name() << " is bound from no field";
        EXPECT_FALSE(field->alwaysReadOnly) << param->name() << " is saved from a field the user cannot edit";
    }
}

// Every schema column must be shown by a field, and no two fields may share a tab place.
TEST(FieldTable, EveryColumnHasOneFieldAndTabPlacesAreDistinct)
{
    for (const data::PatientColumn& column : data::patientColumns())
        EXPECT_NE(fieldOfColumn(column.name), nullptr) << column.name << " is shown by no field";
    std::set<int> places;
    // `std::set::insert` reports `second` false when the tab place was already taken.
    for (const FieldSpec& field : recordFields())
        EXPECT_TRUE(places.insert(field.tabOrder).second) << field.name << " shares its tab place";
}

} // namespace
