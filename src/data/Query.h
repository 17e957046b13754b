#pragma once

#include "DateTime.h"
#include "Field.h"
#include "MemoryStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorlu::data {

class Connection;
class Transaction;
class Query;

// A named parameter of a statement. Unset parameters send NULL.
class Param {
public:
    const std::string& name() const { return name_; }

    // Text: into a text column as typed (empty text is an empty string, not NULL); into a blob
    // as its content; into any other column NULL when empty, otherwise converted by the server.
    void setAsString(std::string_view utf8);
    // Sends the calendar date of a date-time as a DATE.
    void setAsDate(DateTime date);
    void setAsInteger(std::int32_t value);
    // The whole stream, from its start, becomes a new blob; an empty stream an empty blob.
    void loadFromStream(const MemoryStream& stream);
    void clear();
    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

private:
    friend class Query;
    explicit Param(std::string name) : name_(std::move(name)) {}

    struct Date {
        int iscDate;
    };
    struct Bytes {
        std::vector<std::uint8_t> bytes;
    };
    std::string name_;
    std::variant<std::monostate, std::string, Date, std::int32_t, Bytes> value_;
};

// A statement component (datRegistros, qryAuxiliar, qryPacientes). Its text is a list of
// lines; the statement sent is each line followed by CR LF. Parameters are written as a colon
// and a name. Preparing, opening or executing connects and starts the transaction when needed.
// Rows are fetched from the server one at a time as they are read (the client library
// prefetches over the wire), into a buffer that holds the last block of kBufferChunks rows.
class Query {
public:
    static constexpr unsigned kBufferChunks = 1000;

    Query(Connection& database, Transaction& transaction);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Changing the text closes the query, unprepares it and reads the parameter names again.
    // An unprepared statement stays on the server, kept by the connection: preparing the same
    // text again on it takes no request.
    const std::vector<std::string>& sql() const { return sql_; }
    void clearSql();
    void addSql(std::string_view line);
    void setSql(std::vector<std::string> lines);
    std::string statementText() const;

    // Prepares the statement when it is not prepared yet.
    Param& paramByName(std::string_view name);
    const std::vector<std::unique_ptr<Param>>& params();

    void prepare();
    bool prepared() const;
    void unprepare();

    // Runs a statement that returns rows and stands on the first row.
    void open();
    // Runs a statement without parameters that returns at most one row (more is the server's
    // error), in one request, and stands on that row. Its fields are `columns`, in the
    // statement's order, the server converting each value to the declared kind; nothing of the
    // statement stays prepared. Kinds: SmallInt, Integer, LargeInt, Float, Date, Time, DateTime.
    void openOneRow(const std::vector<FieldDef>& columns);
    // Runs a statement that returns no rows.
    void execSql();
    // Runs a statement without parameters that returns no rows and is not run again as it
    // stands: sent in one request, prepared and run at once by the server, and kept nowhere.
    // Its count of changed rows is not known. Not for statements that start or end a
    // transaction.
    void execImmediate();
    // The rows the last execSql inserted, changed or deleted. Asking the server costs a round
    // trip, so it is asked only here: read it before the statement runs again, its text changes
    // or its transaction ends (reading it later, or after execImmediate, is a programming
    // error: std::logic_error).
    std::uint64_t rowsAffected() const;
    void close();

    bool active() const { return active_; }
    bool isEmpty() const;
    bool eof() const;
    // The rows fetched so far.
    std::uint64_t recordCount() const;
    void next();

    Field& fieldByName(std::string_view name);
    Field* findField(std::string_view name);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }

    // The fields this query's results must have; a missing or incompatible column makes the
    // open fail, with the result closed again.
    void setFieldDefs(std::vector<FieldDef> defs) { fieldDefs_ = std::move(defs); }

    // Runs after every successful open.
    std::function<void()> afterOpen;

    Connection& database() const { return database_; }
    Transaction& transaction() const { return transaction_; }

private:
    friend class Field;
    friend class Transaction;
    void parseParams();
    void ensureStarted();
    void buildFields();
    void checkFieldDefs();
    struct InputMessage;
    InputMessage buildInput();
    const std::uint8_t* currentRow() const;

    struct Handle;
    Connection& database_;
    Transaction& transaction_;
    std::unique_ptr<Handle> handle_;
    std::vector<std::string> sql_;
    // The text the server gets, with '?' for each parameter.
    std::string serverText_;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<Param*> paramPositions_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<FieldDef> fieldDefs_;

    bool active_ = false;
    bool eof_ = true;
    enum class Count { Known, Pending, Gone };
    // Pending: the statement handle still holds the count of its last execution.
    mutable Count count_ = Count::Known;
    mutable std::uint64_t rowsAffected_ = 0;
    unsigned messageLength_ = 0;
};

} // namespace vorlu::data
