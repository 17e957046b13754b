#pragma once

#include "data/DateTime.h"
#include "data/Query.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorlu::forms::paciente {

using Bytes = std::vector<std::uint8_t>;

// The kind of value a column of PACIENTES takes in a patient record: text (the code and every
// text column, UTF-8), a date (0: none), a number (none: NULL) or bytes (the photo).
enum class ValueKind { Text, Date, Number, Bytes };
ValueKind valueKind(data::FieldType type);

// A patient row as the database holds it: every column of PACIENTES, each as its kind. A new
// record holds the values of an empty row: "", 0, no number, no bytes.
class PatientRecord {
public:
    using Value = std::variant<std::string, data::DateTime, std::optional<double>, Bytes>;

    PatientRecord();

    // A column the table does not have, or read as another kind, is a fault of the program and
    // throws std::logic_error.
    const std::string& text(std::string_view column) const;
    data::DateTime date(std::string_view column) const;
    std::optional<double> number(std::string_view column) const;
    const Bytes& bytes(std::string_view column) const;

    void setText(std::string_view column, std::string value);
    void setDate(std::string_view column, data::DateTime value);
    void setNumber(std::string_view column, std::optional<double> value);
    void setBytes(std::string_view column, Bytes value);

    // Every column with its value, in the table's column order.
    const std::vector<std::pair<std::string, Value>>& values() const { return values_; }

    bool operator==(const PatientRecord&) const = default;

private:
    template <class T>
    const T& get(std::string_view column) const;
    template <class T>
    void set(std::string_view column, T value);

    std::vector<std::pair<std::string, Value>> values_;
};

} // namespace vorlu::forms::paciente
