#pragma once

#include "DateTime.h"
#include "MemoryStream.h"

#include <cstdint>
#include <string>

namespace Firebird {
class IMessageMetadata;
}

namespace vorlu::data {

class Query;

// The kind of a column as the program sees it, named as the program's messages name it.
enum class FieldType { String, SmallInt, Integer, LargeInt, Float, BCD, Date, Time, DateTime, Blob, Memo };

const char* fieldTypeName(FieldType type);

// A field the program expects a result to have, checked when the result opens.
struct FieldDef {
    std::string name;
    FieldType type;
};

// One column of the current row of an open result. Without a current row (no result, or a
// result without rows) every column reads as NULL.
class Field {
public:
    const std::string& name() const { return name_; }
    FieldType type() const { return type_; }
    bool isNull() const;

    // NULL reads as empty text, 0, or 0 (no date).
    std::string asString() const;
    DateTime asDateTime() const;
    std::int32_t asInteger() const;
    // A FLOAT column gives the decimal its value stands for (72.1 for a stored 72.1), which
    // narrows back to the same float; written back as text it is stored with the same bits.
    double asFloat() const;
    // Writes a blob's bytes at the stream's position; NULL or no row writes nothing.
    void saveToStream(MemoryStream& stream) const;

private:
    friend class Query;
    // The column `index` of the statement's output as `meta` describes it.
    Field(Query& owner, Firebird::IMessageMetadata* meta, unsigned index);
    // Fails unless the column holds the sort of value the definition expects.
    void expect(const FieldDef& def) const;
    const std::uint8_t* data() const;
    std::int64_t wholeAt(const std::uint8_t* value) const;
    DateTime dateTimeAt(const std::uint8_t* value) const;
    std::string blobBytes() const;
    std::string numberText() const;

    Query& owner_;
    std::string name_;
    FieldType type_ = FieldType::String;
    unsigned sqlType_ = 0;
    unsigned subType_ = 0;
    int scale_ = 0;
    unsigned length_ = 0;
    unsigned offset_ = 0;
    unsigned nullOffset_ = 0;
};

} // namespace vorlu::data
