#pragma once

#include "forms/controls/CharCase.h"
#include "forms/paciente/store/PatientRecord.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace vorlu::forms::paciente {

// What kind of control shows a field.
enum class FieldKind { Integer, Text, PickList, Date, Mask, Memo, Photo };

// One field of the record screen. Building, laying out, tab order, mode switching, loading,
// clearing, saving and the check that a text fits its column are all read from this table.
struct FieldSpec {
    const char* name;        // the control's name
    FieldKind kind;
    const char* column;      // its column of PACIENTES; nullptr for the age, which is computed
    const char* label;       // the caption beside it; nullptr where there is none of its own
    QPoint labelAt;
    QRect geometry;          // a pick list's height 0: its natural height for the font
    int tabOrder;            // its place among all the screen's controls
    bool modeSwitched;       // editable in edit mode only (the code field: in browse mode only)
    const char* messageName; // how messages name it where its label does not (the three phones)
    controls::CharCase charCase;
    const QString* mask;     // a masked field's edit mask
    QStringList (*items)();  // a pick list's items
    bool centred;
    int fontPixels;
    bool alwaysReadOnly;     // the age and the record view
    bool keepsEnter;         // Enter does not move on from it
    bool tabStop;
};

// The 21 fields: every column of PACIENTES but one shown once, the age, and the photo.
const std::vector<FieldSpec>& recordFields();

// The field with the control's name; throws std::logic_error for an unknown name.
const FieldSpec& recordField(const char* name);

// The column's width in characters for a text column, 0 for any other or no limit.
int columnWidth(const FieldSpec& field);

// The kind of value the field's column takes in a patient record.
ValueKind fieldValueKind(const FieldSpec& field);

// Whether the field is a text the user edits and the save writes into a text column.
bool isEditableText(const FieldSpec& field);

// The field's name in messages: its own message name, else its label without the colon.
QString messageName(const FieldSpec& field);

} // namespace vorlu::forms::paciente
