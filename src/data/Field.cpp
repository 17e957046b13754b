/*
 * Reads one column of the owning query's current row. The constructor copies the column's name,
 * SQL type, scale, length and byte offsets from the statement metadata. Every read goes through
 * data(), which finds the value in whatever row the query holds now. Each as... method then
 * converts by the stored SQL type, and expect compares type families rather than exact kinds.
 */
#include "Field.h"

#include "Blob.h"
#include "FirebirdApi.h"
#include "MessageBytes.h"
#include "Query.h"
#include "ValueText.h"
#include "Win1252.h"

#include <cmath>
#include <limits>

namespace vorlu::data {
namespace {

// Integer types with a negative scale are decimals (BCD), text blobs are Memo, BOOLEAN reads as
// SmallInt, and any type not listed reads as String.
FieldType fieldTypeOf(unsigned sqlType, unsigned subType, int scale)
{
    switch (sqlType) {
    case SQL_TEXT:
    case SQL_VARYING:
        return FieldType::String;
    case SQL_SHORT:
        return scale < 0 ? FieldType::BCD : FieldType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? FieldType::BCD : FieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? FieldType::BCD : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BLOB:
        return subType == isc_blob_text ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN:
        return FieldType::SmallInt;
    default:
        return FieldType::String;
    }
}

// Kinds that hold the same sort of value; a field of one accepts a column of another.
int fieldFamily(FieldType type)
{
    switch (type) {
    case FieldType::String:
        return 0;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return 1;
    case FieldType::Float:
    case FieldType::BCD:
        return 2;
    case FieldType::Date:
    case FieldType::DateTime: // a dialect 1 DATE is a timestamp
        return 3;
    case FieldType::Time:
        return 4;
    case FieldType::Blob:
    case FieldType::Memo:
        return 5;
    }
    return -1;
}

} // namespace

const char* fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return "String";
    case FieldType::SmallInt: return "SmallInt";
    case FieldType::Integer: return "Integer";
    case FieldType::LargeInt: return "LargeInt";
    case FieldType::Float: return "Float";
    case FieldType::BCD: return "BCD";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "Time";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Blob: return "Blob";
    case FieldType::Memo: return "Memo";
    }
    return "Unknown";
}

Field::Field(Query& owner, Firebird::IMessageMetadata* meta, unsigned index) : owner_(owner)
{
    fb::Status status;
    // A non-empty alias names the field; a missing or empty one falls back to the column's own
    // name.
    const char* alias = meta->getAlias(&status, index);
    name_ = alias && *alias ? alias : meta->getField(&status, index);
    // The low bit of a Firebird SQL type only marks the column as nullable. Clearing it leaves the
    // plain type that the switches below compare against.
    sqlType_ = meta->getType(&status, index) & ~1u;
    subType_ = static_cast<unsigned>(meta->getSubType(&status, index));
    scale_ = meta->getScale(&status, index);
    length_ = meta->getLength(&status, index);
    offset_ = meta->getOffset(&status, index);
    nullOffset_ = meta->getNullOffset(&status, index);
    status.check();
    type_ = fieldTypeOf(sqlType_, subType_, scale_);
}

void Field::expect(const FieldDef& def) const
{
    // Only families are compared: a BIGINT column passes an Integer definition and a timestamp
    // passes a Date one, but a number never passes a String one.
    if (fieldFamily(type_) != fieldFamily(def.type))
        throw DataError("Campo '" + def.name + "' não é do tipo esperado, esperando: " + fieldTypeName(def.type) +
                        " atual: " + fieldTypeName(type_));
}

const std::uint8_t* Field::data() const
{
    // The row is asked of the query on every read, so one Field follows the cursor from row to
    // row. No current row, or a non-zero null indicator, both read as NULL.
    const std::uint8_t* row = owner_.currentRow();
    if (!row || readAt<ISC_SHORT>(row + nullOffset_) != 0)
        return nullptr;
    return row + offset_;
}

bool Field::isNull() const { return data() == nullptr; }

std::string Field::blobBytes() const
{
    const std::uint8_t* value = data();
    if (!value)
        return {};
    // The column holds only the blob's id; its bytes are read through the owning query's database
    // and transaction.
    return readBlob(owner_.database(), owner_.transaction(), readAt<ISC_QUAD>(value));
}

std::string Field::numberText() const
{
    const std::uint8_t* value = data();
    switch (sqlType_) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return formatScaled(wholeAt(value), scale_);
    case SQL_BOOLEAN:
        return readAt<FB_BOOLEAN>(value) ? "True" : "False";
    default:
        return {};
    }
}

std::string Field::asString() const
{
    const std::uint8_t* value = data();
    if (!value)
        return {};
    switch (sqlType_) {
    case SQL_TEXT:
        // CHAR text spans the full declared length, trailing padding included, and is converted
        // from Windows-1252.
        return fromWin1252(std::string_view(reinterpret_cast<const char*>(value), length_));
    case SQL_VARYING: {
        // A VARCHAR starts with its byte count as an unsigned short; only that many bytes after it
        // are text.
        const auto length = readAt<ISC_USHORT>(value);
        return fromWin1252(std::string_view(reinterpret_cast<const char*>(value) + sizeof(ISC_USHORT), length));
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_BOOLEAN:
        return numberText();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return formatFloat(asFloat());
    case SQL_TYPE_DATE:
        return formatDate(readAt<ISC_DATE>(value));
    case SQL_TYPE_TIME:
        return formatTime(readAt<ISC_TIME>(value));
    case SQL_TIMESTAMP:
        // A TIMESTAMP holds an ISC_DATE followed by an ISC_TIME, so the time starts
        // sizeof(ISC_DATE) bytes in.
        return formatDate(readAt<ISC_DATE>(value)) + " " + formatTime(readAt<ISC_TIME>(value + sizeof(ISC_DATE)));
    case SQL_BLOB: {
        std::string bytes = blobBytes();
        // Only text blobs are converted; other blobs come back as their raw bytes.
        return subType_ == isc_blob_text ? fromWin1252(bytes) : bytes;
    }
    default:
        throw DataError("Campo '" + name_ + "' de tipo não suportado");
    }
}

// The stored integer of a SMALLINT, INTEGER or BIGINT column, before its scale.
std::int64_t Field::wholeAt(const std::uint8_t* value) const
{
    switch (sqlType_) {
    case SQL_SHORT:
        return readAt<ISC_SHORT>(value);
    case SQL_LONG:
        return readAt<ISC_LONG>(value);
    default:
        return readAt<ISC_INT64>(value);
    }
}

// The day number of a DATE, TIME or TIMESTAMP column.
DateTime Field::dateTimeAt(const std::uint8_t* value) const
{
    switch (sqlType_) {
    case SQL_TYPE_DATE:
        return dateTimeFromIsc(readAt<ISC_DATE>(value));
    case SQL_TYPE_TIME:
        // A TIME has no day part, only a fraction of one: 12:00, stored as 432000000 units, gives
        // 0.5.
        return readAt<ISC_TIME>(value) / kIscTimeUnitsPerDay;
    default:
        return dateTimeFromIsc(readAt<ISC_DATE>(value), readAt<ISC_TIME>(value + sizeof(ISC_DATE)));
    }
}

double Field::asFloat() const
{
    const std::uint8_t* value = data();
    if (!value)
        return 0;
    switch (sqlType_) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // The stored integer is multiplied by ten to the power of the scale: 12345 with scale -2
        // gives 123.45.
        return static_cast<double>(wholeAt(value)) * std::pow(10.0, scale_);
    case SQL_FLOAT:
        return floatDecimal(readAt<float>(value));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAt<double>(value);
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIMESTAMP:
        return dateTimeAt(value);
    default:
        return parseFloat(asString());
    }
}

DateTime Field::asDateTime() const
{
    const std::uint8_t* value = data();
    if (!value)
        return 0;
    // Dates convert directly and text is refused rather than parsed. Numbers count days, so a
    // NUMERIC 1.5 gives noon of 31 December 1899.
    if (sqlType_ == SQL_TYPE_DATE || sqlType_ == SQL_TYPE_TIME || sqlType_ == SQL_TIMESTAMP)
        return dateTimeAt(value);
    if (sqlType_ == SQL_TEXT || sqlType_ == SQL_VARYING || sqlType_ == SQL_BLOB)
        throw DataError("'" + asString() + "' não é uma data válida");
    return asFloat();
}

std::int32_t Field::asInteger() const
{
    const std::uint8_t* value = data();
    if (!value)
        return 0;
    switch (sqlType_) {
    case SQL_BOOLEAN:
        return readAt<FB_BOOLEAN>(value) ? 1 : 0;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // An unscaled integer is range-checked exactly: a BIGINT of 3000000000 is above the int32
        // maximum and is refused.
        if (scale_ == 0) {
            const std::int64_t whole = wholeAt(value);
            if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
                throw DataError("'" + asString() + "' não é um valor Inteiro válido");
            return static_cast<std::int32_t>(whole);
        }
        // A scaled value goes through asFloat and is rounded, with halves rounded away from zero:
        // a NUMERIC 2.5 gives 3.
        [[fallthrough]];
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double number = asFloat();
        // Written as a negated range so that NaN, which fails both comparisons, is refused as
        // well.
        if (!(number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max()))
            throw DataError("'" + asString() + "' não é um valor Inteiro válido");
        return static_cast<std::int32_t>(std::lround(number));
    }
    default:
        return parseInteger(asString());
    }
}

void Field::saveToStream(MemoryStream& stream) const
{
    if (isNull())
        return;
    // Blobs, text blobs included, are written as their raw bytes; every other column writes its
    // text.
    if (sqlType_ == SQL_BLOB) {
        const std::string bytes = blobBytes();
        stream.write(bytes.data(), bytes.size());
    } else {
        const std::string text = asString();
        stream.write(text.data(), text.size());
    }
}

} // namespace vorlu::data
