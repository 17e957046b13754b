/*
 * Holds one patient row as an ordered list of column names with typed values, built from the
 * PACIENTES schema so that every column exists from construction. The typed getters and setters
 * find a column by linear search. They throw std::logic_error on an unknown name or a mismatched
 * kind, so callers can read or replace values but never add or retype a column.
 */
#include "forms/paciente/store/PatientRecord.h"

#include "data/Schema.h"

#include <stdexcept>

namespace vorlu::forms::paciente {

ValueKind valueKind(data::FieldType type)
{
    switch (type) {
    case data::FieldType::Date:
    case data::FieldType::DateTime: return ValueKind::Date;
    case data::FieldType::Float: return ValueKind::Number;
    case data::FieldType::Blob: return ValueKind::Bytes;
    // Every other field type, integers included, is carried as text.
    default: return ValueKind::Text;
    }
}

PatientRecord::PatientRecord()
{
    for (const data::PatientColumn& column : data::patientColumns()) {
        // Each column's variant kind is fixed here; set() later refuses a value of any other kind,
        // so this choice decides which accessor a column needs.
        Value empty;
        switch (valueKind(column.type)) {
        case ValueKind::Text: empty = std::string(); break;
        case ValueKind::Date: empty = data::DateTime(0); break;
        case ValueKind::Number: empty = std::optional<double>(); break;
        case ValueKind::Bytes: empty = Bytes(); break;
        }
        values_.emplace_back(column.name, std::move(empty));
    }
}

template <class T>
const T& PatientRecord::get(std::string_view column) const
{
    for (const auto& [name, value] : values_) {
        if (name != column)
            continue;
        // get_if returns null when the held alternative differs, for example when a date column is
        // read with text().
        if (const T* held = std::get_if<T>(&value))
            return *held;
        throw std::logic_error("column " + name + " read as another kind of value");
    }
    throw std::logic_error("no column " + std::string(column) + " in a patient record");
}

template <class T>
void PatientRecord::set(std::string_view column, T value)
{
    for (auto& [name, held] : values_) {
        if (name != column)
            continue;
        // Checking the held alternative before assigning keeps each column the kind the
        // constructor gave it.
        if (!std::holds_alternative<T>(held))
            throw std::logic_error("column " + name + " given another kind of value");
        held = std::move(value);
        return;
    }
    throw std::logic_error("no column " + std::string(column) + " in a patient record");
}

const std::string& PatientRecord::text(std::string_view column) const { return get<std::string>(column); }
data::DateTime PatientRecord::date(std::string_view column) const { return get<data::DateTime>(column); }
std::optional<double> PatientRecord::number(std::string_view column) const { return get<std::optional<double>>(column); }
const Bytes& PatientRecord::bytes(std::string_view column) const { return get<Bytes>(column); }

void PatientRecord::setText(std::string_view column, std::string value) { set(column, std::move(value)); }
void PatientRecord::setDate(std::string_view column, data::DateTime value) { set(column, value); }
void PatientRecord::setNumber(std::string_view column, std::optional<double> value) { set(column, value); }
void PatientRecord::setBytes(std::string_view column, Bytes value) { set(column, std::move(value)); }

} // namespace vorlu::forms::paciente
