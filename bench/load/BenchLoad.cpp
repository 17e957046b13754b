// bench_load: workstations on one database of the loopback server, each through the record
// screen's own statement unit (PatientStore) on a connection and transaction of its own, in a
// thread of its own, creating and changing patients with colliding codes: "Novo" (the next code
// and its stub, which other workstations reach at the same moment), a realistic record with a
// photo now and then, the save; changes of its own patients; loads of others'; some edits
// cancelled, some patients deleted. A workstation changes only patients it created, so what
// the database must hold at the end is known: every row a workstation committed, as it last
// saved it, read back from a fresh connection; and no other row.
//
//   bench_load [--seconds N] [--workstations N]   (default 60 seconds, 10 workstations)
//
// The server is the tests' (VORLU_TEST_SERVER, VORLU_TEST_SERVER_DIR) or, without them, one of
// the run's own started with scripts/fbserver. The baseline is one workstation alone on the
// same database for a tenth of the time. Exits non-zero when a row was lost or is extra, or a
// workstation failed in a way that is not the server refusing a statement.

#include "common/BenchSupport.h"

#include "assets/Cidades.h"
#include "data/Connection.h"
#include "data/DatabaseError.h"
#include "data/FormatSettings.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Transaction.h"
#include "forms/paciente/store/PatientRecord.h"
#include "forms/paciente/store/PatientStore.h"
#include "photo/JpegCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace vorlu;
using forms::paciente::Bytes;
using forms::paciente::PatientRecord;
using forms::paciente::PatientStore;

namespace {

struct Options {
    int seconds = 60;
    int workstations = 10;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seconds" || arg == "--workstations") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value < 1)
                throw std::invalid_argument(arg + " takes a whole number from 1");
            (arg == "--seconds" ? options.seconds : options.workstations) = value;
        } else {
            throw std::invalid_argument("usage: bench_load [--seconds N] [--workstations N]");
        }
    }
    return options;
}

// ---- the server ----------------------------------------------------------------------------

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The tests' loopback server when the environment names one, else a server of this run's own.
class BenchServer {
public:
    BenchServer()
    {
        address_ = environment("VORLU_TEST_SERVER");
        if (!address_.empty()) {
            folder_ = environment("VORLU_TEST_SERVER_DIR");
            if (folder_.empty())
                folder_ = std::filesystem::temp_directory_path().string();
            return;
        }
        script_ = environment("VORLU_TEST_SERVER_CONTROL");
        if (script_.empty())
            script_ = VORLU_FBSERVER_SCRIPT;
        own_ = std::string(VORLU_BENCH_DATA_DIR) + "/load-server-" + std::to_string(getpid());
        std::filesystem::create_directories(VORLU_BENCH_DATA_DIR);
        std::cerr << "starting a loopback server in " << own_ << "\n";
        FILE* pipe = popen(("'" + script_ + "' start '" + own_ + "'").c_str(), "r");
        char port[32] = {};
        const bool started = pipe && std::fgets(port, sizeof port, pipe);
        if (pipe)
            pclose(pipe);
        std::string text = started ? port : "";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.empty())
            throw std::runtime_error("could not start a loopback Firebird server with " + script_);
        address_ = "127.0.0.1/" + text;
        folder_ = own_ + "/db";
    }

    ~BenchServer()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
        if (own_.empty())
            return;
        if (std::system(("'" + script_ + "' stop '" + own_ + "'").c_str()) != 0)
            std::cerr << "could not stop the server in " << own_ << "\n";
        std::error_code ignored;
        std::filesystem::remove_all(own_, ignored);
    }

    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    std::string createDatabase()
    {
        path_ = folder_ + "/bench-load-" + std::to_string(getpid()) + ".fdb";
        const std::string location = address_ + ":" + path_;
        data::createSchema(location);
        return location;
    }

private:
    std::string address_;
    std::string folder_;
    std::string script_;
    std::string own_;
    std::string path_;
};

// ---- realistic patients --------------------------------------------------------------------

// What a save stores for the photo: the blank photo's JPEG, or now and then a phone-sized photo.
struct Photos {
    Bytes blank;
    std::vector<Bytes> pictures;
};

Photos makePhotos()
{
    Photos photos;
    photo::JpegCodec codec;
    codec.write(photo::RgbImage(150, 198, photo::Rgb{240, 240, 240}), photos.blank);
    std::mt19937 noise(3);
    for (int p = 0; p < 3; ++p) {
        photo::RgbImage image(480, 640, photo::Rgb{});
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int grain = int(noise() % 24);
                image.setPixel(x, y, photo::Rgb{std::uint8_t((x / 2 + p * 60 + grain) % 256),
                                                std::uint8_t((y / 3 + grain) % 256),
                                                std::uint8_t((x + y) / 5 % 256)});
            }
        photos.pictures.emplace_back();
        codec.write(image, photos.pictures.back());
    }
    return photos;
}

template <class T, std::size_t N>
const T& pick(std::mt19937& random, const T (&items)[N])
{
    return items[random() % N];
}

std::string digits(std::mt19937& random, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += char('0' + random() % 10);
    return out;
}

std::string phone(std::mt19937& random)
{
    if (random() % 4 == 0)
        return "(  )     -    "; // never typed
    return "(" + digits(random, 2) + ") " + digits(random, 4) + "-" + digits(random, 4);
}

// Fills every field the record screen saves with what a receptionist types; the code and the
// inclusion date stay as loaded.
void fillPatient(PatientRecord& record, std::mt19937& random, const Photos& photos)
{
    static const char* const kFirst[] = {"MARIA", "JOÃO", "ANA", "JOSÉ", "MÁRCIA", "LUÍS", "CONCEIÇÃO", "PEDRO",
                                          "LÚCIA", "ANTÔNIO", "BEATRIZ", "RAÍ"};
    static const char* const kLast[] = {"SILVA", "SOUZA", "D'ÁVILA", "ARAÚJO", "GONÇALVES", "FALCÃO", "PEREIRA",
                                         "MÜLLER", "NÓBREGA", "ASSUNÇÃO"};
    static const char* const kStreets[] = {"RUA DAS FLORES", "AV. JOÃO NAVES DE ÁVILA", "RUA SÃO PAULO",
                                            "TRAVESSA DO CAFÉ", "ALAMEDA DOS IPÊS"};
    static const char* const kDistricts[] = {"CENTRO", "SANTA MÔNICA", "TIBERY", "JARDIM KARAÍBA", "LÍDICE"};
    static const char* const kStates[] = {"MG", "SP", "GO", "RJ", "BA", "PR", "EX"};
    static const char* const kPlans[] = {"PARTICULAR", "PLANO VIDA", "SAÚDE MAIS", ""};
    static const char* const kRemarks[] = {
        "ALÉRGICO A AMENDOIM\r\nRETORNO EM 30 DIAS",
        "VITAMINA D 50 µg POR SEMANA",
        "INDICADA PELA DRA. INÊS; PREFERE HORÁRIO À TARDE",
        "",
        // Text another module wrote with bytes Windows-1252 leaves unassigned.
        "OBS\u0081 \u008D\u008F\u0090\u009D",
    };
    static const char* const kSexes[] = {"MASCULINO", "FEMININO"};
    static const char* const kEthnicities[] = {"ASIÁTICO", "BRANCO", "AFRO-DESCENDENTE"};

    const auto cities = assets::cidades();
    const std::string first = pick(random, kFirst);
    const std::string last = pick(random, kLast);
    record.setText("PAC_NOM__", first + " " + pick(random, kLast) + " " + last);
    record.setText("PAC_SEX__", pick(random, kSexes));
    record.setText("PAC_ETN__", pick(random, kEthnicities));
    record.setDate("PAC_NAS__", data::DateTime(14611 + random() % 29220)); // 1940 to 2020
    record.setNumber("PAC_PES__", random() % 5 == 0 ? std::nullopt : std::optional<double>(40 + random() % 81));
    record.setText("PAC_END__", std::string(pick(random, kStreets)) + ", " + std::to_string(1 + random() % 3000));
    record.setText("PAC_CID__", cities[1 + random() % (cities.size() - 1)]);
    record.setText("PAC_UF__", pick(random, kStates));
    record.setText("PAC_BAI__", pick(random, kDistricts));
    record.setText("PAC_CEP__", digits(random, 2) + "." + digits(random, 3) + "-" + digits(random, 3));
    record.setText("PAC_FON_1", phone(random));
    record.setText("PAC_FON_2", phone(random));
    record.setText("PAC_FON_3", phone(random));
    record.setText("PAC_CEL__", phone(random));
    std::string email = first + "." + last + "@exemplo.com.br";
    std::transform(email.begin(), email.end(), email.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    record.setText("PAC_EMA__", email);
    record.setText("PAC_CON__", pick(random, kPlans));
    record.setText("PAC_OBS_C", pick(random, kRemarks));
    record.setBytes("PAC_FOT__", random() % 4 == 0 ? photos.pictures[random() % photos.pictures.size()] : photos.blank);
}

// ---- one workstation -----------------------------------------------------------------------

struct Workstation {
    std::map<std::int32_t, PatientRecord> committed; // its patients, as it last saved them
    std::vector<double> saveMs;                       // Confirmar: the update, the commit, the reload
    std::vector<std::string> refusals;                // the server's text, once each
    int novos = 0;
    int cancelled = 0;
    int deleted = 0;
    std::string failure; // what stopped it, when it was not a refusal
};

class Run {
public:
    Run(std::string location, std::uint32_t seed, const Photos& photos, Workstation& out)
        : location_(std::move(location)), random_(seed), photos_(photos), out_(out)
    {
        database_.setDatabaseName(location_);
        database_.setDefaultTransaction(&transaction_);
    }

    void until(bench::Clock::time_point deadline)
    {
        try {
            while (bench::Clock::now() < deadline) {
                const unsigned roll = random_() % 100;
                if (out_.committed.empty() || roll < 40)
                    novo();
                else if (roll < 80)
                    change();
                else if (roll < 95)
                    lookAtAnother();
                else
                    remove();
            }
            if (transaction_.active())
                transaction_.rollback();
        } catch (const std::exception& error) {
            out_.failure = error.what();
        }
    }

private:
    // The server refused: the command stops with its text, as on the screen, and the user cancels.
    template <class Command>
    void refusable(Command command)
    {
        try {
            command();
        } catch (const data::DataError&) {
            throw; // our own layer refused what the workload made: a fault of the bench or the program
        } catch (const std::logic_error&) {
            throw;
        } catch (const std::exception& error) {
            out_.refusals.push_back(error.what());
            if (transaction_.active())
                transaction_.rollback();
            typing(5, 20); // reading the message
        }
    }

    void save(std::int32_t code, const PatientRecord& record)
    {
        const auto start = bench::Clock::now();
        store_.update(code, record);
        store_.load(code);
        out_.saveMs.push_back(bench::millisecondsSince(start));
        out_.committed[code] = record;
    }

    // The receptionist typing while the row is held: other workstations meet it meanwhile.
    void typing(unsigned fromMs, unsigned toMs)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(fromMs + random_() % (toMs - fromMs + 1)));
    }

    bool cancels(unsigned percent)
    {
        if (random_() % 100 >= percent)
            return false;
        transaction_.rollback();
        ++out_.cancelled;
        return true;
    }

    void novo()
    {
        refusable([&] {
            const std::int32_t code = store_.insertStub();
            ++out_.novos;
            PatientRecord record = store_.load(code);
            fillPatient(record, random_, photos_);
            typing(5, 25);
            if (!cancels(15))
                save(code, record);
        });
    }

    std::int32_t oneOfMine()
    {
        auto it = out_.committed.begin();
        std::advance(it, random_() % out_.committed.size());
        return it->first;
    }

    void change()
    {
        refusable([&] {
            const std::int32_t code = oneOfMine();
            PatientRecord record = store_.load(code);
            if (!store_.loaded())
                throw std::logic_error("patient " + std::to_string(code) + " is gone before its change");
            record.setText("PAC_FON_1", phone(random_));
            record.setNumber("PAC_PES__", 40 + random_() % 81 + (random_() % 2 ? 0.5 : 0.0));
            if (random_() % 3 == 0)
                record.setText("PAC_NOM__", record.text("PAC_NOM__").substr(0, 80) + " µ");
            if (random_() % 5 == 0)
                record.setBytes("PAC_FOT__", photos_.pictures[random_() % photos_.pictures.size()]);
            typing(2, 12);
            if (!cancels(10))
                save(code, record);
        });
    }

    void lookAtAnother()
    {
        refusable([&] { store_.load(std::int32_t(1 + random_() % 2000)); });
    }

    void remove()
    {
        refusable([&] {
            const std::int32_t code = oneOfMine();
            const std::string text = std::to_string(code);
            if (store_.hasConsultations(text))
                return;
            store_.remove(text);
            out_.committed.erase(code);
            ++out_.deleted;
        });
    }

    std::string location_;
    std::mt19937 random_;
    const Photos& photos_;
    Workstation& out_;
    data::Connection database_;
    data::Transaction transaction_{database_};
    PatientStore store_{database_, transaction_};
};

void runWorkstations(const std::string& location, const Photos& photos, std::vector<Workstation>& stations,
                     std::uint32_t firstSeed, int seconds)
{
    const auto deadline = bench::Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < stations.size(); ++i)
        threads.emplace_back([&, i] { Run(location, firstSeed + std::uint32_t(i), photos, stations[i]).until(deadline); });
    for (std::thread& thread : threads)
        thread.join();
}

// ---- the final state -----------------------------------------------------------------------

struct Check {
    int lost = 0;  // committed rows missing, or with a field other than saved
    int extra = 0; // rows no workstation committed
};

Check checkDatabase(const std::string& location, const std::vector<const Workstation*>& stations)
{
    data::Connection fresh;
    fresh.setDatabaseName(location);
    data::Transaction transaction(fresh);
    fresh.setDefaultTransaction(&transaction);
    PatientStore store(fresh, transaction);
    Check check;
    std::set<std::int32_t> expected;
    for (const Workstation* station : stations) {
        for (const auto& [code, saved] : station->committed) {
            expected.insert(code);
            const PatientRecord stored = store.load(code);
            if (store.loaded() && stored == saved)
                continue;
            ++check.lost;
            std::cerr << "patient " << code << (store.loaded() ? " differs from what was saved" : " is missing") << "\n";
        }
    }
    data::Query codes(fresh, transaction);
    codes.addSql("SELECT PAC_COD__ FROM PACIENTES");
    codes.open();
    for (; !codes.eof(); codes.next()) {
        const std::int32_t code = codes.fieldByName("PAC_COD__").asInteger();
        if (!expected.count(code)) {
            ++check.extra;
            std::cerr << "patient " << code << " is stored but no workstation committed it\n";
        }
    }
    codes.close();
    transaction.commit();
    return check;
}

// Refusals grouped by text, the numbers in it (codes, key values) left out.
std::map<std::string, int> refusalTexts(const std::vector<Workstation>& stations)
{
    static const std::regex number("[0-9]+");
    std::map<std::string, int> texts;
    for (const Workstation& station : stations)
        for (std::string text : station.refusals) {
            std::replace(text.begin(), text.end(), '\n', ' ');
            ++texts[std::regex_replace(text, number, "#")];
        }
    return texts;
}

std::vector<double> allSaves(const std::vector<Workstation>& stations)
{
    std::vector<double> saves;
    for (const Workstation& station : stations)
        saves.insert(saves.end(), station.saveMs.begin(), station.saveMs.end());
    return saves;
}

int total(const std::vector<Workstation>& stations, int Workstation::*count)
{
    int sum = 0;
    for (const Workstation& station : stations)
        sum += station.*count;
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
    data::setDecimalSeparator(',');

    int status = 0;
    {
        BenchServer server;
        const std::string location = server.createDatabase();
        const Photos photos = makePhotos();

        // The baseline: one workstation alone, the same workload.
        std::vector<Workstation> alone(1);
        runWorkstations(location, photos, alone, 1, std::max(1, options.seconds / 10));

        std::vector<Workstation> stations(static_cast<std::size_t>(options.workstations));
        runWorkstations(location, photos, stations, 100, options.seconds);

        std::vector<const Workstation*> everyone{&alone[0]};
        for (const Workstation& station : stations)
            everyone.push_back(&station);
        int failed = 0;
        for (const Workstation* station : everyone)
            if (!station->failure.empty()) {
                ++failed;
                std::cerr << "a workstation stopped: " << station->failure << "\n";
            }
        const Check check = checkDatabase(location, everyone);
        const std::vector<double> saves = allSaves(stations);
        const std::map<std::string, int> texts = refusalTexts(stations);

        bench::printFigure("workstations", options.workstations, "");
        bench::printFigure("seconds", options.seconds, "s");
        bench::printFigure("photo_bytes", double(photos.pictures[0].size()), "bytes");
        bench::printFigure("save_alone_p95_ms", bench::percentile(allSaves(alone), 0.95), "ms");
        bench::printFigure("novos", total(stations, &Workstation::novos), "");
        bench::printFigure("cancelled", total(stations, &Workstation::cancelled), "");
        bench::printFigure("deleted", total(stations, &Workstation::deleted), "");
        std::size_t refused = 0;
        for (const auto& [text, count] : texts)
            refused += std::size_t(count);
        bench::printFigure("refused", double(refused), "");
        for (const auto& [text, count] : texts)
            std::printf("refused_text = %d %s\n", count, text.c_str());
        bench::printFigure("failed_workstations", failed, "");
        bench::printFigure("saves", double(saves.size()), "");
        bench::printFigure("save_p95_ms", bench::percentile(saves, 0.95), "ms");
        bench::printFigure("extra_rows", check.extra, "");
        bench::printFigure("lost_rows", check.lost, "");
        if (check.lost || check.extra || failed || saves.empty())
            status = 1;
    }
    data::shutdownDatabaseClient();
    return status;
}
