/*
 * Query keeps statement text as lines and turns it into server text with '?' placeholders and one
 * Param per distinct name. prepare takes a matching statement from the connection's StatementCache
 * or prepares it on the attachment, then builds one Field per output column. open, execSql and the
 * one-shot openOneRow and execImmediate convert the Params into an input message built from the
 * statement's input metadata and run the statement. Handle holds the server objects plus either an
 * open cursor or the single row of openOneRow. count_ records whether the server can still be
 * asked how many rows the last execSql changed. unprepare hands the statement back to the cache
 * instead of freeing it.
 */
#include "Query.h"

#include "Blob.h"
#include "Connection.h"
#include "Cursor.h"
#include "FirebirdApi.h"
#include "MessageBytes.h"
#include "ParamLexer.h"
#include "StatementCache.h"
#include "Transaction.h"
#include "Win1252.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace vorlu::data {
namespace {

// Case-insensitive byte comparison; the lengths must match before any character is compared.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Whether the statement's first word makes it a plain change of rows; anything else may
// change the schema.
bool changesRowsOnly(std::string_view text)
{
    // Example: "  update t set a = 1" gives the word "update", which matches UPDATE; text of
    // blanks only gives false.
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    // '(' also ends the word, so "INSERT(" still reads as INSERT.
    const auto end = text.find_first_of(" \t\r\n(", start);
    // When no delimiter follows, npos as the count takes the rest of the text.
    const std::string_view word = text.substr(start, end == std::string_view::npos ? end : end - start);
    for (const std::string_view dml : {"INSERT", "UPDATE", "DELETE", "MERGE"})
        if (sameName(word, dml))
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Query handle

struct Query::Handle {
    // Non-null exactly while the query is prepared; prepared() tests this member.
    fb::Ref<Firebird::IStatement> statement;
    fb::Ref<Firebird::IMessageMetadata> input;
    fb::Ref<Firebird::IMessageMetadata> output;
    Cursor cursor;
    // The statement type that getType reported, compared with isc_info_sql_stmt_* codes to tell
    // SELECT and DDL apart.
    unsigned statementType = 0;
    // What the statement is kept under in the connection's cache when the query lets it go.
    std::string preparedText;
    int preparedDialect = 0;
    // The cache generation at prepare time, handed back with the statement to keep.
    std::uint64_t cacheGeneration = 0;
    // The result of openOneRow: that row, instead of the cursor's.
    bool holdsRow = false;
    // Only meaningful while holdsRow is set: whether the one-row statement produced a row.
    bool rowFound = false;
    // The output message of openOneRow, laid out by the metadata it built.
    std::vector<std::uint8_t> row;
};

// metadata and buffer are both left empty when there are no parameters; callers then pass a null
// buffer.
struct Query::InputMessage {
    fb::Ref<Firebird::IMessageMetadata> metadata;
    std::vector<std::uint8_t> buffer;
};

Query::Query(Connection& database, Transaction& transaction)
    : database_(database), transaction_(transaction), handle_(std::make_unique<Handle>())
{
    // Registers with the transaction; the destructor removes the query again.
    transaction_.addQuery(this);
}

Query::~Query()
{
    // unprepare talks to the server and may throw; swallowing that keeps the removal from the
    // transaction below.
    try {
        unprepare();
    } catch (...) {
    }
    transaction_.removeQuery(this);
}

// ---------------------------------------------------------------------------------------------
// Text and parameters

void Query::clearSql() { setSql({}); }

void Query::addSql(std::string_view line)
{
    // Goes through setSql on a copy so that adding a line also unprepares and parses the
    // parameters again.
    auto lines = sql_;
    lines.emplace_back(line);
    setSql(std::move(lines));
}

void Query::setSql(std::vector<std::string> lines)
{
    unprepare();
    sql_ = std::move(lines);
    parseParams();
}

// Every line, the last included, gets CR LF; an empty list gives an empty text.
std::string Query::statementText() const
{
    std::string text;
    for (const auto& line : sql_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void Query::parseParams()
{
    // Carry over nothing: a new text has new parameters.
    ParamText found = findParams(statementText());
    serverText_ = std::move(found.serverText);
    std::vector<std::unique_ptr<Param>> params;
    for (auto& name : found.names)
        params.push_back(std::unique_ptr<Param>(new Param(std::move(name))));
    paramPositions_.clear();
    // The raw pointers point at the Param objects, not at the vector slots, so moving the vector
    // into params_ keeps them valid.
    for (const size_t index : found.positions)
        paramPositions_.push_back(params[index].get());
    // The Params of the previous text are destroyed here, so references to them must not be kept
    // across a change of text.
    params_ = std::move(params);
}

Param& Query::paramByName(std::string_view name)
{
    // Preparing first makes a parameter count that disagrees with the server fail before any
    // lookup; names are stored in upper case and matched without regard to case.
    prepare();
    for (auto& param : params_)
        if (sameName(param->name(), name))
            return *param;
    throw DataError("Parâmetro '" + std::string(name) + "' não encontrado");
}

const std::vector<std::unique_ptr<Param>>& Query::params()
{
    prepare();
    return params_;
}

// The setters only store the value; its kind decides how buildInput sends it.
void Param::setAsString(std::string_view utf8) { value_ = std::string(utf8); }
void Param::setAsDate(DateTime date) { value_ = Date{iscDateFromDateTime(date)}; }
void Param::setAsInteger(std::int32_t value) { value_ = value; }
void Param::loadFromStream(const MemoryStream& stream) { value_ = Bytes{stream.bytes()}; }
void Param::clear() { value_ = std::monostate{}; }

// ---------------------------------------------------------------------------------------------
// Preparing

void Query::ensureStarted()
{
    // Opens the connection and starts the transaction only when they are not already running.
    if (!database_.connected())
        database_.open();
    if (!transaction_.active())
        transaction_.start();
}

bool Query::prepared() const { return static_cast<bool>(handle_->statement); }

void Query::prepare()
{
    if (prepared())
        return;
    if (sql_.empty())
        throw DataError("O comando SQL está vazio");
    // Spliced text travels in the database's single-byte encoding like any parameter.
    std::string text = toWin1252(serverText_);
    ensureStarted();
    StatementCache& cache = database_.statements();
    const int dialect = database_.dialect();
    PreparedStatement prepared;
    if (auto kept = cache.take(text, dialect)) {
        prepared = std::move(*kept);
    } else {
        // Cache miss: the statement is prepared in this query's transaction with its metadata
        // fetched along with it.
        fb::Status status;
        prepared.statement.reset(database_.attachment()->prepare(
            &status, transaction_.handle(), static_cast<unsigned>(text.size()), text.c_str(),
            static_cast<unsigned>(dialect), Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        status.check();
        prepared.type = prepared.statement->getType(&status);
        prepared.input.reset(prepared.statement->getInputMetadata(&status));
        prepared.output.reset(prepared.statement->getOutputMetadata(&status));
        // One check covers the type and both metadata calls.
        status.check();
        // Statements prepared before a change of the schema must not be run after it.
        if (prepared.type == isc_info_sql_stmt_ddl)
            cache.clear();
    }
    fb::Status status;
    const unsigned inputCount = prepared.input->getCount(&status);
    status.check();
    // Example: a '?' written literally in the text outside quotes is a server parameter with no
    // name, so the server counts 2 where paramPositions_ holds 1, and the statement is freed
    // rather than kept.
    if (inputCount != paramPositions_.size()) {
        freeStatement(prepared);
        throw DataError("O número de parâmetros do comando SQL não confere");
    }
    // The handle is filled only after every check has passed, so a failed prepare leaves the query
    // unprepared.
    handle_->statementType = prepared.type;
    handle_->input = std::move(prepared.input);
    handle_->output = std::move(prepared.output);
    handle_->statement = std::move(prepared.statement);
    handle_->preparedText = std::move(text);
    handle_->preparedDialect = dialect;
    handle_->cacheGeneration = cache.generation();
    // Fields are rebuilt from the output metadata on every prepare, including one served from the
    // cache.
    buildFields();
}

void Query::unprepare()
{
    // The cursor is closed before the statement it belongs to is handed away.
    close();
    // The count lives in the statement handle that is about to go, so it can no longer be asked.
    if (count_ == Count::Pending)
        count_ = Count::Gone;
    PreparedStatement prepared;
    prepared.statement = std::move(handle_->statement);
    prepared.input = std::move(handle_->input);
    prepared.output = std::move(handle_->output);
    prepared.type = handle_->statementType;
    // Nothing is prepared: close has run and there is nothing to free or keep.
    if (!prepared.statement)
        return;
    // Kept for the next prepare of the same text, unless it changes the schema (run once) or
    // its attachment is gone.
    if (database_.connected() && prepared.type != isc_info_sql_stmt_ddl)
        database_.statements().keep(std::move(handle_->preparedText), handle_->preparedDialect,
                                    handle_->cacheGeneration, std::move(prepared));
    else
        freeStatement(prepared);
}

void Query::buildFields()
{
    fb::Status status;
    auto* meta = handle_->output.get();
    // A statement without output columns gives no fields, which open later rejects.
    const unsigned count = meta->getCount(&status);
    status.check();
    std::vector<std::unique_ptr<Field>> fields;
    for (unsigned i = 0; i < count; ++i)
        fields.push_back(std::unique_ptr<Field>(new Field(*this, meta, i)));
    // The size of one output row, used for cursor rows and for the row buffer of execSql.
    messageLength_ = meta->getMessageLength(&status);
    status.check();
    fields_ = std::move(fields);
}

void Query::checkFieldDefs()
{
    // Each declared field must exist by a case-insensitive name and is then checked with expect;
    // callers close the result when this throws.
    for (const auto& def : fieldDefs_) {
        Field* field = findField(def.name);
        if (!field)
            throw DataError("Campo '" + def.name + "' não encontrado");
        field->expect(def);
    }
}


// ---------------------------------------------------------------------------------------------
// Input message

Query::InputMessage Query::buildInput()
{
    InputMessage message;
    if (paramPositions_.empty())
        return message;

    // Convert every text first: a character Windows-1252 cannot hold stops the statement
    // before anything reaches the server.
    std::vector<std::string> encoded(paramPositions_.size());
    // Only string values are encoded; the other slots of encoded stay empty.
    for (size_t i = 0; i < paramPositions_.size(); ++i)
        if (const auto* text = std::get_if<std::string>(&paramPositions_[i]->value_))
            encoded[i] = toWin1252(*text);

    fb::Status status;
    auto* described = handle_->input.get();
    // The builder starts from the server's described input, so parameters not retyped below keep
    // the described type.
    fb::Ref<Firebird::IMetadataBuilder> builder(described->getBuilder(&status));
    status.check();

    enum class Send { Null, Text, Blob, Date, Timestamp, Integer };
    // Send::Null is the default for unset parameters and for empty text aimed at a column that is
    // neither text nor blob.
    std::vector<Send> sends(paramPositions_.size(), Send::Null);
    for (unsigned i = 0; i < paramPositions_.size(); ++i) {
        const Param& param = *paramPositions_[i];
        // Clearing the low bit drops the nullable flag, so a nullable VARCHAR compares equal to
        // SQL_VARYING.
        const unsigned type = described->getType(&status, i) & ~1u;
        status.check();
        const bool isBlob = type == SQL_BLOB;
        const bool isText = type == SQL_TEXT || type == SQL_VARYING;
        if (std::holds_alternative<std::string>(param.value_)) {
            const auto& bytes = encoded[i];
            if (isBlob) {
                sends[i] = Send::Blob;
            } else if (isText || !bytes.empty()) {
                // Into a text column as typed; into any other column the server converts it.
                sends[i] = Send::Text;
                // Example: "42" for an INTEGER column becomes VARCHAR(2) in character set NONE and
                // the server converts it; empty text for a text column gets length 1, since the
                // declared length must be at least 1, while its sent length stays 0.
                builder->setType(&status, i, SQL_VARYING);
                builder->setLength(&status, i, static_cast<unsigned>(std::max<size_t>(bytes.size(), 1)));
                if (!isText)
                    builder->setCharSet(&status, i, 0); // CS_NONE: plain digits
            }
        } else if (std::holds_alternative<Param::Date>(param.value_)) {
            // A date for a TIMESTAMP column keeps the described type, and its time is written as
            // zero below.
            if (type == SQL_TIMESTAMP) {
                sends[i] = Send::Timestamp;
            } else {
                sends[i] = Send::Date;
                builder->setType(&status, i, SQL_TYPE_DATE);
                builder->setLength(&status, i, sizeof(ISC_DATE));
            }
        } else if (std::holds_alternative<std::int32_t>(param.value_)) {
            // Integers are always sent as a 32-bit integer with scale 0; the server converts to
            // the column's type.
            sends[i] = Send::Integer;
            builder->setType(&status, i, SQL_LONG);
            builder->setLength(&status, i, sizeof(ISC_LONG));
            builder->setScale(&status, i, 0);
        } else if (std::holds_alternative<Param::Bytes>(param.value_)) {
            // Bytes only go into a blob column; any other column fails before the message is
            // built.
            if (!isBlob)
                throw DataError("O parâmetro '" + param.name() + "' não é um campo Blob");
            sends[i] = Send::Blob;
        }
        // A single check after each parameter covers all of its builder calls.
        status.check();
    }
    message.metadata.reset(builder->getMetadata(&status));
    status.check();
    auto* meta = message.metadata.get();
    // The buffer is zero-filled and sized by the rebuilt metadata, whose offsets may differ from
    // the described ones.
    message.buffer.assign(meta->getMessageLength(&status), 0);
    status.check();

    for (unsigned i = 0; i < paramPositions_.size(); ++i) {
        const Param& param = *paramPositions_[i];
        std::uint8_t* data = message.buffer.data() + meta->getOffset(&status, i);
        std::uint8_t* null = message.buffer.data() + meta->getNullOffset(&status, i);
        status.check();
        // Every parameter gets its null indicator: -1 for NULL, 0 otherwise.
        writeAt<ISC_SHORT>(null, sends[i] == Send::Null ? -1 : 0);
        switch (sends[i]) {
        case Send::Null:
            break;
        case Send::Text: {
            const auto& bytes = encoded[i];
            // VARCHAR layout: a two-byte length, then the bytes. Example: "abc" is written as
            // length 3 followed by the three bytes; the length set on the builder is at least this
            // size, so it fits.
            writeAt<ISC_USHORT>(data, static_cast<ISC_USHORT>(bytes.size()));
            std::memcpy(data + sizeof(ISC_USHORT), bytes.data(), bytes.size());
            break;
        }
        case Send::Date:
            writeAt<ISC_DATE>(data, std::get<Param::Date>(param.value_).iscDate);
            break;
        case Send::Timestamp:
            writeAt<ISC_DATE>(data, std::get<Param::Date>(param.value_).iscDate);
            // A time of zero makes the timestamp midnight of the given date.
            writeAt<ISC_TIME>(data + sizeof(ISC_DATE), 0);
            break;
        case Send::Integer:
            writeAt<ISC_LONG>(data, std::get<std::int32_t>(param.value_));
            break;
        case Send::Blob: {
            // The blob is created in this transaction before the statement runs, and its id is
            // what goes into the message; text becomes the blob's content in its Windows-1252
            // form.
            if (const auto* blob = std::get_if<Param::Bytes>(&param.value_))
                writeAt<ISC_QUAD>(data, writeBlob(database_, transaction_, blob->bytes.data(), blob->bytes.size()));
            else
                writeAt<ISC_QUAD>(data, writeBlob(database_, transaction_,
                                                  reinterpret_cast<const std::uint8_t*>(encoded[i].data()),
                                                  encoded[i].size()));
            break;
        }
        }
    }
    return message;
}

// ---------------------------------------------------------------------------------------------
// Running

void Query::open()
{
    close();
    prepare();
    // Opening runs the statement again, so a count still pending from execSql is lost.
    if (count_ == Count::Pending)
        count_ = Count::Gone; // the statement's count is about to be the result's
    if (fields_.empty())
        throw DataError("O comando SQL não retorna registros");
    auto input = buildInput();
    fb::Status status;
    // The input uses the rebuilt metadata, which may differ from the statement's described input;
    // the output uses the statement's own metadata.
    fb::Ref<Firebird::IResultSet> cursor(handle_->statement->openCursor(
        &status, transaction_.handle(), input.metadata.get(), input.buffer.empty() ? nullptr : input.buffer.data(),
        handle_->output.get(), 0));
    status.check();
    // The cursor gets the row size and the number of rows it buffers.
    handle_->cursor.open(std::move(cursor), messageLength_, kBufferChunks);
    active_ = true;
    eof_ = false;
    try {
        // Field definitions are checked before the first row is fetched; a failure in either
        // closes the result before rethrowing, and afterOpen runs only when both succeed.
        checkFieldDefs();
        if (!handle_->cursor.fetchRow())
            eof_ = true;
    } catch (...) {
        close();
        throw;
    }
    if (afterOpen)
        afterOpen();
}

namespace {

// The type and length a declared column is read as.
std::pair<unsigned, unsigned> declaredType(const FieldDef& column)
{
    // Every kind maps to the SQL type and byte length it is read as; any other kind is a
    // programming error.
    switch (column.type) {
    case FieldType::SmallInt: return {SQL_SHORT, sizeof(ISC_SHORT)};
    case FieldType::Integer: return {SQL_LONG, sizeof(ISC_LONG)};
    case FieldType::LargeInt: return {SQL_INT64, sizeof(ISC_INT64)};
    case FieldType::Float: return {SQL_DOUBLE, sizeof(double)};
    case FieldType::Date: return {SQL_TYPE_DATE, sizeof(ISC_DATE)};
    case FieldType::Time: return {SQL_TYPE_TIME, sizeof(ISC_TIME)};
    case FieldType::DateTime: return {SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP)};
    default: throw std::logic_error("openOneRow() cannot declare the column " + column.name);
    }
}

} // namespace

void Query::openOneRow(const std::vector<FieldDef>& columns)
{
    close();
    if (sql_.empty())
        throw DataError("O comando SQL está vazio");
    // execute below sends no input message, so any named parameter in the text is refused.
    if (!params_.empty())
        throw std::logic_error("openOneRow() of a statement with parameters");
    fb::Status status;
    // The metadata is built from scratch, one entry per declared column, rather than described by
    // the server.
    fb::Ref<Firebird::IMetadataBuilder> builder(
        fb::master()->getMetadataBuilder(&status, static_cast<unsigned>(columns.size())));
    status.check();
    for (unsigned i = 0; i < columns.size(); ++i) {
        const auto [type, length] = declaredType(columns[i]);
        // Each column is made nullable so that a NULL value has an indicator to land in.
        builder->setType(&status, i, type | 1u); // nullable
        builder->setLength(&status, i, length);
        builder->setScale(&status, i, 0);
        status.check();
    }
    fb::Ref<Firebird::IMessageMetadata> meta(builder->getMetadata(&status));
    status.check();
    std::vector<std::unique_ptr<Field>> fields;
    for (unsigned i = 0; i < columns.size(); ++i) {
        fields.push_back(std::unique_ptr<Field>(new Field(*this, meta.get(), i)));
        // The built metadata has no column names, so each field takes the declared name.
        fields.back()->name_ = columns[i].name;
    }
    // Value-initialized, so the buffer starts zeroed.
    std::vector<std::uint8_t> row(meta->getMessageLength(&status));
    status.check();

    const std::string text = toWin1252(serverText_);
    ensureStarted();
    // One call prepares and runs the statement and fills row in the declared layout; no statement
    // handle stays behind.
    database_.attachment()->execute(&status, transaction_.handle(), static_cast<unsigned>(text.size()), text.c_str(),
                                    static_cast<unsigned>(database_.dialect()), nullptr, nullptr, meta.get(),
                                    row.data());
    // No row is reported as the end of the statement's stream.
    const std::intptr_t* errors = status.get()->getErrors();
    // The errors are read only when the call failed; any other failure throws below.
    const bool noRow = status.failed() && errors[0] == isc_arg_gds && errors[1] == isc_stream_eof;
    if (!noRow)
        status.check();

    // fields_ is replaced only after the server call succeeded or reported no row.
    fields_ = std::move(fields);
    messageLength_ = static_cast<unsigned>(row.size());
    handle_->row = std::move(row);
    // holdsRow makes next, recordCount and currentRow use this row instead of the cursor.
    handle_->holdsRow = true;
    handle_->rowFound = !noRow;
    active_ = true;
    eof_ = noRow;
    try {
        checkFieldDefs();
    } catch (...) {
        close();
        throw;
    }
    if (afterOpen)
        afterOpen();
}

void Query::execSql()
{
    close();
    // With the count Known and zero, a failure before the statement runs leaves rowsAffected
    // reading 0.
    rowsAffected_ = 0;
    count_ = Count::Known;
    prepare();
    auto input = buildInput();
    fb::Status status;
    std::vector<std::uint8_t> output;
    // A statement with output that is not a SELECT returns a single row, for example EXECUTE
    // PROCEDURE; that row is received into output and not kept.
    const bool returnsRow = !fields_.empty() && handle_->statementType != isc_info_sql_stmt_select &&
                            handle_->statementType != isc_info_sql_stmt_select_for_upd;
    if (returnsRow)
        output.resize(messageLength_);
    // The count stays Known and zero for a SELECT run this way.
    if (!fields_.empty() && !returnsRow) {
        // A SELECT run without a result: open and drop its cursor.
        fb::Ref<Firebird::IResultSet> cursor(handle_->statement->openCursor(
            &status, transaction_.handle(), input.metadata.get(),
            input.buffer.empty() ? nullptr : input.buffer.data(), handle_->output.get(), 0));
        status.check();
        // A successful close of an IResultSet also frees the interface, so only then does the
        // reference let it go with release.
        cursor->close(&status);
        if (!status.failed())
            cursor.release();
        return;
    }
    handle_->statement->execute(&status, transaction_.handle(), input.metadata.get(),
                                input.buffer.empty() ? nullptr : input.buffer.data(),
                                returnsRow ? handle_->output.get() : nullptr, returnsRow ? output.data() : nullptr);
    status.check();
    // The count is asked from the server only when rowsAffected is read.
    count_ = Count::Pending;
}

void Query::execImmediate()
{
    close();
    if (sql_.empty())
        throw DataError("O comando SQL está vazio");
    if (!params_.empty())
        throw std::logic_error("execImmediate() of a statement with parameters");
    rowsAffected_ = 0;
    // No statement handle holds the count of this run, so rowsAffected throws until execSql runs
    // again.
    count_ = Count::Gone;
    const std::string text = toWin1252(serverText_);
    ensureStarted();
    // Statements prepared before a change of the schema must not be run after it.
    if (!changesRowsOnly(text))
        database_.statements().clear();
    // Example: "  delete from t" leaves the cache alone, while "CREATE INDEX ..." or even a SELECT
    // clears it.
    fb::Status status;
    database_.attachment()->execute(&status, transaction_.handle(), static_cast<unsigned>(text.size()), text.c_str(),
                                    static_cast<unsigned>(database_.dialect()), nullptr, nullptr, nullptr, nullptr);
    status.check();
}

std::uint64_t Query::rowsAffected() const
{
    // Pending asks the server once and stores the answer as Known; the members are mutable so this
    // const reader can do it.
    if (count_ == Count::Gone)
        throw std::logic_error("rowsAffected() read where the count of changed rows is no longer known");
    if (count_ == Count::Pending) {
        fb::Status status;
        const auto rows = handle_->statement->getAffectedRecords(&status);
        status.check();
        rowsAffected_ = rows;
        count_ = Count::Known;
    }
    return rowsAffected_;
}

void Query::next()
{
    // Does nothing on an inactive query or one already at the end.
    if (!active_ || eof_)
        return;
    // The last row stays current when there is no more.
    if (handle_->holdsRow || !handle_->cursor.fetchRow())
        eof_ = true;
}

// Closing keeps the prepared statement and the fields; eof reads true afterwards.
void Query::close()
{
    handle_->cursor.close();
    handle_->holdsRow = false;
    handle_->rowFound = false;
    active_ = false;
    eof_ = true;
}

bool Query::isEmpty() const { return recordCount() == 0; }

bool Query::eof() const { return !active_ || eof_; }

std::uint64_t Query::recordCount() const
{
    if (!active_)
        return 0;
    // Rows fetched so far, not the size of the result: 0 or 1 for openOneRow, the cursor's fetched
    // count otherwise.
    return handle_->holdsRow ? (handle_->rowFound ? 1 : 0) : handle_->cursor.fetched();
}

const std::uint8_t* Query::currentRow() const
{
    if (!active_)
        return nullptr;
    // Null when openOneRow found no row, as when the query is inactive.
    if (handle_->holdsRow)
        return handle_->rowFound ? handle_->row.data() : nullptr;
    return handle_->cursor.currentRow();
}

Field* Query::findField(std::string_view name)
{
    for (auto& field : fields_)
        if (sameName(field->name(), name))
            return field.get();
    return nullptr;
}

Field& Query::fieldByName(std::string_view name)
{
    // Fields can be looked up before opening: an unprepared query with text but no fields is
    // prepared to get them, and fields left by openOneRow are used as they are.
    if (!prepared() && fields_.empty() && !sql_.empty())
        prepare();
    if (Field* field = findField(name))
        return *field;
    throw DataError("Campo '" + std::string(name) + "' não encontrado");
}

} // namespace vorlu::data
