// vorlu-db: creates, fills and checks the database the program works on. The program itself
// never creates a table (the other modules of the system own the schema); this tool stands in
// for them in installations, demos and tests.

#include "vorlu-db/Seed.h"
#include "data/Connection.h"
#include "data/Schema.h"
#include "platform/WholeNumber.h"
#include "settings/Registro.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed to stderr with exit code 2 when no command is given, and to stdout with 0 for --help.
constexpr const char* kUsage =
    "usage:\n"
    "  vorlu-db create LOCATION        a new database with the patient tables\n"
    "  vorlu-db seed LOCATION COUNT    adds COUNT demo patients\n"
    "  vorlu-db check LOCATION         tells whether the database is what the program expects\n"
    "  vorlu-db set-location LOCATION  points the program of the current user at LOCATION\n"
    "  vorlu-db show-location          prints where the program of the current user looks\n"
    "  vorlu-db --help                 prints this text\n"
    "LOCATION: a local file (/path/file.fdb) or a server location (host:/path/file.fdb,\n"
    "host/port:/path/file.fdb)\n";

// A command used the wrong way: one line naming its right use.
int misuse(const std::string& message)
{
    // Exit code 2 marks wrong use; failures while a command runs return 1 instead.
    std::cerr << "vorlu-db: " << message << "\n";
    return 2;
}

// Firebird's messages have several lines; a command-line tool answers in one.
std::string oneLine(std::string text)
{
    // Line breaks become ';' first, so "line1\nline2" turns into "line1;line2".
    for (auto& c : text)
        if (c == '\n' || c == '\r')
            c = ';';
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Then a space is added after each ';' that is not already followed by one, which gives
        // "line1; line2".
        if (text[i] == ';' && i + 1 < text.size() && text[i + 1] != ' ')
            out += ' ';
    }
    return out;
}

// A location without a host part names a file on this machine.
bool isLocalPath(const std::string& location)
{
    const auto colon = location.find(':');
    // "host:/path/file.fdb" has its colon at 4 and is remote, "/path/file.fdb" has none, and
    // "C:\x.fdb" has a colon at 1 followed by more text, so both of these are local.
    return colon == std::string::npos || (colon == 1 && location.size() > 2); // C:\... on Windows
}

int create(const std::string& location)
{
    // Only a local file can be tested for existence here; a server location goes straight to
    // createSchema.
    if (isLocalPath(location) && std::filesystem::exists(location)) {
        std::cerr << "vorlu-db: " << location << " already exists; nothing was changed\n";
        return 1;
    }
    vorlu::data::createSchema(location);
    std::cout << "created " << location << "\n";
    return 0;
}

int seed(const std::string& location, std::string_view countText)
{
    // A count that cannot be parsed falls back to 0 and is rejected together with an explicit 0.
    const std::uint64_t count = vorlu::platform::parseWholeNumber<std::uint64_t>(countText).value_or(0);
    if (count == 0) {
        std::cerr << "vorlu-db: COUNT must be a positive whole number, not '" << countText << "'\n";
        return 2;
    }
    vorlu::tools::SeedOptions options;
    options.count = count;
    options.progress = [count](std::uint64_t done) {
        // Only large runs show progress, each report overwriting the last on one line through
        // "\r", and the newline after the run ends that line.
        if (count >= 100000)
            std::cerr << "\r" << done << " / " << count << std::flush;
    };
    vorlu::tools::seedPatients(location, options);
    if (count >= 100000)
        std::cerr << "\n";
    std::cout << "added " << count << " patients to " << location << "\n";
    return 0;
}

int check(const std::string& location)
{
    vorlu::data::Connection connection;
    connection.setDatabaseName(location);
    connection.open();
    // Each problem is printed on its own line, and any problem makes the exit code 1.
    const auto problems = vorlu::data::checkSchema(connection);
    for (const auto& problem : problems)
        std::cout << location << ": " << problem << "\n";
    if (problems.empty())
        std::cout << location << ": ok (dialect " << connection.databaseDialect() << ")\n";
    return problems.empty() ? 0 : 1;
}

int showLocation()
{
    const std::string location =
        vorlu::settings::LeRegistro(vorlu::settings::kSettingsKey, vorlu::settings::kDatabaseLocationValue);
    // An empty stored location is reported on stderr but still returns 0.
    if (location.empty())
        std::cerr << "vorlu-db: no database location is stored for this user\n";
    else
        std::cout << location << "\n";
    return 0;
}

int setLocation(const std::string& location)
{
    vorlu::settings::setDatabaseLocation(location);
    std::cout << "CaminhoBD = " << location << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    struct ClientShutdown {
        // The destructor runs on every return from main, including usage errors and caught
        // exceptions, so the database client is always shut down.
        ~ClientShutdown() { vorlu::data::shutdownDatabaseClient(); }
    } shutdownAtExit;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // Each command with the arguments it takes after its name.
    struct Command {
        const char* name;
        const char* arguments;
    };
    static const Command commands[] = {
        {"create", "LOCATION"}, {"seed", "LOCATION COUNT"}, {"check", "LOCATION"},
        {"set-location", "LOCATION"}, {"show-location", ""},
    };
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << kUsage;
        return 0;
    }
    const Command* command = nullptr;
    for (const auto& c : commands) {
        if (name == c.name)
            command = &c;
    }
    if (!command)
        return misuse("unknown command '" + name + "'; vorlu-db --help lists the commands");
    const std::string_view expected = command->arguments;
    // The argument count is the number of space-separated words in the Command entry, so "LOCATION
    // COUNT" needs 2 and "" needs 0.
    const size_t wanted = expected.empty() ? 0 : std::count(expected.begin(), expected.end(), ' ') + 1;
    // Too many arguments are rejected as well as too few, and the reply is the command's usage
    // line.
    if (args.size() - 1 != wanted)
        return misuse(std::string("usage: vorlu-db ") + command->name + (wanted ? " " : "") + command->arguments);
    try {
        if (name == "create")
            return create(args[1]);
        if (name == "seed")
            return seed(args[1], args[2]);
        if (name == "check")
            return check(args[1]);
        if (name == "set-location")
            return setLocation(args[1]);
        // Reached only for show-location, the one name that the lookup and the argument check let
        // through without matching a test above.
        return showLocation();
    } catch (const std::exception& error) {
        // Any std::exception from a command, database errors included, becomes one line on stderr
        // and exit code 1.
        std::cerr << "vorlu-db: " << oneLine(error.what()) << "\n";
        return 1;
    }
}
