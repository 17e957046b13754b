// bench_server: the record screen's patient statements over the loopback server, through a
// counting relay. For each command (startup, selecionar, novo, confirmar, excluir, the search's
// first screen) it prints the round trips our data layer takes, the round trips a bare client of
// the Firebird API takes for the same statements, and then our time with 20 ms added to every
// round trip, as a branch office over a VPN sees it.
//
// The bare client takes the fewest round trips the client library allows: each fixed statement
// is prepared once per connection and reused (across commits too); a statement that returns no
// rows, or one row of known columns, is run at once (prepared and executed in one request) where
// no handle is needed afterwards; blobs go in segments of the longest length the protocol carries
// and are read without information calls; frees and closes are left for the library to send
// with the next request.
//
// The server is the one the tests use (VORLU_TEST_SERVER, VORLU_TEST_SERVER_DIR); without it the
// bench starts one of its own with scripts/fbserver. VORLU_BENCH_TRACE=1 prints each turn's first
// operation code (readable only where the server does not encrypt the wire).

#include "CountingProxy.h"
#include "common/BenchSupport.h"

#include "data/ClientLibrary.h"
#include "data/Connection.h"
#include "data/DateTime.h"
#include "data/MemoryStream.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/ServerClock.h"
#include "data/Transaction.h"
#include "forms/paciente/store/PatientRecord.h"
#include "forms/paciente/store/PatientStatements.h"
#include "forms/paciente/store/PatientStore.h"
#include "forms/search/PatientResultModel.h"
#include "forms/search/SearchStatement.h"
#include "toolkit/Application.h"
#include "photo/JpegCodec.h"
#include "photo/RgbImage.h"
#include "vorlu-db/Seed.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vorlu;
using forms::paciente::PatientRecord;
using forms::paciente::PatientStore;
using testing::CountingProxy;

namespace {

constexpr auto kSlowNetwork = std::chrono::milliseconds(20);
// Turns are counted with a small delay on each: the client library sends some requests without
// waiting for their answers, and on the loopback interface such an answer can come back before
// the client's next send, which would then count as a turn of its own. Held back a little, that
// next send joins its turn, as it does on any real network.
constexpr auto kCountingDelay = std::chrono::milliseconds(5);
// The rows the search dialog's list shows at once, and one more (its screenRows()).
constexpr int kScreenRows = 19;
constexpr const char* kSearchText = "SILVA";
constexpr unsigned long kPatients = 2000;

const bool kTrace = [] {
    const char* value = std::getenv("VORLU_BENCH_TRACE");
    return value && *value && std::string(value) != "0";
}();

// ---------------------------------------------------------------------------------------------
// The server

// The tests' loopback server, or one of the bench's own, stopped at the end.
class Server {
public:
    Server()
    {
        if (const char* address = std::getenv("VORLU_TEST_SERVER"); address && *address) {
            address_ = address;
            const char* folder = std::getenv("VORLU_TEST_SERVER_DIR");
            folder_ = folder && *folder ? folder : std::filesystem::temp_directory_path().string();
        } else {
            own_ = std::filesystem::path(VORLU_BENCH_DEFAULT_DIR) / "fbserver";
            const std::string command = std::string("'") + VORLU_FBSERVER_SCRIPT + "' start '" + own_.string() + "'";
            FILE* pipe = popen(command.c_str(), "r");
            char port[32] = {};
            const bool started = pipe && std::fgets(port, sizeof port, pipe);
            if (pipe)
                pclose(pipe);
            if (!started)
                throw std::runtime_error("could not start a loopback server with scripts/fbserver");
            address_ = "127.0.0.1/" + std::string(port, std::strcspn(port, "\r\n"));
            folder_ = (own_ / "db").string();
        }
        const auto slash = address_.find('/');
        host_ = address_.substr(0, slash);
        port_ = std::stoi(address_.substr(slash + 1));
    }
    ~Server()
    {
        if (!own_.empty()) {
            const std::string command = std::string("'") + VORLU_FBSERVER_SCRIPT + "' stop '" + own_.string() + "'";
            [[maybe_unused]] const int status = std::system(command.c_str());
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& host() const { return host_; }
    int port() const { return port_; }
    // A location on the server, reached directly.
    std::string location(const std::string& file) const { return address_ + ":" + folder_ + "/" + file; }
    // The same location reached through the relay on `proxyPort`.
    std::string locationThrough(int proxyPort, const std::string& file) const
    {
        return host_ + "/" + std::to_string(proxyPort) + ":" + folder_ + "/" + file;
    }

private:
    std::filesystem::path own_;
    std::string address_;
    std::string host_;
    int port_ = 0;
    std::string folder_;
};

// The bench's database on the server: demo patients, and the patient Selecionar loads with a
// portrait and both memos filled.
struct BenchData {
    std::string file;
    std::int32_t photoPatient = 1;
    std::int32_t otherPatient = 2;
};

// A portrait as a phone takes it and the record screen stores it: 480 x 640, JPEG at the
// photo's quality, some tens of kilobytes.
std::vector<std::uint8_t> portrait()
{
    photo::RgbImage image(480, 640, {});
    std::mt19937 random(20261211);
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto channel = [&](int base) { return std::uint8_t(std::clamp(base + grain(random), 0, 255)); };
            image.setPixel(x, y, {channel(90 + x / 4), channel(120 + y / 8), channel(160 - y / 6)});
        }
    photo::JpegCodec codec;
    std::vector<std::uint8_t> bytes;
    codec.write(image, bytes);
    return bytes;
}

BenchData makeDatabase(const Server& server, const std::vector<std::uint8_t>& photo)
{
    BenchData data;
    data.file = "bench-server-" + std::to_string(::getpid()) + ".fdb";
    const std::string location = server.location(data.file);
    data::createSchema(location);
    tools::SeedOptions options;
    options.count = kPatients;
    options.photoEvery = 0;
    options.consultationsEvery = 0;
    tools::seedPatients(location, options);

    data::Connection connection;
    connection.setDatabaseName(location);
    data::Transaction transaction(connection);
    data::Query update(connection, transaction);
    update.setSql({"UPDATE PACIENTES SET PAC_OBS__ = 'Paciente em acompanhamento nutricional.',",
                   "PAC_OBS_C = 'Retorno a cada 30 dias.', PAC_FOT__ = :PAC_FOT__",
                   "WHERE PAC_COD__ = " + std::to_string(data.photoPatient)});
    data::MemoryStream stream;
    stream.bytes() = photo;
    update.paramByName("PAC_FOT__").loadFromStream(stream);
    update.execSql();
    transaction.commit();
    return data;
}

void dropDatabase(const Server& server, const BenchData& data)
{
    using namespace Firebird;
    IMaster* master = vorlu::data::clientMaster();
    ThrowStatusWrapper status(master->getStatus());
    IProvider* provider = master->getDispatcher();
    try {
        const std::vector<std::uint8_t> dpb = data::Connection::parameterBlock();
        IAttachment* attachment =
            provider->attachDatabase(&status, server.location(data.file).c_str(), unsigned(dpb.size()), dpb.data());
        attachment->dropDatabase(&status);
    } catch (...) {
        std::fprintf(stderr, "bench_server: could not drop %s\n", data.file.c_str());
    }
    provider->release();
    status.dispose();
}

// The values the user typed for a new patient, with a photo and remarks.
PatientRecord typedPatient(std::int32_t code, const std::vector<std::uint8_t>& photo)
{
    PatientRecord record;
    record.setText("PAC_COD__", std::to_string(code));
    record.setDate("PAC_INC__", 46367);
    record.setText("PAC_NOM__", "ANA BEATRIZ DE SOUZA");
    record.setText("PAC_SEX__", "FEMININO");
    record.setText("PAC_ETN__", "BRANCO");
    record.setDate("PAC_NAS__", 33000);
    record.setNumber("PAC_PES__", 64.5);
    record.setText("PAC_END__", "RUA DAS FLORES, 120");
    record.setText("PAC_CID__", "CAMPINAS");
    record.setText("PAC_UF__", "SP");
    record.setText("PAC_BAI__", "CENTRO");
    record.setText("PAC_CEP__", "13.010-000");
    record.setText("PAC_FON_1", "(19) 3232-1000");
    record.setText("PAC_FON_2", "(  )     -    ");
    record.setText("PAC_FON_3", "(  )     -    ");
    record.setText("PAC_CEL__", "(19) 9912-3456");
    record.setText("PAC_EMA__", "ana.souza@exemplo.com.br");
    record.setText("PAC_CON__", "UNIMED");
    record.setText("PAC_OBS_C", "Prefere atendimento pela manhã.");
    record.setBytes("PAC_FOT__", photo);
    return record;
}

// ---------------------------------------------------------------------------------------------
// Our side: the record screen's connection, transaction and statements, without a window.

struct Workstation {
    data::Connection BancoDeDados;
    data::Transaction Transacao{BancoDeDados};
    PatientStore store{BancoDeDados, Transacao};
    data::Query qryPacientes{BancoDeDados, Transacao};
    forms::PatientResultModel dtsPacientes;

    explicit Workstation(const std::string& location) { BancoDeDados.setDatabaseName(location); }
    ~Workstation() { dtsPacientes.clear(); }

    // The start-up handler: connect, read the server clock.
    void startup()
    {
        BancoDeDados.open();
        data::readServerClock(store.qryAuxiliar);
    }
    // The search dialog as created: its empty-search result open.
    void openSearchDialog()
    {
        dtsPacientes.clear();
        qryPacientes.setSql({forms::kEmptySearchStatement});
        qryPacientes.open();
        dtsPacientes.attach(qryPacientes, kScreenRows);
    }
    // Enter in the search box, to the first screen.
    void search(const std::string& text)
    {
        dtsPacientes.clear();
        qryPacientes.setSql(forms::searchStatement(text));
        qryPacientes.open();
        dtsPacientes.attach(qryPacientes, kScreenRows);
    }
};

// ---------------------------------------------------------------------------------------------
// The bare client

class BareWorkstation {
public:
    explicit BareWorkstation(std::string location)
        : location_(std::move(location)), master_(vorlu::data::clientMaster()), status_(master_->getStatus())
    {
        provider_ = master_->getDispatcher();
    }
    ~BareWorkstation()
    {
        try {
            release(load_);
            if (cursor_)
                cursor_->close(&status_);
            if (transaction_)
                transaction_->rollback(&status_);
            if (attachment_)
                attachment_->detach(&status_);
        } catch (...) {
        }
        provider_->release();
        status_.dispose();
    }
    BareWorkstation(const BareWorkstation&) = delete;
    BareWorkstation& operator=(const BareWorkstation&) = delete;

    // Attach with the program's parameters, read the dialect, start the transaction and read the
    // server clock, a one-row statement run at once.
    void startup()
    {
        const std::vector<std::uint8_t> dpb = data::Connection::parameterBlock();
        attachment_ = provider_->attachDatabase(&status_, location_.c_str(), unsigned(dpb.size()), dpb.data());
        const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
        unsigned char answer[32] = {};
        attachment_->getInfo(&status_, sizeof items, items, sizeof answer, answer);
        ensureTransaction();
        Message out(builder({{SQL_TIMESTAMP + 1, 8}}));
        attachment_->execute(&status_, transaction_, 0, data::kServerClockStatement, 3, nullptr, nullptr, out.meta,
                             out.buffer.data());
    }

    // The load-by-code statement, prepared once; the row and its blobs.
    void load(std::int32_t code)
    {
        if (cursor_) {
            cursor_->close(&status_); // the client library sends it with the next request
            cursor_ = nullptr;
        }
        ensureTransaction();
        if (!load_)
            load_ = prepare("SELECT * FROM PACIENTES WHERE PAC_COD__ = ?;");
        Message in(builder({{SQL_LONG + 1, 4}}));
        in.set(0, &code, 4);
        Firebird::IMessageMetadata* out = load_->getOutputMetadata(&status_);
        std::vector<unsigned char> row(out->getMessageLength(&status_));
        cursor_ = load_->openCursor(&status_, transaction_, in.meta, in.buffer.data(), out, 0);
        if (cursor_->fetchNext(&status_, row.data()) == Firebird::IStatus::RESULT_OK) {
            for (unsigned i = 0; i < out->getCount(&status_); ++i) {
                if ((out->getType(&status_, i) & ~1u) != SQL_BLOB)
                    continue;
                if (*reinterpret_cast<short*>(row.data() + out->getNullOffset(&status_, i)) != 0)
                    continue;
                readBlob(*reinterpret_cast<ISC_QUAD*>(row.data() + out->getOffset(&status_, i)));
            }
        }
        out->release();
    }

    // Novo: the next code (a one-row statement of a known column, run at once), the stub row (its
    // text changes with the code: run at once), the load.
    std::int32_t insertStub()
    {
        ensureTransaction();
        Message out(builder({{SQL_LONG + 1, 4}}));
        attachment_->execute(&status_, transaction_, 0, forms::paciente::kNextCode, 3, nullptr, nullptr, out.meta,
                             out.buffer.data());
        ISC_LONG highest = 0;
        if (*reinterpret_cast<short*>(out.buffer.data() + out.meta->getNullOffset(&status_, 0)) == 0)
            std::memcpy(&highest, out.buffer.data() + out.meta->getOffset(&status_, 0), 4);
        const std::int32_t code = highest + 1;
        runAtOnce(forms::paciente::stubInsertStatement(code));
        return code;
    }

    // Confirmar: the two blobs written, the update (its text names the row: prepared, run, and
    // asked how many rows it changed, as the program refuses to commit an update of no row),
    // the commit.
    void update(std::int32_t target, const PatientRecord& record)
    {
        ensureTransaction();
        std::string text;
        for (const std::string& line : forms::paciente::updateStatement(target))
            text += line + "\r\n";
        std::vector<std::string> names;
        text = withPlaceholders(text, names);
        Firebird::IStatement* statement = prepare(text.c_str());
        Firebird::IMessageMetadata* described = statement->getInputMetadata(&status_);
        Firebird::IMetadataBuilder* build = described->getBuilder(&status_);
        // As the program binds them: text as typed, the weight as its digits, dates as DATE,
        // the photo and the remarks as new blobs.
        std::vector<std::string> values(names.size());
        for (unsigned i = 0; i < names.size(); ++i) {
            const auto kind = forms::paciente::valueKind(columnType(names[i]));
            const unsigned type = describedType(described, i);
            if (kind == forms::paciente::ValueKind::Date) {
                build->setType(&status_, i, SQL_TYPE_DATE + 1);
                build->setLength(&status_, i, 4);
            } else if (type != SQL_BLOB) {
                values[i] = kind == forms::paciente::ValueKind::Number ? numberText(record.number(names[i]))
                                                                      : record.text(names[i]);
                build->setType(&status_, i, SQL_VARYING + 1);
                build->setLength(&status_, i, unsigned(std::max<std::size_t>(values[i].size(), 1)));
                if (type != SQL_TEXT && type != SQL_VARYING)
                    build->setCharSet(&status_, i, 0); // digits the server converts
            }
        }
        Message in(build->getMetadata(&status_));
        build->release();
        for (unsigned i = 0; i < names.size(); ++i) {
            const auto kind = forms::paciente::valueKind(columnType(names[i]));
            if (kind == forms::paciente::ValueKind::Date) {
                const int date = data::iscDateFromDateTime(record.date(names[i]));
                in.set(i, &date, 4);
            } else if (describedType(described, i) == SQL_BLOB) {
                const auto& bytes = kind == forms::paciente::ValueKind::Bytes ? record.bytes(names[i])
                                                                             : asBytes(record.text(names[i]));
                const ISC_QUAD id = writeBlob(bytes);
                in.set(i, &id, sizeof id);
            } else {
                in.setVarying(i, values[i]);
            }
        }
        described->release();
        statement->execute(&status_, transaction_, in.meta, in.buffer.data(), nullptr, nullptr);
        if (statement->getAffectedRecords(&status_) == 0)
            throw std::runtime_error("the bare update changed no row");
        statement->free(&status_);
        commit();
    }

    // Excluir: the load, the consultation guard (its text changes: prepared and opened), the
    // delete (run at once), the commit.
    void remove(std::int32_t code)
    {
        load(code);
        Firebird::IStatement* guard = prepare(forms::paciente::consultationGuardStatement(std::to_string(code)).c_str());
        Firebird::IMessageMetadata* out = guard->getOutputMetadata(&status_);
        std::vector<unsigned char> row(out->getMessageLength(&status_));
        Firebird::IResultSet* cursor = guard->openCursor(&status_, transaction_, nullptr, nullptr, out, 0);
        const bool hasConsultations = cursor->fetchNext(&status_, row.data()) == Firebird::IStatus::RESULT_OK;
        cursor->close(&status_);
        guard->free(&status_);
        out->release();
        if (hasConsultations)
            throw std::runtime_error("the bench's patient has consultations");
        runAtOnce(forms::paciente::deleteStatement(std::to_string(code)));
        commit();
    }

    // The search dialog's list as created: the empty-search statement open.
    void openSearchDialog() { search({forms::kEmptySearchStatement}); }

    // The search statement (its text changes with every search): prepared, opened, and read to
    // the first screen. The previous one is freed with the next request.
    void search(const std::vector<std::string>& lines)
    {
        if (searchCursor_) {
            searchCursor_->close(&status_);
            searchCursor_ = nullptr;
        }
        if (search_) {
            search_->free(&status_);
            search_ = nullptr;
        }
        ensureTransaction();
        std::string statement;
        for (const std::string& line : lines)
            statement += line + "\r\n";
        search_ = prepare(statement.c_str());
        Firebird::IMessageMetadata* out = search_->getOutputMetadata(&status_);
        std::vector<unsigned char> row(out->getMessageLength(&status_));
        searchCursor_ = search_->openCursor(&status_, transaction_, nullptr, nullptr, out, 0);
        for (int i = 0; i < kScreenRows && searchCursor_->fetchNext(&status_, row.data()) == Firebird::IStatus::RESULT_OK;)
            ++i;
        out->release();
    }

private:
    struct Message {
        Firebird::IMessageMetadata* meta;
        std::vector<unsigned char> buffer;
        explicit Message(Firebird::IMessageMetadata* metadata) : meta(metadata)
        {
            Firebird::ThrowStatusWrapper status(vorlu::data::clientMaster()->getStatus());
            buffer.assign(meta->getMessageLength(&status), 0);
            status.dispose();
        }
        ~Message() { meta->release(); }
        Message(const Message&) = delete;
        Message& operator=(const Message&) = delete;
        void set(unsigned i, const void* value, std::size_t size)
        {
            Firebird::ThrowStatusWrapper status(vorlu::data::clientMaster()->getStatus());
            std::memcpy(buffer.data() + meta->getOffset(&status, i), value, size);
            std::memset(buffer.data() + meta->getNullOffset(&status, i), 0, 2);
            status.dispose();
        }
        void setVarying(unsigned i, const std::string& text)
        {
            const auto length = static_cast<ISC_USHORT>(text.size());
            std::vector<unsigned char> value(2 + text.size());
            std::memcpy(value.data(), &length, 2);
            std::memcpy(value.data() + 2, text.data(), text.size());
            set(i, value.data(), value.size());
        }
    };

    static data::FieldType columnType(const std::string& column)
    {
        for (const data::PatientColumn& candidate : data::patientColumns())
            if (candidate.name == column)
                return candidate.type;
        throw std::logic_error("no column " + column);
    }

    unsigned describedType(Firebird::IMessageMetadata* meta, unsigned i) { return meta->getType(&status_, i) & ~1u; }

    static std::string numberText(std::optional<double> number)
    {
        if (!number)
            return {};
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", *number);
        return text;
    }

    static std::vector<std::uint8_t> asBytes(const std::string& text) { return {text.begin(), text.end()}; }

    // The text with each ":NAME" turned into "?", the names in their order.
    static std::string withPlaceholders(const std::string& text, std::vector<std::string>& names)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == ':') {
                std::size_t end = i + 1;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                    ++end;
                names.push_back(text.substr(i + 1, end - i - 1));
                out += '?';
                i = end;
            } else {
                out += text[i++];
            }
        }
        return out;
    }

    Firebird::IMessageMetadata* builder(std::vector<std::pair<unsigned, unsigned>> fields)
    {
        Firebird::IMetadataBuilder* build = master_->getMetadataBuilder(&status_, unsigned(fields.size()));
        for (unsigned i = 0; i < fields.size(); ++i) {
            build->setType(&status_, i, fields[i].first);
            build->setLength(&status_, i, fields[i].second);
        }
        Firebird::IMessageMetadata* meta = build->getMetadata(&status_);
        build->release();
        return meta;
    }

    void ensureTransaction()
    {
        if (transaction_)
            return;
        const std::vector<std::uint8_t> tpb = data::Transaction::parameterBlock();
        transaction_ = attachment_->startTransaction(&status_, unsigned(tpb.size()), tpb.data());
    }

    void commit()
    {
        if (cursor_) {
            cursor_->close(&status_);
            cursor_ = nullptr;
        }
        transaction_->commit(&status_);
        transaction_ = nullptr;
    }

    Firebird::IStatement* prepare(const char* text)
    {
        return attachment_->prepare(&status_, transaction_, 0, text, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    }

    void runAtOnce(const std::string& text)
    {
        attachment_->execute(&status_, transaction_, 0, text.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
    }

    void readBlob(ISC_QUAD id)
    {
        Firebird::IBlob* blob = attachment_->openBlob(&status_, transaction_, &id, 0, nullptr);
        std::vector<char> segment(65535); // the most one request of the protocol returns
        for (;;) {
            unsigned length = 0;
            const int result = blob->getSegment(&status_, unsigned(segment.size()), segment.data(), &length);
            if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
                break;
        }
        blob->close(&status_);
    }

    ISC_QUAD writeBlob(const std::vector<std::uint8_t>& bytes)
    {
        ISC_QUAD id{};
        Firebird::IBlob* blob = attachment_->createBlob(&status_, transaction_, &id, 0, nullptr);
        constexpr std::size_t kSegment = 65535; // the longest segment the protocol carries
        for (std::size_t done = 0; done < bytes.size(); done += kSegment)
            blob->putSegment(&status_, unsigned(std::min(kSegment, bytes.size() - done)), bytes.data() + done);
        blob->close(&status_);
        return id;
    }

    static void release(Firebird::IStatement* statement)
    {
        if (statement)
            statement->release();
    }

    std::string location_;
    Firebird::IMaster* master_;
    Firebird::ThrowStatusWrapper status_;
    Firebird::IProvider* provider_ = nullptr;
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* transaction_ = nullptr;
    Firebird::IStatement* load_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    Firebird::IStatement* search_ = nullptr;
    Firebird::IResultSet* searchCursor_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Measuring

const char* operationName(std::uint32_t op)
{
    static const std::map<std::uint32_t, const char*> names = {
        {1, "connect"},          {19, "attach"},         {21, "detach"},          {29, "transaction"},
        {30, "commit"},          {31, "rollback"},       {35, "open_blob"},       {36, "get_segment"},
        {37, "put_segment"},     {39, "close_blob"},     {40, "info_database"},   {43, "info_blob"},
        {44, "batch_segments"},  {56, "open_blob2"},     {57, "create_blob2"},    {62, "allocate_statement"},
        {63, "execute"},         {64, "exec_immediate"}, {65, "fetch"},           {67, "free_statement"},
        {68, "prepare"},         {70, "info_sql"},       {75, "exec_immediate2"}, {76, "execute2"},
        {92, "cont_auth"},       {96, "crypt"},
    };
    const auto found = names.find(op);
    return found == names.end() ? "?" : found->second;
}

struct Measure {
    std::uint64_t turns = 0;
    double ms = 0;
};

Measure measure(CountingProxy& proxy, const char* what, const std::function<void()>& body)
{
    proxy.reset();
    const auto start = bench::Clock::now();
    body();
    Measure result;
    result.ms = bench::millisecondsSince(start);
    result.turns = proxy.counts().turns;
    if (kTrace) {
        std::fprintf(stderr, "%s:", what);
        for (const auto& turn : proxy.turns())
            std::fprintf(stderr, " %s(%u)", operationName(turn.firstWord), unsigned(turn.bytes));
        std::fprintf(stderr, "\n");
    }
    return result;
}

struct Commands {
    Measure startup, selecionarFirst, selecionar, novo, confirmar, excluir, search;
};

// Our data layer, one command after the other as a user runs them on one workstation.
Commands ours(const Server& server, const BenchData& data, CountingProxy& proxy, const std::vector<std::uint8_t>& photo)
{
    Commands c;
    Workstation w(server.locationThrough(proxy.port(), data.file));
    c.startup = measure(proxy, "ours startup", [&] { w.startup(); });
    c.selecionarFirst = measure(proxy, "ours selecionar (first)", [&] { w.store.load(data.otherPatient); });
    c.selecionar = measure(proxy, "ours selecionar", [&] { w.store.load(data.photoPatient); });
    std::int32_t code = 0;
    c.novo = measure(proxy, "ours novo", [&] {
        code = w.store.insertStub();
        w.store.load(code);
    });
    c.confirmar = measure(proxy, "ours confirmar", [&] {
        w.store.update(code, typedPatient(code, photo));
        w.store.load(code);
    });
    c.excluir = measure(proxy, "ours excluir", [&] {
        w.store.load(code);
        if (w.store.hasConsultations(std::to_string(code)))
            throw std::runtime_error("the bench's patient has consultations");
        w.store.remove(std::to_string(code));
    });
    w.openSearchDialog();
    c.search = measure(proxy, "ours search", [&] { w.search(kSearchText); });
    if (w.dtsPacientes.rowCount() != kScreenRows)
        throw std::runtime_error("the search did not fill its first screen");
    return c;
}

Commands bare(const Server& server, const BenchData& data, CountingProxy& proxy, const std::vector<std::uint8_t>& photo)
{
    Commands c;
    BareWorkstation w(server.locationThrough(proxy.port(), data.file));
    c.startup = measure(proxy, "bare startup", [&] { w.startup(); });
    c.selecionarFirst = measure(proxy, "bare selecionar (first)", [&] { w.load(data.otherPatient); });
    c.selecionar = measure(proxy, "bare selecionar", [&] { w.load(data.photoPatient); });
    std::int32_t code = 0;
    c.novo = measure(proxy, "bare novo", [&] {
        code = w.insertStub();
        w.load(code);
    });
    c.confirmar = measure(proxy, "bare confirmar", [&] {
        w.update(code, typedPatient(code, photo));
        w.load(code);
    });
    c.excluir = measure(proxy, "bare excluir", [&] { w.remove(code); });
    w.openSearchDialog();
    c.search = measure(proxy, "bare search", [&] { w.search(forms::searchStatement(kSearchText)); });
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        toolkit::VorluApplication app(argc, argv);
        const Server server;
        const std::vector<std::uint8_t> photo = portrait();
        const BenchData data = makeDatabase(server, photo);

        CountingProxy proxy(server.host(), server.port());
        // Each run leaves before the next one is counted: what a client sends as it goes is its own.
        const auto run = [&](auto commands) {
            const Commands result = commands(server, data, proxy, photo);
            if (!proxy.waitUntilClosed(std::chrono::seconds(30)))
                throw std::runtime_error("a connection through the relay did not close");
            return result;
        };
        proxy.setDelay(kCountingDelay);
        const Commands counted = run(ours);
        const Commands baseline = run(bare);
        proxy.setDelay(kSlowNetwork);
        const Commands slow = run(ours);
        dropDatabase(server, data);
        // The counts must not depend on the delay.
        for (const auto& [counts, slowCounts] : {std::pair{counted.startup, slow.startup}, {counted.selecionar, slow.selecionar},
                                                 {counted.novo, slow.novo}, {counted.confirmar, slow.confirmar},
                                                 {counted.excluir, slow.excluir}, {counted.search, slow.search}})
            if (counts.turns != slowCounts.turns)
                std::fprintf(stderr, "bench_server: %u round trips at 5 ms, %u at 20 ms\n", unsigned(counts.turns),
                             unsigned(slowCounts.turns));

        const std::pair<const char*, Measure Commands::*> commands[] = {
            {"startup", &Commands::startup},     {"selecionar", &Commands::selecionar}, {"novo", &Commands::novo},
            {"confirmar", &Commands::confirmar}, {"excluir", &Commands::excluir},       {"search", &Commands::search},
        };
        bench::printFigure("photo_bytes", double(photo.size()), "bytes");
        bench::printFigure("selecionar_first_round_trips", double(counted.selecionarFirst.turns), "");
        bench::printFigure("selecionar_first_bare_round_trips", double(baseline.selecionarFirst.turns), "");
        for (const auto& [name, member] : commands) {
            bench::printFigure((std::string(name) + "_round_trips").c_str(), double((counted.*member).turns), "");
            bench::printFigure((std::string(name) + "_bare_round_trips").c_str(), double((baseline.*member).turns), "");
        }
        for (const auto& [name, member] : commands)
            bench::printFigure((std::string(name) + "_ms_at_20ms").c_str(), (slow.*member).ms, "ms");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_server: %s\n", error.what());
        return 1;
    }
}
