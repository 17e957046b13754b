#pragma once

#include "data/Query.h"
#include "forms/paciente/store/PatientRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlu::data {
class Connection;
class Transaction;
} // namespace vorlu::data

namespace vorlu::forms::paciente {

// The database side of the record screen's commands, over the screen's connection and its one
// transaction, on plain patient records. Its two statement components are the screen's:
// datRegistros holds the loaded patient, qryAuxiliar runs every other statement. Texts that
// splice a code take it as the user typed it, unquoted.
class PatientStore {
public:
    PatientStore(data::Connection& database, data::Transaction& transaction);

    data::Query datRegistros;
    data::Query qryAuxiliar;

    // `Selecionar`: opens datRegistros on the patient with the code and returns the row; every
    // value is empty when no patient has it. A failure leaves datRegistros closed.
    PatientRecord load(std::int32_t code);
    // Whether datRegistros is open on a patient.
    bool loaded() const;

    // "Novo": the next free code and a row holding only it, inserted and left uncommitted.
    std::int32_t insertStub();

    // `Atualizar`: writes every updated column of the record into the row that has the code
    // `target` (the record's own code may give the row a new one) and commits. Nothing is
    // committed when no row has that code any more (another workstation deleted it).
    void update(std::int32_t target, const PatientRecord& record);

    // "Excluir": whether consultations refer to the patient, then the delete, committed.
    bool hasConsultations(std::string_view codeText);
    void remove(std::string_view codeText);

    // The name of another patient (not named `name`) that already has the code, if any.
    std::optional<std::string> codeOwner(std::string_view codeText, std::string_view name);

private:
    void runAuxiliary(const std::string& statement);

    data::Transaction& transaction_;
};

} // namespace vorlu::forms::paciente
