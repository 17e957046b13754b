/*
 * Moves patient records between the screen and PACIENTES through two queries sharing one
 * transaction. datRegistros is reopened with a code parameter to load a row, and qryAuxiliar is
 * given new SQL for every other statement. Loading copies each column into a PatientRecord by the
 * kind its field type maps to, and updating binds each parameter from the record the same way.
 * update and remove commit the shared transaction, which also commits a stub row that insertStub
 * left pending.
 */
#include "forms/paciente/store/PatientStore.h"

#include "data/MemoryStream.h"
#include "data/Schema.h"
#include "data/Transaction.h"
#include "forms/paciente/store/PatientStatements.h"
#include "forms/paciente/store/RecordRules.h"

#include <limits>
#include <stdexcept>

namespace vorlu::forms::paciente {

namespace {

// Looks up the schema type for an update parameter's name; an unknown name is a program fault, as
// in PatientRecord.
data::FieldType columnType(std::string_view column)
{
    for (const data::PatientColumn& candidate : data::patientColumns()) {
        if (candidate.name == column)
            return candidate.type;
    }
    throw std::logic_error("no column " + std::string(column) + " in PACIENTES");
}

} // namespace

PatientStore::PatientStore(data::Connection& database, data::Transaction& transaction)
    : datRegistros(database, transaction)
    , qryAuxiliar(database, transaction)
    , transaction_(transaction)
{
    datRegistros.setSql({kLoadByCode});
    datRegistros.setFieldDefs(data::patientFieldDefs());
}

PatientRecord PatientStore::load(std::int32_t code)
{
    try {
        // Closing first lets the parameter change and the query run again for the new code.
        datRegistros.close();
        datRegistros.paramByName("PAC_COD__").setAsInteger(code);
        datRegistros.open();

        PatientRecord record;
        // The record's own column list drives the copy, in schema order, and each name is looked
        // up in the result row.
        for (const auto& [column, value] : record.values()) {
            const data::Field& field = datRegistros.fieldByName(column);
            switch (valueKind(field.type())) {
            case ValueKind::Text: record.setText(column, field.asString()); break;
            case ValueKind::Date: record.setDate(column, field.asDateTime()); break;
            case ValueKind::Number:
                // A NULL number stays empty instead of reading as 0.
                record.setNumber(column, field.isNull() ? std::nullopt : std::optional<double>(field.asFloat()));
                break;
            case ValueKind::Bytes: {
                data::MemoryStream bytes;
                field.saveToStream(bytes);
                record.setBytes(column, std::move(bytes.bytes()));
                break;
            }
            }
        }
        return record;
    } catch (...) {
        // Nothing half-read may pass for the loaded patient.
        datRegistros.close();
        throw;
    }
}

bool PatientStore::loaded() const
{
    return datRegistros.active() && !datRegistros.isEmpty();
}

void PatientStore::runAuxiliary(const std::string& statement)
{
    // Only prepares the statement; each caller then chooses open, openOneRow or execImmediate.
    qryAuxiliar.close();
    qryAuxiliar.clearSql();
    qryAuxiliar.addSql(statement);
}

std::int32_t PatientStore::insertStub()
{
    runAuxiliary(kNextCode);
    qryAuxiliar.openOneRow({{"CODIGO", data::FieldType::Integer}});
    // Widened to 64 bits before adding 1, so a maximum of 2147483647 gives 2147483648 and is
    // refused below instead of wrapping.
    const std::int64_t next = std::int64_t(qryAuxiliar.fieldByName("CODIGO").asInteger()) + 1;
    if (next > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("Não há código livre para um novo paciente depois de " + std::to_string(next - 1));
    const auto code = static_cast<std::int32_t>(next);

    // The stub row carries only its code; the later update targets this code to fill the rest.
    runAuxiliary(stubInsertStatement(code));
    qryAuxiliar.execImmediate();
    return code;
}

void PatientStore::update(std::int32_t target, const PatientRecord& record)
{
    qryAuxiliar.close();
    qryAuxiliar.setSql(updateStatement(target));
    // Each parameter's name is a column name, so that column's schema type picks which record
    // value is bound.
    for (const auto& param : qryAuxiliar.params()) {
        const std::string& column = param->name();
        switch (valueKind(columnType(column))) {
        case ValueKind::Text: param->setAsString(record.text(column)); break;
        case ValueKind::Date: param->setAsDate(record.date(column)); break;
        case ValueKind::Number: {
            // The shortest digits that read back as the same number: an untouched weight
            // another module stored with decimals goes back unchanged. Empty text is NULL.
            const std::optional<double> number = record.number(column);
            // Example: 72.5 goes as "72.5" and 70 as "70".
            param->setAsString(number ? numberParameterText(*number) : std::string());
            break;
        }
        case ValueKind::Bytes: {
            data::MemoryStream bytes;
            bytes.bytes() = record.bytes(column);
            param->loadFromStream(bytes);
            break;
        }
        }
    }
    qryAuxiliar.execSql();
    // Another workstation may have deleted the patient meanwhile: committing an update of no
    // row would report a save that did not happen.
    if (qryAuxiliar.rowsAffected() == 0)
        throw std::runtime_error("Nada foi gravado: o paciente não existe mais no Banco de Dados; ele pode ter "
                                 "sido excluído em outra estação");
    transaction_.commit();
}

bool PatientStore::hasConsultations(std::string_view codeText)
{
    runAuxiliary(consultationGuardStatement(codeText));
    qryAuxiliar.open();
    // Any row at all means consultations exist; their codes are not read.
    return !qryAuxiliar.isEmpty();
}

void PatientStore::remove(std::string_view codeText)
{
    runAuxiliary(deleteStatement(codeText));
    qryAuxiliar.execImmediate();
    // Committed at once, together with anything else pending in the shared transaction.
    transaction_.commit();
}

std::optional<std::string> PatientStore::codeOwner(std::string_view codeText, std::string_view name)
{
    runAuxiliary(duplicateCodeStatement(codeText, name));
    qryAuxiliar.open();
    // No row means the code is free, or is held only by a patient with this same name.
    if (qryAuxiliar.isEmpty())
        return std::nullopt;
    return qryAuxiliar.fieldByName("PAC_NOM__").asString();
}

} // namespace vorlu::forms::paciente
