/*
 * Test helpers that point the per-user settings at a temporary folder through XDG_CONFIG_HOME,
 * read and write the program's settings key through the platform registry, and build date-times as
 * day counts. TempSettings must be alive while the other helpers run, so that they touch only the
 * temporary registry file. storeText goes through the program's own writer. storeNumber edits the
 * registry document directly so that a number can be planted.
 */
#include "app/StartupTestSupport.h"

#include "platform/ConfigPaths.h"
#include "platform/Registry.h"
#include "platform/RegistryDocument.h"
#include "settings/Registro.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QtGlobal>

#include <ctime>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vorlu::testing {

TempSettings::TempSettings()
{
    if (!folder_.isValid())
        throw std::runtime_error("no temporary folder for the settings");
    // The old value is saved only when it is set, so the destructor can tell unset from empty and
    // restore exactly that.
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        previous_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit());
}

TempSettings::~TempSettings()
{
    if (previous_)
        qputenv("XDG_CONFIG_HOME", *previous_);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

std::filesystem::path TempSettings::registryFile() const
{
    return platform::registryFilePath();
}

std::filesystem::path TempSettings::placementFile() const
{
    return platform::placementFilePath();
}

std::vector<std::filesystem::path> setAsideCopies(const std::filesystem::path& file)
{
    std::vector<std::filesystem::path> copies;
    const std::string prefix = file.filename().string() + ".ilegivel-";
    std::error_code error;
    // With an error_code, a missing folder gives an end iterator instead of throwing, so the
    // result is an empty vector.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (entry.path().filename().string().starts_with(prefix))
            copies.push_back(entry.path());
    }
    return copies;
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool permissionsBind()
{
    // Root passes permission checks, so tests that rely on unreadable files cannot hold under euid
    // 0.
    return ::geteuid() != 0;
}

bool settingsKeyExists()
{
    return platform::systemRegistry()->openKey(platform::RegistryRoot::CurrentUser, settings::kSettingsKey,
                                               platform::RegistryAccess::ReadOnly, false)
           != nullptr;
}

std::optional<std::string> storedText(std::string_view valueName)
{
    const auto key = platform::systemRegistry()->openKey(platform::RegistryRoot::CurrentUser, settings::kSettingsKey,
                                                         platform::RegistryAccess::ReadOnly, false);
    if (!key)
        return std::nullopt;
    const auto value = key->readValue(valueName);
    if (!value)
        return std::nullopt;
    return platform::registryValueText(value, valueName);
}

void storeText(std::string_view valueName, std::string_view text)
{
    settings::GravaRegistro(settings::kSettingsKey, true, valueName, text);
}

void storeNumber(std::string_view valueName, unsigned number)
{
    const std::filesystem::path file = platform::registryFilePath();
    std::string text;
    // A missing or empty file yields a fresh document instead of parsing empty input.
    if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        text = content.str();
    }
    platform::RegistryDocument document =
        text.empty() ? platform::RegistryDocument() : platform::RegistryDocument::parse(text, file.string());
    // The value is stored as a DWORD, not as text.
    document.create(platform::RegistryRoot::CurrentUser, settings::kSettingsKey)
        .set(valueName, platform::RegistryValue::dword(number));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << document.serialize();
}

void flushDeferredDeletes()
{
    // With a null receiver, pending deleteLater deletions run for every object without an event
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double dateTimeOf(int year, int month, int day, int hour, int minute, int second)
{
    // Days since 30 December 1899 plus the fraction of the day: 1 January 1900 at 12:00 gives 2 +
    // 43200/86400 = 2.5.
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

void reloadTimeZone()
{
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
}

double workstationNow()
{
    // Reloading first makes localtime_r honour a TZ the test has just changed.
    reloadTimeZone();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0.
    return dateTimeOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace vorlu::testing
