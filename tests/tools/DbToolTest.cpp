/*
 * Runs the vorlu-db command-line tool as a child process through a shell and checks its exit
 * status and printed text, and calls the seeding functions directly to check the patients they
 * add. runTool builds one shell command from an optional prefix (environment settings or a switch
 * of user), the tool's path and its arguments, then reads back whatever the redirect sends into
 * the pipe. rows and count each open their own connection and transaction on a location, so they
 * see only what has been committed. Seeded patients are checked against local tables of area codes
 * and postal-code ranges, and against the municipality list the seed draws from. SeededPatients
 * seeds one database for its whole suite, so its tests may read it but must not change it.
 */
#include "vorlu-db/Seed.h"
#include "TestDatabase.h"

#include "data/Connection.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorlu;
using vorlu::testing::TempDatabase;

namespace {

// The tool's exit code, or -1 when it did not exit normally, together with the text it printed on
// the redirected streams.
struct ToolRun {
    int status;
    std::string output;
};

// redirect: which of the tool's streams the output holds (both by default).
ToolRun runTool(const std::string& arguments, const std::string& prefix = "", const std::string& redirect = "2>&1")
{
    // Under the sanitizers, LeakSanitizer's exit-time scan of a child process sometimes dies
    // while the client library's threads wind down; the tool's work is checked for leaks
    // in-process by the tests that call it directly.
    const std::string command =
        prefix + " env ASAN_OPTIONS=detect_leaks=0 '" VORLU_DB_TOOL "' " + arguments + " " + redirect;
    // The command goes through the shell, so callers wrap locations in single quotes, and the
    // prefix can set variables or change user before the tool starts.
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer{};
    // fread returns 0 at end of stream, which ends the loop; each pass appends only the n bytes
    // actually read.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    // pclose gives a raw wait status, and WEXITSTATUS only means something when WIFEXITED holds,
    // so a run killed by a signal is reported as -1.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Each row of a query, its columns joined by "|".
std::vector<std::string> rows(const std::string& location, const std::string& sql)
{
    data::Connection connection;
    connection.setDatabaseName(location);
    // A fresh connection and transaction on each call means the rows read are those the tool or
    // seeder committed before this call.
    data::Transaction transaction(connection);
    data::Query query(connection, transaction);
    query.addSql(sql);
    query.open();
    std::vector<std::string> result;
    for (; !query.eof(); query.next()) {
        std::string row;
        for (const auto& field : query.fields())
            row += (row.empty() ? "" : "|") + field->asString();
        result.push_back(row);
    }
    return result;
}

// The whole number a query of one row and one column gives.
int count(const std::string& location, const std::string& sql)
{
    // at(0) throws when the query returns no row, and stoi throws on text that does not start with
    // a number, so either case fails the test rather than reading garbage.
    return std::stoi(rows(location, sql).at(0));
}

// The state a phone area code (DDD) belongs to, by the national numbering plan.
std::string stateOfAreaCode(int code)
{
    static const std::map<int, std::string> states = {
        {11, "SP"}, {12, "SP"}, {13, "SP"}, {14, "SP"}, {15, "SP"}, {16, "SP"}, {17, "SP"}, {18, "SP"},
        {19, "SP"}, {21, "RJ"}, {22, "RJ"}, {24, "RJ"}, {27, "ES"}, {28, "ES"}, {31, "MG"}, {32, "MG"},
        {33, "MG"}, {34, "MG"}, {35, "MG"}, {37, "MG"}, {38, "MG"}, {41, "PR"}, {42, "PR"}, {43, "PR"},
        {44, "PR"}, {45, "PR"}, {46, "PR"}, {47, "SC"}, {48, "SC"}, {49, "SC"}, {51, "RS"}, {53, "RS"},
        {54, "RS"}, {55, "RS"}, {61, "DF"}, {62, "GO"}, {63, "TO"}, {64, "GO"}, {65, "MT"}, {66, "MT"},
        {67, "MS"}, {68, "AC"}, {69, "RO"}, {71, "BA"}, {73, "BA"}, {74, "BA"}, {75, "BA"}, {77, "BA"},
        {79, "SE"}, {81, "PE"}, {82, "AL"}, {83, "PB"}, {84, "RN"}, {85, "CE"}, {86, "PI"}, {87, "PE"},
        {88, "CE"}, {89, "PI"}, {91, "PA"}, {92, "AM"}, {93, "PA"}, {94, "PA"}, {95, "RR"}, {96, "AP"},
        {97, "AM"}, {98, "MA"}, {99, "MA"}};
    // A code missing from the table gives an empty string, so a phone with an unknown code fails
    // the comparison with the patient's state.
    const auto found = states.find(code);
    return found == states.end() ? "" : found->second;
}

// The state a postal code (CEP) belongs to, by its first five digits: the postal service's
// ranges, each up to the prefix given.
std::string stateOfPostalCode(int prefix)
{
    static const std::map<int, std::string> upTo = {
        {999, ""},    {19999, "SP"}, {28999, "RJ"}, {29999, "ES"}, {39999, "MG"}, {48999, "BA"},
        {49999, "SE"}, {56999, "PE"}, {57999, "AL"}, {58999, "PB"}, {59999, "RN"}, {63999, "CE"},
        {64999, "PI"}, {65999, "MA"}, {68899, "PA"}, {68999, "AP"}, {69299, "AM"}, {69399, "RR"},
        {69899, "AM"}, {69999, "AC"}, {72799, "DF"}, {72999, "GO"}, {73699, "DF"}, {76799, "GO"},
        {76999, "RO"}, {77999, "TO"}, {78899, "MT"}, {78999, ""},  {79999, "MS"}, {87999, "PR"},
        {89999, "SC"}, {99999, "RS"}};
    // lower_bound finds the first key not below the prefix, so each key closes a range that starts
    // just after the previous key: 29500 lands on 29999 and gives ES, 1000 lands on 19999 and
    // gives SP. Prefixes up to 999 and those in the range closing at 78999 give an empty string,
    // and so does any prefix above 99999.
    const auto found = upTo.lower_bound(prefix);
    return found == upTo.end() ? "" : found->second;
}

// The municipalities with their states that the seed draws from, "UF NAME" a line.
std::set<std::string> municipalities()
{
    // The path comes from the VORLU_MUNICIPIOS macro. A file that fails to open makes getline fail
    // at once and leaves the set empty, which the size assertion in the test that reads it
    // catches.
    std::ifstream file(VORLU_MUNICIPIOS);
    std::set<std::string> result;
    for (std::string line; std::getline(file, line);) {
        // Blank lines and lines starting with '#' are skipped; every other line is kept whole, so
        // a lookup of "UF NAME" must match it exactly, including spaces and accents.
        if (!line.empty() && line.front() != '#')
            result.insert(line);
    }
    return result;
}

} // namespace

TEST(DbTool, CreateMakesADatabaseThatPassesCheck)
{
    TempDatabase folder(3, false);
    const std::string location = folder.location();
    // The tool runs as a separate process on this location, so create and check are tested the way
    // a user runs them.
    EXPECT_EQ(runTool("create '" + location + "'").status, 0);
    const ToolRun check = runTool("check '" + location + "'");
    // The tool's output goes into the failure message, so a failing check shows what the tool
    // reported.
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("ok"), std::string::npos);
}

TEST(DbTool, CreateAndCheckTakeALocationWithAccentedLetters)
{
    TempDatabase folder(3, false);
    // The folder name is given as UTF-8 bytes; std::filesystem::path and the quoted shell argument
    // pass those bytes to the tool as they are.
    const std::filesystem::path file = folder.folder() / "Gest\xC3\xA3o" / "VORLU.FDB"; // "Gestão"
    std::filesystem::create_directory(file.parent_path());
    const ToolRun create = runTool("create '" + file.string() + "'");
    EXPECT_EQ(create.status, 0) << create.output;
    // Looking the file up by the same path shows the tool stored it under exactly this byte
    // sequence.
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "stored under its UTF-8 name";
    const ToolRun check = runTool("check '" + file.string() + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("ok"), std::string::npos) << check.output;
}

TEST(DbTool, BadInputGetsOneLineAndANonZeroExit)
{
    TempDatabase db; // exists already
    // Settings whose stored location is not text.
    const auto settings = db.folder() / "settings";
    std::filesystem::create_directories(settings / "Vorlu");
    std::ofstream(settings / "Vorlu" / "registry.reg") << "Windows Registry Editor Version 5.00\n\n"
                                                          "[HKEY_CURRENT_USER\\SOFTWARE\\Vorlu\\Vorlu10]\n"
                                                          "\"CaminhoBD\"=dword:00000007\n";
    // Only the show-location case gets this prefix; every other command runs in the test runner's
    // own environment.
    const std::string withBadSettings = "env XDG_CONFIG_HOME='" + settings.string() + "'";
    // fragment is a piece of text the combined output must contain, and prefix defaults to empty
    // so most cases need only three fields.
    struct Case {
        std::string arguments;
        int status;
        const char* fragment;
        std::string prefix = "";
    };
    // In these cases exit 1 goes with a failure while doing the work, and exit 2 goes with a
    // command line the tool rejects: usage errors, an unknown command and a COUNT that is not a
    // positive whole number.
    const Case cases[] = {
        {"create '" + db.location() + "'", 1, "already exists"},
        {"check '" + (db.folder() / "missing.fdb").string() + "'", 1, "No such file or directory"},
        {"check 127.0.0.1/1:/nowhere.fdb", 1, "Unable to complete network request"},
        {"seed '" + db.location() + "' many", 2, "COUNT must be a positive whole number"},
        {"show-location", 1, "Tipo de dados inválido para 'CaminhoBD'", withBadSettings},
        {"frobnicate", 2, "unknown command 'frobnicate'; vorlu-db --help lists the commands"},
        {"create", 2, "usage: vorlu-db create LOCATION"},
        {"seed '" + db.location() + "'", 2, "usage: vorlu-db seed LOCATION COUNT"},
        {"check a b", 2, "usage: vorlu-db check LOCATION"},
        {"set-location", 2, "usage: vorlu-db set-location LOCATION"},
        {"show-location now", 2, "usage: vorlu-db show-location"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = runTool(c.arguments, c.prefix);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.fragment), std::string::npos) << run.output;
        // Counting newlines in the combined streams requires each error to take exactly one line,
        // with nothing else printed on either stream.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

TEST(DbTool, HelpAndNoArgumentsPrintTheUsage)
{
    // 2>/dev/null discards standard error, so the captured text is only what --help prints on
    // standard output.
    const ToolRun help = runTool("--help", "", "2>/dev/null"); // on standard output, exit 0
    EXPECT_EQ(help.status, 0) << help.output;
    // Redirections apply left to right: 2>&1 first points standard error at the pipe, then
    // >/dev/null moves only standard output away, so the capture holds standard error alone.
    const ToolRun bare = runTool("", "", "2>&1 >/dev/null"); // on standard error, exit 2
    EXPECT_EQ(bare.status, 2) << bare.output;
    for (const ToolRun& run : {help, bare}) {
        // Both the help text and the bare-run text must list every command with its arguments.
        for (const char* command : {"create LOCATION", "seed LOCATION COUNT", "check LOCATION",
                                    "set-location LOCATION", "show-location", "--help"}) {
            EXPECT_NE(run.output.find(std::string("vorlu-db ") + command), std::string::npos) << run.output;
        }
    }
}

TEST(DbTool, ShowLocationPrintsWhatSetLocationStored)
{
    TempDatabase folder(3, false);
    // XDG_CONFIG_HOME points the stored settings into the temporary folder, so the test starts
    // with nothing stored and leaves the runner's own settings untouched.
    const std::string asUser = "env XDG_CONFIG_HOME='" + (folder.folder() / "settings").string() + "'";
    const ToolRun none = runTool("show-location", asUser);
    EXPECT_EQ(none.status, 0) << none.output;
    // With nothing stored the command still exits 0 and just says so.
    EXPECT_NE(none.output.find("no database location is stored"), std::string::npos) << none.output;
    const ToolRun set = runTool("set-location 'servidor/3051:/srv/vorlu/vorlu.fdb'", asUser);
    EXPECT_EQ(set.status, 0) << set.output;
    // Only standard output is captured here, so the exact comparison requires the stored location
    // alone, followed by one newline.
    const ToolRun shown = runTool("show-location", asUser, "2>/dev/null");
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_EQ(shown.output, "servidor/3051:/srv/vorlu/vorlu.fdb\n");
}

TEST(DbTool, CheckNamesEveryMismatch)
{
    TempDatabase db;
    {
        // The connection is closed when this block ends, before the tool opens the database.
        data::Connection connection;
        connection.setDatabaseName(db.location());
        data::Transaction transaction(connection);
        data::Query query(connection, transaction);
        // Together these statements give check one missing column, one column of the wrong type
        // and one missing table to report.
        for (const char* ddl : {"ALTER TABLE PACIENTES DROP PAC_ETN__", "ALTER TABLE PACIENTES DROP PAC_NAS__",
                                "ALTER TABLE PACIENTES ADD PAC_NAS__ VARCHAR(10)", "DROP TABLE CONSULTAS"}) {
            query.setSql({ddl});
            query.execSql();
            // Every statement is committed before the next one runs, so all of the changes are
            // committed by the time the tool connects.
            transaction.commit();
        }
    }
    const ToolRun run = runTool("check '" + db.location() + "'");
    // Exit 1 together with all three messages shows that check reports every mismatch rather than
    // stopping at the first.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("não tem a coluna PAC_ETN__"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Campo 'PAC_NAS__' não é do tipo esperado, esperando: Date atual: String"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("a tabela CONSULTAS não existe"), std::string::npos) << run.output;
}

TEST(DbTool, SeedAddsRealisticPatientsAfterTheHighestCode)
{
    TempDatabase db;
    tools::SeedOptions options;
    options.count = 60;
    options.batch = 25; // crosses commits
    tools::seedPatients(db.location(), options);
    // Two runs of 60 give 120 rows. A highest code of 120 shows the second run numbered on from
    // the first run's highest code instead of starting over.
    tools::seedPatients(db.location(), options);
    EXPECT_EQ(count(db.location(), "SELECT COUNT(*) FROM PACIENTES"), 120);
    EXPECT_EQ(count(db.location(), "SELECT MAX(PAC_COD__) FROM PACIENTES"), 120);
    // Without photoEvery set, at least one patient must get a photo and at least one consultation
    // must exist; the exact numbers are not checked.
    EXPECT_GT(count(db.location(), "SELECT COUNT(*) FROM PACIENTES WHERE PAC_FOT__ IS NOT NULL"), 0);
    EXPECT_GT(count(db.location(), "SELECT COUNT(*) FROM CONSULTAS"), 0);
    // Masked fields in the stored form of the record screen's masks.
    EXPECT_EQ(count(db.location(), "SELECT COUNT(*) FROM PACIENTES WHERE CHAR_LENGTH(PAC_FON_1) <> 14 "
                                   "OR PAC_CEP__ NOT LIKE '__.___-___' OR PAC_CEL__ NOT LIKE '(__) ____-____'"),
              0);
    // Every patient must have one of the listed sex and ethnicity values, and must have both a
    // name and a city.
    EXPECT_EQ(count(db.location(), "SELECT COUNT(*) FROM PACIENTES WHERE PAC_SEX__ NOT IN ('MASCULINO', 'FEMININO') "
                                   "OR PAC_ETN__ NOT IN ('ASIÁTICO', 'BRANCO', 'AFRO-DESCENDENTE') "
                                   "OR PAC_NOM__ IS NULL OR PAC_CID__ IS NULL"),
              0);
}

// Demo patients without photos, seeded once for the tests that read them.
class SeededPatients : public ::testing::Test {
protected:
    // Seeding happens once, before the first test of the suite. Because every test shares the
    // result, a test that wrote to it would change what later tests see.
    static void SetUpTestSuite()
    {
        database_ = std::make_unique<TempDatabase>();
        tools::SeedOptions options;
        options.count = 400;
        options.photoEvery = 0;
        tools::seedPatients(database_->location(), options);
    }
    // Dropping the pointer after the suite's last test destroys the TempDatabase, so it does not
    // outlive the suite.
    static void TearDownTestSuite() { database_.reset(); }
    static const std::string& location() { return database_->location(); }

private:
    // The inline static member is defined inside the class. It is null outside the suite's setup
    // and teardown, so location() only works within tests of this suite.
    static inline std::unique_ptr<TempDatabase> database_;
};

TEST_F(SeededPatients, LiveInTheStateTheirPhonesAndPostalCodeSay)
{
    const std::set<std::string> known = municipalities();
    // Requiring more than 5500 entries shows the real list was read rather than an empty file;
    // ASSERT stops the test here instead of letting every row fail.
    ASSERT_GT(known.size(), 5500u);
    std::set<std::string> states;
    for (const std::string& row :
         rows(location(), "SELECT PAC_UF__, PAC_CID__, PAC_CEP__, PAC_FON_1, PAC_FON_2, PAC_CEL__ FROM PACIENTES")) {
        std::vector<std::string> column;
        std::stringstream split(row);
        // getline yields nothing after a final separator, so a row ending in an empty column gives
        // five parts and fails the size check.
        for (std::string part; std::getline(split, part, '|');)
            column.push_back(part);
        ASSERT_EQ(column.size(), 6u) << row;
        const std::string& uf = column[0];
        states.insert(uf);
        EXPECT_TRUE(known.count(uf + " " + column[1])) << row;
        const std::string& cep = column[2]; // "12.345-678"
        // cep is stored in the "12.345-678" form, so characters 0–1 and 3–5 joined give the first
        // five digits; 12345, for example, lands in the range closing at 19999.
        EXPECT_EQ(stateOfPostalCode(std::stoi(cep.substr(0, 2) + cep.substr(3, 3))), uf) << row;
        for (const std::string& phone : {column[3], column[4], column[5]}) {
            // This is the mask's stored form of an empty phone, which has no area code to check.
            if (phone != "(  )     -    ") {
                // substr(1, 2) takes the two digits inside the parentheses, so "(11) 9999-9999"
                // gives 11.
                EXPECT_EQ(stateOfAreaCode(std::stoi(phone.substr(1, 2))), uf) << row;
            }
        }
    }
    // Requiring at least 15 distinct states rules out a seed that draws from only a few of them.
    EXPECT_GE(states.size(), 15u); // drawn from the whole country
}

TEST_F(SeededPatients, AreAdultsWithNamesAndWeightsAPracticeWouldBelieve)
{
    for (const std::string& name : rows(location(), "SELECT PAC_NOM__ FROM PACIENTES")) {
        std::vector<std::string> words;
        std::stringstream split(name);
        // operator>> splits on any run of whitespace, so doubled spaces never produce empty words.
        for (std::string word; split >> word;)
            words.push_back(word);
        EXPECT_GE(words.size(), 3u) << name;
        // Turning the words into a set removes duplicates, so a name that repeats any word ends up
        // with fewer set entries and fails.
        EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), words.size()) << name;
    }
    // Seeded as of 11 December 2026: aged 18 to 85, with consultations since their inclusion.
    EXPECT_EQ(count(location(), "SELECT COUNT(*) FROM PACIENTES WHERE PAC_NAS__ IS NULL "
                                   "OR PAC_NAS__ > DATE '2008-12-11' OR PAC_NAS__ < DATE '1941-12-11'"),
              0);
    // Each consultation must fall between its patient's inclusion date and the seeding reference
    // day: none may predate the record or lie in the future.
    EXPECT_EQ(count(location(), "SELECT COUNT(*) FROM CONSULTAS C JOIN PACIENTES P ON P.PAC_COD__ = C.CON_PAC__ "
                                   "WHERE C.CON_DAT__ < P.PAC_INC__ OR C.CON_DAT__ > DATE '2026-12-11'"),
              0);
    // Comparing the value with its INTEGER cast requires whole numbers, and they must lie from 40
    // to 150.
    EXPECT_EQ(count(location(), "SELECT COUNT(*) FROM PACIENTES WHERE PAC_PES__ IS NULL "
                                   "OR PAC_PES__ < 40 OR PAC_PES__ > 150 OR PAC_PES__ <> CAST(PAC_PES__ AS INTEGER)"),
              0);
    // The averages are cast to INTEGER so count() can parse them; the checks only bound them and
    // require the women's average to be below the men's.
    const int women = count(location(), "SELECT CAST(AVG(PAC_PES__) AS INTEGER) FROM PACIENTES WHERE PAC_SEX__ = 'FEMININO'");
    const int men = count(location(), "SELECT CAST(AVG(PAC_PES__) AS INTEGER) FROM PACIENTES WHERE PAC_SEX__ = 'MASCULINO'");
    EXPECT_GE(women, 55);
    EXPECT_LT(women, men);
    EXPECT_LE(men, 95);
    // E-mail addresses of ASCII letters, whatever accents the name has.
    EXPECT_EQ(count(location(), "SELECT COUNT(*) FROM PACIENTES "
                                   "WHERE PAC_EMA__ NOT SIMILAR TO '[a-z]+.[a-z]+[0-9]+@exemplo.com.br'"),
              0);
}

TEST(DbTool, SeedingIsTheSameForTheSameOptions)
{
    // Ordering by PAC_COD__ lets the two results be compared row by row; without it the engine may
    // return rows in any order.
    const std::string sql = "SELECT PAC_NOM__, PAC_NAS__, PAC_PES__, PAC_CID__, PAC_UF__, PAC_CEP__, PAC_CEL__, "
                            "PAC_EMA__ FROM PACIENTES ORDER BY PAC_COD__";
    tools::SeedOptions options;
    options.count = 50;
    TempDatabase first;
    tools::seedPatients(first.location(), options);
    TempDatabase second;
    tools::seedPatients(second.location(), options);
    // Identical rows from two fresh databases mean nothing the seed picks for these columns
    // depends on the run or on the database it writes to.
    EXPECT_EQ(rows(first.location(), sql), rows(second.location(), sql));
}

TEST(DbTool, WorksForAnOrdinaryUserAfterRootHasUsedTheEngine)
{
    // Switching to another user needs root, and setpriv does the switch; when either is missing
    // the test is skipped rather than failed.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the tool as another user";
    if (std::system("command -v setpriv >/dev/null") != 0)
        GTEST_SKIP() << "setpriv is missing";
    // The engine's default lock folder, as root leaves it after any embedded use.
    TempDatabase rootDb;
    // A fresh folder with every permission granted lets the unprivileged user create its database
    // there.
    const auto folder = std::filesystem::temp_directory_path() / vorlu::testing::uniqueName("vorlu-nobody");
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string location = (folder / "user.fdb").string();
    // FIREBIRD_LOCK and XDG_RUNTIME_DIR are unset so that neither can steer the tool away from the
    // default lock folder rootDb has just used.
    const std::string asNobody =
        "env -u FIREBIRD_LOCK -u XDG_RUNTIME_DIR HOME=" + folder.string() +
        " setpriv --reuid=nobody --regid=nogroup --clear-groups";
    const ToolRun created = runTool("create '" + location + "'", asNobody);
    EXPECT_EQ(created.status, 0) << created.output;
    const ToolRun checked = runTool("check '" + location + "'", asNobody);
    EXPECT_EQ(checked.status, 0) << checked.output;
    // A failed EXPECT does not end the test, so this cleanup still runs after an earlier failure.
    std::filesystem::remove_all(folder);
}
