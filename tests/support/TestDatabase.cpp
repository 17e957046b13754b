/*
 * Implements the test database helpers. TempDatabase makes an embedded database with the schema in
 * a temporary folder of its own. ServerDatabase makes one on the shared loopback server named by
 * environment variables. PrivateServer drives a control script to start, kill, restart and stop a
 * server of its own. Every file and folder name comes from uniqueName, so concurrent test
 * processes and repeated tests in one process do not collide. The destructors remove what their
 * constructors made and swallow errors, so cleanup never throws.
 */
#include "TestDatabase.h"

#include "data/Schema.h"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace vorlu::testing {

// Joins the process id, the steady clock's tick count and a per-process counter. The pid separates
// processes, and the counter separates two calls in the same tick, e.g. "vorlu-test-4321-987654-0"
// then "vorlu-test-4321-987654-1".
std::string uniqueName(const std::string& prefix)
{
    static std::atomic<int> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(now) + "-" + std::to_string(counter++);
}

// Dropping and re-adding the column moves it to the end, so the third statement puts it back at
// position 7.
std::vector<std::string> floatWeightStatements()
{
    return {"ALTER TABLE PACIENTES DROP PAC_PES__", "ALTER TABLE PACIENTES ADD PAC_PES__ FLOAT",
            "ALTER TABLE PACIENTES ALTER PAC_PES__ POSITION 7"};
}

TempDatabase::TempDatabase(int dialect, bool withSchema)
{
    folder_ = std::filesystem::temp_directory_path() / uniqueName("vorlu-test");
    std::filesystem::create_directories(folder_);
    location_ = (folder_ / "test.fdb").string();
    // Without the schema only the folder exists; location_ then names a file that has not been
    // created.
    if (withSchema)
        data::createSchema(location_, dialect);
}

TempDatabase::~TempDatabase()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool TestServer::available()
{
    const char* address = std::getenv("VORLU_TEST_SERVER");
    // An unset and an empty variable both mean no server.
    return address && *address;
}

bool TestServer::required()
{
    const char* value = std::getenv("VORLU_REQUIRE_SERVER");
    // Any non-empty value other than "0" makes the server required.
    return value && *value && std::string(value) != "0";
}

// Builds a string from the variable's value, so callers check available() first.
std::string TestServer::address() { return std::getenv("VORLU_TEST_SERVER"); }

std::string TestServer::databaseFolder()
{
    const char* folder = std::getenv("VORLU_TEST_SERVER_DIR");
    // With the variable unset or empty, the local temporary folder is used.
    return folder && *folder ? folder : std::filesystem::temp_directory_path().string();
}

PrivateServer::PrivateServer()
{
    folder_ = (std::filesystem::temp_directory_path() / uniqueName("vorlu-server")).string();
    const char* script = std::getenv("VORLU_TEST_SERVER_CONTROL");
    if (!script || !*script)
        throw std::runtime_error("VORLU_TEST_SERVER_CONTROL (scripts/fbserver) is not set");
    // Script and folder are single-quoted for the shell; the start verb is read for one line of
    // output, the port.
    const std::string command = std::string("'") + script + "' start '" + folder_ + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[64] = {};
    // No pipe or no first line means the server did not start; the pipe is still closed before
    // throwing.
    if (!pipe || !std::fgets(buffer, sizeof buffer, pipe)) {
        if (pipe)
            pclose(pipe);
        throw std::runtime_error("could not start a private test server");
    }
    pclose(pipe);
    port_ = std::string(buffer);
    // Strips the line ending that fgets keeps, so port_ can go straight into a location.
    while (!port_.empty() && (port_.back() == '\n' || port_.back() == '\r'))
        port_.pop_back();
}

PrivateServer::~PrivateServer()
{
    // A failed stop is ignored so the destructor never throws and the folder is removed anyway.
    try {
        control("stop");
    } catch (...) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string PrivateServer::createDatabase(const std::string& name)
{
    const std::string location = "127.0.0.1/" + port_ + ":" + folder_ + "/db/" + name;
    data::createSchema(location);
    return location;
}

void PrivateServer::kill() { control("kill"); }
void PrivateServer::restart() { control("restart"); }

void PrivateServer::control(const std::string& verb)
{
    // Output is discarded; only the exit status decides success.
    const std::string command =
        std::string("'") + std::getenv("VORLU_TEST_SERVER_CONTROL") + "' " + verb + " '" + folder_ + "' >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("could not " + verb + " the private test server");
}

ServerDatabase::ServerDatabase()
{
    // The bare path is kept apart from the location so the destructor can delete the file
    // directly.
    path_ = TestServer::databaseFolder() + "/" + uniqueName("server") + ".fdb";
    location_ = TestServer::address() + ":" + path_;
    data::createSchema(location_);
}

ServerDatabase::~ServerDatabase()
{
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

} // namespace vorlu::testing
