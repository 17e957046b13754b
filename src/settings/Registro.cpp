/*
 * Reads and writes text values under the current user's hive. Each overload without a Registry
 * gets the system registry and forwards to the overload that takes one, which does the work.
 * readStartupLocation wraps the read of the database location: an unreadable store file becomes an
 * empty location plus the path of a set-aside copy.
 */
#include "settings/Registro.h"

#include "platform/SetAside.h"

namespace vorlu::settings {

using platform::RegistryAccess;
using platform::RegistryRoot;

std::string LeRegistro(std::string_view keyPath, std::string_view valueName)
{
    auto registry = platform::systemRegistry();
    return LeRegistro(*registry, keyPath, valueName);
}

std::string LeRegistro(platform::Registry& registry, std::string_view keyPath, std::string_view valueName)
{
    const auto key = registry.openKey(RegistryRoot::CurrentUser, keyPath, RegistryAccess::Full, false);
    // A key that does not open gives "" rather than an error, and the false create flag means a
    // read never builds the key path.
    if (!key)
        return {};
    return platform::readRegistryText(*key, valueName);
}

void GravaRegistro(std::string_view keyPath, bool createKey, std::string_view valueName, std::string_view valueText)
{
    auto registry = platform::systemRegistry();
    GravaRegistro(*registry, keyPath, createKey, valueName, valueText);
}

void GravaRegistro(platform::Registry& registry, std::string_view keyPath, bool createKey, std::string_view valueName,
                   std::string_view valueText)
{
    const auto key = registry.openKey(RegistryRoot::CurrentUser, keyPath, RegistryAccess::Full, createKey);
    // With createKey false, a missing key path also ends here, and the error names the value, not
    // the key.
    if (!key)
        throw platform::RegistryWriteError(valueName);
    key->writeString(valueName, valueText);
}

StartupLocation readStartupLocation()
{
    auto registry = platform::systemRegistry();
    return readStartupLocation(*registry);
}

StartupLocation readStartupLocation(platform::Registry& registry)
{
    try {
        return {LeRegistro(registry, kSettingsKey, kDatabaseLocationValue), std::nullopt};
    } catch (const platform::RegistryFileError& error) {
        // An error that names no file has nothing to set aside, so it is rethrown unchanged.
        if (error.file().empty())
            throw;
        auto copy = platform::setAsideUnreadable(error.file());
        // When the file could not be moved aside, the original error propagates.
        if (!copy)
            throw;
        // The empty location is what a first run sees; the caller learns of the copy through
        // setAside.
        return {std::string(), std::move(copy)};
    }
}

void setDatabaseLocation(std::string_view location)
{
    // createKey is true, so the first store on a machine builds the settings key path.
    GravaRegistro(kSettingsKey, true, kDatabaseLocationValue, location);
}

void setDatabaseLocation(platform::Registry& registry, std::string_view location)
{
    GravaRegistro(registry, kSettingsKey, true, kDatabaseLocationValue, location);
}

} // namespace vorlu::settings
