/*
 * The record screen's table of fields, one FieldSpec per control, and the lookups on it.
 * recordField() finds a spec by control name. The column helpers match a spec's column name
 * against data::patientColumns() to get its width and value kind. Any lookup that finds nothing
 * throws std::logic_error.
 */
#include "forms/paciente/PacienteFields.h"

#include "data/Schema.h"
#include "forms/controls/MaskEdit.h"
#include "forms/controls/PickLists.h"

#include <cstring>
#include <stdexcept>

namespace vorlu::forms::paciente {

namespace {

using controls::CharCase;
using controls::MaskEdit;

// clang-format off
const std::vector<FieldSpec>& table()
{
    // The header comment names the FieldSpec members in order. The first tab column runs 0 to 19
    // down the rows, then 27 and 30. txtFone02, txtFone03 and txtFoto have a null label and an
    // empty label position. txtIdade has no column. Only txtCodigo, txtIdade, txtObs and txtFoto
    // have false in the mode column.
    static const std::vector<FieldSpec> fields = {
//   name             kind                column       label             label at    geometry                 tab  mode   message   case             mask                         items                      centred px  fixed  Enter  tab
    {"txtCodigo",     FieldKind::Integer, "PAC_COD__", "Código:",        {169, 62},  {228, 58, 67, 24},        0,  false, nullptr,  CharCase::Normal, nullptr,                     nullptr,                   true,   13, false, true,  true},
    {"txtNome",       FieldKind::Text,    "PAC_NOM__", "Nome:",          {297, 62},  {346, 58, 280, 24},       1,  true,  nullptr,  CharCase::Upper,  nullptr,                     nullptr,                   false,  13, false, false, true},
    {"txtSexo",       FieldKind::PickList,"PAC_SEX__", "Sexo:",          {629, 62},  {673, 58, 109, 0},        2,  true,  nullptr,  CharCase::Normal, nullptr,                     controls::sexItems,        true,   13, false, false, true},
    {"txtEtinia",     FieldKind::PickList,"PAC_ETN__", "Etnia:",         {183, 89},  {228, 85, 184, 0},        3,  true,  nullptr,  CharCase::Normal, nullptr,                     controls::ethnicityItems,  true,   13, false, false, true},
    {"txtNascimento", FieldKind::Date,    "PAC_NAS__", "Nasc.:",         {418, 89},  {466, 85, 102, 24},       4,  true,  nullptr,  CharCase::Normal, nullptr,                     nullptr,                   false,  13, false, false, true},
    {"txtIdade",      FieldKind::Integer, nullptr,     "Idade:",         {573, 89},  {620, 85, 38, 24},        5,  false, nullptr,  CharCase::Normal, nullptr,                     nullptr,                   true,   13, true,  false, false},
    {"txtPeso",       FieldKind::Integer, "PAC_PES__", "Peso Prog.:",    {661, 89},  {744, 85, 38, 24},        6,  true,  nullptr,  CharCase::Normal, nullptr,                     nullptr,                   true,   13, false, false, true},
    {"txtEndereco",   FieldKind::Text,    "PAC_END__", "End.:",          {188, 115}, {228, 111, 554, 24},      7,  true,  nullptr,  CharCase::Upper,  nullptr,                     nullptr,                   false,  13, false, false, true},
    {"txtCidade",     FieldKind::PickList,"PAC_CID__", "Cidade:",        {169, 141}, {228, 137, 469, 0},       8,  true,  nullptr,  CharCase::Normal, nullptr,                     controls::cityItems,       false,  13, false, false, true},
    {"txtUF",         FieldKind::PickList,"PAC_UF__",  "UF:",            {705, 141}, {734, 137, 48, 0},        9,  true,  nullptr,  CharCase::Normal, nullptr,                     controls::stateItems,      false,  13, false, false, true},
    {"txtBairro",     FieldKind::Text,    "PAC_BAI__", "Bairro:",        {177, 167}, {228, 163, 429, 24},     10,  true,  nullptr,  CharCase::Upper,  nullptr,                     nullptr,                   false,  13, false, false, true},
    {"txtCEP",        FieldKind::Mask,    "PAC_CEP__", "Cep:",           {663, 167}, {701, 163, 81, 24},      11,  true,  nullptr,  CharCase::Normal, &MaskEdit::kPostalCodeMask, nullptr,                   false,  13, false, false, true},
    {"txtFone01",     FieldKind::Mask,    "PAC_FON_1", "Fones:",         {176, 193}, {228, 189, 113, 24},     12,  true,  "Fone 1", CharCase::Normal, &MaskEdit::kPhoneMask,      nullptr,                   false,  13, false, false, true},
    {"txtFone02",     FieldKind::Mask,    "PAC_FON_2", nullptr,          {},         {355, 189, 113, 24},     13,  true,  "Fone 2", CharCase::Normal, &MaskEdit::kPhoneMask,      nullptr,                   false,  13, false, false, true},
    {"txtFone03",     FieldKind::Mask,    "PAC_FON_3", nullptr,          {},         {481, 189, 113, 24},     14,  true,  "Fone 3", CharCase::Normal, &MaskEdit::kPhoneMask,      nullptr,                   false,  13, false, false, true},
    {"txtCelular",    FieldKind::Mask,    "PAC_CEL__", "Celular:",       {605, 193}, {661, 189, 121, 24},     15,  true,  nullptr,  CharCase::Normal, &MaskEdit::kPhoneMask,      nullptr,                   false,  13, false, false, true},
    {"txtEmail",      FieldKind::Text,    "PAC_EMA__", "Email:",         {180, 219}, {228, 215, 240, 24},     16,  true,  nullptr,  CharCase::Lower,  nullptr,                     nullptr,                   false,  13, false, false, true},
    {"txtConvenio",   FieldKind::Text,    "PAC_CON__", "Convênio:",      {470, 219}, {542, 215, 240, 24},     17,  true,  nullptr,  CharCase::Upper,  nullptr,                     nullptr,                   false,  13, false, false, true},
    {"txtObsC",       FieldKind::Memo,    "PAC_OBS_C", "Obs. Cadastral:",{12, 250},  {121, 245, 661, 27},     18,  true,  nullptr,  CharCase::Upper,  nullptr,                     nullptr,                   false,  13, false, true,  true},
    {"txtObs",        FieldKind::Memo,    "PAC_OBS__", "Prontuário (O Campo abaixo é uma Visualização do Prontuário. Para editá-lo entre na função Consulta)",
                                                                         {11, 278},  {7, 301, 778, 174},      19,  false, nullptr,  CharCase::Upper,  nullptr,                     nullptr,                   false,  11, true,  true,  true},
    {"txtFoto",       FieldKind::Photo,   "PAC_FOT__", nullptr,          {},         {10, 14, 150, 198},      27,  false, nullptr,  CharCase::Normal, nullptr,                     nullptr,                   false,  13, false, false, false},
    {"txtInclusao",   FieldKind::Date,    "PAC_INC__", "Inclusão:",      {609, 17},  {677, 13, 104, 24},      30,  true,  nullptr,  CharCase::Normal, nullptr,                     nullptr,                   false,  13, false, false, false},
    };
    // A function-local static is initialised once, even if first calls overlap, and the same
    // vector serves every caller. References returned by recordField() therefore stay valid.
    return fields;
}
// clang-format on

} // namespace

const std::vector<FieldSpec>& recordFields()
{
    return table();
}

const FieldSpec& recordField(const char* name)
{
    // Linear search by exact, case-sensitive name over the 22 rows; the names in the table are all
    // distinct.
    for (const FieldSpec& field : table()) {
        if (std::strcmp(field.name, name) == 0)
            return field;
    }
    // An unknown name throws instead of giving a fallback: recordField("txtIdade") succeeds, but
    // recordField("txtidade") throws.
    throw std::logic_error(std::string("no field ") + name + " on the record screen");
}

namespace {

const data::PatientColumn& columnOf(const FieldSpec& field)
{
    // A null column, as on txtIdade, skips the search and throws just as an unknown column name
    // does.
    if (field.column) {
        for (const data::PatientColumn& column : data::patientColumns()) {
            if (std::strcmp(column.name, field.column) == 0)
                return column;
        }
    }
    throw std::logic_error(std::string("no column of PACIENTES for ") + field.name);
}

} // namespace

int columnWidth(const FieldSpec& field)
{
    // Gives 0 for a field without a column instead of the throw columnOf() would raise; a column
    // name missing from the schema still throws.
    return field.column ? columnOf(field).width : 0;
}

ValueKind fieldValueKind(const FieldSpec& field)
{
    // Unlike columnWidth(), this throws for txtIdade, which has no column.
    return valueKind(columnOf(field).type);
}

bool isEditableText(const FieldSpec& field)
{
    // Only the text-like kinds count, and among them only those whose mode column is true. txtNome
    // counts, but txtObs, a Memo with false, does not. Integer, Date and Photo fields never count.
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::PickList:
    case FieldKind::Mask:
    case FieldKind::Memo: return field.modeSwitched;
    default: return false;
    }
}

QString messageName(const FieldSpec& field)
{
    // A message name takes priority over the label: txtFone01 gives "Fone 1", not "Fones".
    if (field.messageName)
        return QString::fromUtf8(field.messageName);
    QString caption = QString::fromUtf8(field.label);
    // Otherwise the label loses one trailing colon, so "Cidade:" gives "Cidade"; txtObs's long
    // label ends without one and is kept whole.
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

} // namespace vorlu::forms::paciente
