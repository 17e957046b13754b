/*
 * Builds the record screen's SQL texts by concatenation. Codes from the program become decimal
 * digits, codes typed by the user are spliced as given, and only the name passes through
 * quotedString.
 */
#include "forms/paciente/store/PatientStatements.h"

namespace vorlu::forms::paciente {

std::string stubInsertStatement(std::int32_t code)
{
    return "INSERT INTO PACIENTES (PAC_COD__) VALUES (" + std::to_string(code) + ")";
}

std::vector<std::string> updateStatement(std::int32_t target)
{
    // Every column here is set from a parameter whose name equals the column's, which
    // PatientStore::update relies on to pick each value's kind; only the WHERE line splices a
    // value.
    return {
        "UPDATE PACIENTES SET PAC_COD__ = :PAC_COD__,",
        "PAC_INC__ = :PAC_INC__, PAC_NOM__ = :PAC_NOM__, PAC_SEX__ = :PAC_SEX__,",
        "PAC_NAS__ = :PAC_NAS__, PAC_PES__ = :PAC_PES__, PAC_END__ = :PAC_END__,",
        "PAC_CID__ = :PAC_CID__, PAC_UF__  = :PAC_UF__ , PAC_BAI__ = :PAC_BAI__,",
        "PAC_CEP__ = :PAC_CEP__, PAC_FON_1 = :PAC_FON_1, PAC_FON_2 = :PAC_FON_2,",
        "PAC_FON_3 = :PAC_FON_3, PAC_CEL__ = :PAC_CEL__, PAC_EMA__ = :PAC_EMA__,",
        "PAC_OBS_C = :PAC_OBS_C, PAC_FOT__ = :PAC_FOT__, PAC_CON__ = :PAC_CON__,",
        "PAC_ETN__ = :PAC_ETN__",
        "WHERE PAC_COD__ = " + std::to_string(target),
    };
}

std::string consultationGuardStatement(std::string_view codeText)
{
    return "SELECT CON_COD__ FROM CONSULTAS WHERE CON_PAC__ = " + std::string(codeText);
}

std::string deleteStatement(std::string_view codeText)
{
    return "DELETE FROM PACIENTES WHERE PAC_COD__ = " + std::string(codeText);
}

std::string duplicateCodeStatement(std::string_view codeText, std::string_view name)
{
    return "SELECT PAC_NOM__ FROM PACIENTES WHERE PAC_COD__ = " + std::string(codeText) + "AND PAC_NOM__ <> "
        + quotedString(name);
}

std::string quotedString(std::string_view text)
{
    // Example: O'Brien becomes 'O''Brien'.
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    quoted += '\'';
    return quoted;
}

} // namespace vorlu::forms::paciente
