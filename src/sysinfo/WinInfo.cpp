/*
 * Builds a text description of the running Windows from version reports. versionFromReport and
 * editionFromReports turn the raw reports into a WindowsVersion and a WindowsEdition. versionClass
 * maps these to an index into kClassNames, and descriptionFor joins the name, number, service
 * pack, product and suite. When the extended report is missing, the edition comes from
 * LocalMachine registry values instead. When the Windows version queries do not exist,
 * DescricaoWindows describes the host from its os-release text and its kernel name and release.
 */
#include "sysinfo/WinInfo.h"

#include "platform/TextLines.h"
#include "platform/Trim.h"

#include <array>
#include <cstdio>
#include <initializer_list>

namespace vorlu::sysinfo {

namespace {

using platform::trimBlanks;

constexpr std::string_view kProductOptionsKey = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr std::string_view kWindowsKey = "SYSTEM\\CurrentControlSet\\Control\\Windows";

// Indexed by versionClass: 0 is "3.11" and 11 is ".NET Server"; 10 ("XP") is also what
// versionClass returns for any version it does not recognise.
constexpr std::array<std::string_view, 12> kClassNames = {
    "3.11", "95", "95 OSR2", "98", "98 SE", "Me", "NT", "NT Server", "2000", "2000 Server", "XP", ".NET Server",
};

// szCSDVersion is a 128-byte field: the text up to its first zero, at most 127 characters.
std::string servicePackText(std::string_view reported)
{
    // With no zero character, find gives npos and the whole text is kept; "Service Pack 2\0xyz"
    // gives "Service Pack 2".
    reported = reported.substr(0, reported.find('\0'));
    return std::string(reported.substr(0, 127));
}

std::string upperAscii(std::string text)
{
    // Only ASCII letters change, so the product type checks ignore case without depending on a
    // locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "C" (or "A") as the first or the second character, case-sensitive.
bool letterNearStart(const std::string& text, char letter)
{
    // " C" matches through its second character; "c" does not match, and neither does "xxC".
    return (!text.empty() && text[0] == letter) || (text.size() > 1 && text[1] == letter);
}

struct SuiteName {
    std::uint16_t bit;
    std::string_view name;
};

// The names of the suites whose bits the mask has, run together in the list's order.
std::string suiteNames(std::uint16_t mask, std::initializer_list<SuiteName> names)
{
    // Empty when no listed bit is set; bits that are not in the list are ignored.
    std::string suite;
    for (const auto& [bit, name] : names) {
        if (mask & bit)
            suite += name;
    }
    return suite;
}

std::string serverSuite(std::uint16_t mask, std::uint32_t minorVersion)
{
    // Bit 0x0002 is named by the minor version: 0 gives "Advanced Server" and any other gives
    // "Enterprise Server". The workstation bits 0x0100 and 0x0200 are handled only by
    // editionFromReports.
    return suiteNames(mask, {{0x0001, "Small Business Server"},
                             {0x0002, minorVersion == 0 ? "Advanced Server" : "Enterprise Server"},
                             {0x0004, "BackOffice components"},
                             {0x0008, "Communication components"},
                             {0x0010, "Terminal Services"},
                             {0x0020, "Small Business Server with restrictive client license"},
                             {0x0040, "Embedded NT"},
                             {0x0080, "DataCenter Server"},
                             {0x0400, "Web Server"}});
}

std::optional<std::string> textIfPresent(const platform::RegistryKey& key, std::string_view valueName)
{
    // A missing value gives nullopt, so that it can be told apart from a value that is present; a
    // present value is converted by registryValueText.
    auto value = key.readValue(valueName);
    if (!value)
        return std::nullopt;
    return platform::registryValueText(value, valueName);
}


// An os-release value: quoted in "..." with \ escapes or in '...' literally, or bare.
std::string osReleaseValue(std::string_view raw)
{
    // Blanks are trimmed first, so a value with spaces around its quotes still counts as quoted.
    raw = trimBlanks(raw);
    // In single quotes everything is kept literally, backslashes included.
    if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'')
        return std::string(raw.substr(1, raw.size() - 2));
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        std::string out;
        const std::string_view inner = raw.substr(1, raw.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] == '\\' && i + 1 < inner.size() && std::string_view("\"\\$`").find(inner[i + 1]) != std::string_view::npos)
                ++i;
            out += inner[i];
        }
        return out;
    }
    // A lone quote character, or quotes that do not match, falls through here and is returned with
    // the quote.
    return std::string(raw);
}

} // namespace

WindowsVersion versionFromReport(const std::optional<platform::BasicVersionReport>& report)
{
    WindowsVersion version;
    // Without a basic report only platformId is set, to 2 (the NT branch of versionClass); the
    // other fields keep their defaults.
    if (!report) {
        version.platformId = 2;
        return version;
    }
    version.major = report->majorVersion;
    version.minor = report->minorVersion;
    // Only the low 16 bits are the build. For example, buildNumber 0x040A0457 gives build 1111
    // (0x0457) and, when platformId is 1, minor 10 (0x0A).
    version.build = report->buildNumber & 0xFFFF;
    version.platformId = report->platformId;
    version.servicePack = servicePackText(report->csdVersion);
    // The Windows 95 family keeps its minor version in bits 16 to 23 of the build number.
    if (version.platformId == 1)
        version.minor = (report->buildNumber >> 16) & 0xFF;
    return version;
}

WindowsEdition editionFromReports(const std::optional<platform::ExtendedVersionReport>& report,
                                  const VersionRegistryValues& registry)
{
    WindowsEdition edition;
    if (report) {
        // Product types other than 1 to 3 leave the product empty, yet still mark the edition as
        // server, since only type 1 is not.
        switch (report->productType) {
        case 1: edition.product = "Professional"; break;
        case 2: edition.product = "Domain controller"; break;
        case 3: edition.product = "Server"; break;
        default: break;
        }
        edition.server = report->productType != 1;
        // Type 1 looks only at the Personal and Home Edition bits; every other type takes the
        // server table.
        if (report->productType == 1)
            edition.suite = suiteNames(report->suiteMask, {{0x0100, "Personal"}, {0x0200, "Home Edition"}});
        else
            edition.suite = serverSuite(report->suiteMask, report->minorVersion);
        edition.servicePack = servicePackText(report->csdVersion);
        // With an extended report, the registry values are not consulted at all.
        return edition;
    }
    if (registry.productType) {
        // For example, "WinNT" gives Professional and not server, while "LanmanNT" gives server
        // "Advanced Server". A type with none of the three names is server with an empty product.
        // If both SERVERNT and LANMANNT appear, the later check wins.
        const std::string type = upperAscii(*registry.productType);
        if (type.find("WINNT") != std::string::npos) {
            edition.server = false;
            edition.product = "Professional";
        } else {
            edition.server = true;
            if (type.find("SERVERNT") != std::string::npos)
                edition.product = "Server";
            if (type.find("LANMANNT") != std::string::npos)
                edition.product = "Advanced Server";
        }
    }
    // Any SuiteMask value that is present marks the edition as server, and its text is used as the
    // suite as stored, without decoding bits.
    if (registry.suiteMask) {
        edition.server = true;
        edition.suite = *registry.suiteMask;
    }
    if (registry.csdVersion)
        edition.servicePack = *registry.csdVersion;
    return edition;
}

int versionClass(const WindowsVersion& version, const WindowsEdition& edition)
{
    // For example, platformId 1, major 4, minor 10 with service pack " A" gives 4 ("98 SE"), and
    // minor 90 gives 5 ("Me"). Platform 2, major 5, minor 1 on a server gives 11, and major 6
    // gives 10.
    switch (version.platformId) {
    case 0:
        return 0;
    case 1:
        if (version.major != 4)
            return 10;
        if (version.minor < 10)
            return letterNearStart(version.servicePack, 'C') ? 2 : 1;
        if (version.minor < 90)
            return letterNearStart(version.servicePack, 'A') ? 4 : 3;
        if (version.minor < 100)
            return 5;
        return 10;
    case 2:
        if (version.major == 5) {
            if (version.minor == 0)
                return edition.server ? 9 : 8;
            if (version.minor == 1)
                return edition.server ? 11 : 10;
            return 10;
        }
        if (version.major <= 4)
            return edition.server ? 7 : 6;
        return 10;
    default:
        return 10;
    }
}

std::string_view versionClassName(int versionClass)
{
    // at() throws std::out_of_range for an index outside 0 to 11; versionClass returns only values
    // within that range.
    return kClassNames.at(static_cast<std::size_t>(versionClass));
}

WindowsName nameFor(const WindowsVersion& version, const WindowsEdition& edition)
{
    WindowsName result;
    result.name = "Microsoft Windows ";
    result.name += versionClassName(versionClass(version, edition));
    char minor[16];
    // The minor version is padded to two digits: major 5, minor 1, build 2600 gives "5.01.2600".
    std::snprintf(minor, sizeof minor, "%02u", static_cast<unsigned>(version.minor));
    result.number = std::to_string(version.major) + "." + minor + "." + std::to_string(version.build);
    return result;
}

std::string descriptionFor(const WindowsName& name, const WindowsEdition& edition)
{
    // The service pack starts a second line through CRLF, and the product and suite follow it on
    // that line, e.g. "... 5.01.2600\r\nService Pack 2 Professional".
    std::string text = name.name + " " + name.number;
    if (!edition.servicePack.empty())
        text += "\r\n" + edition.servicePack;
    if (!edition.product.empty())
        text += " " + edition.product;
    if (!edition.suite.empty())
        text += " " + edition.suite;
    return text;
}

std::string describeWindows(const VersionReports& reports)
{
    const WindowsEdition edition = editionFromReports(reports.extended, reports.registry);
    return descriptionFor(nameFor(versionFromReport(reports.basic), edition), edition);
}

VersionRegistryValues readVersionRegistryValues(platform::Registry& registry)
{
    using platform::RegistryAccess;
    using platform::RegistryRoot;
    VersionRegistryValues values;
    // Read-only and without creating anything: a version query has no business writing to the
    // machine's hive, and an ordinary user may not.
    if (const auto key = registry.openKey(RegistryRoot::LocalMachine, kProductOptionsKey, RegistryAccess::ReadOnly, false)) {
        values.productType = textIfPresent(*key, "ProductType");
        values.suiteMask = textIfPresent(*key, "SuiteMask");
    }
    if (const auto key = registry.openKey(RegistryRoot::LocalMachine, kWindowsKey, RegistryAccess::ReadOnly, false))
        values.csdVersion = textIfPresent(*key, "CSDVersion");
    return values;
}

WindowsVersion ObterVersaoWindows()
{
    return versionFromReport(platform::queryBasicVersion());
}

WindowsEdition ObterEdicaoWindows(platform::Registry& registry)
{
    const auto extended = platform::queryExtendedVersion();
    // Registry values are read only when the extended query failed; otherwise an empty set is
    // passed, which editionFromReports would ignore anyway.
    return editionFromReports(extended, extended ? VersionRegistryValues{} : readVersionRegistryValues(registry));
}

WindowsEdition ObterEdicaoWindows()
{
    const auto registry = platform::systemRegistry();
    return ObterEdicaoWindows(*registry);
}

WindowsName ObterNomeWindows()
{
    const WindowsVersion version = ObterVersaoWindows();
    // Only the NT family needs the edition.
    return nameFor(version, version.platformId == 2 ? ObterEdicaoWindows() : WindowsEdition{});
}

std::string DescricaoWindows()
{
    if (!platform::windowsVersionQueriesExist())
        return describeHostSystem(platform::queryHostSystem());
    const WindowsName name = ObterNomeWindows();
    // ObterNomeWindows uses the edition only to find the class; the text always takes a fresh
    // edition, so the product and suite appear on any platform.
    return descriptionFor(name, ObterEdicaoWindows());
}

std::map<std::string, std::string> parseOsRelease(std::string_view text)
{
    std::map<std::string, std::string> values;
    for (std::string_view line : platform::splitLines(text)) {
        line = trimBlanks(line);
        const std::size_t equals = line.find('=');
        // Blank lines, # comments, lines without '=' and lines with an empty key are skipped. A
        // repeated key overwrites the earlier one.
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos || equals == 0)
            continue;
        values[std::string(line.substr(0, equals))] = osReleaseValue(line.substr(equals + 1));
    }
    return values;
}

std::string describeHostSystem(const platform::HostSystemReport& report)
{
    const auto values = parseOsRelease(report.osRelease);
    std::string product;
    // A PRETTY_NAME that is blank after trimming falls back to NAME, with VERSION appended when it
    // is non-empty.
    if (auto it = values.find("PRETTY_NAME"); it != values.end() && !trimBlanks(it->second).empty()) {
        product = it->second;
    } else if (auto name = values.find("NAME"); name != values.end()) {
        product = name->second;
        if (auto version = values.find("VERSION"); version != values.end() && !version->second.empty())
            product += " " + version->second;
    }
    std::string kernel = report.systemName;
    if (!report.release.empty())
        kernel += (kernel.empty() ? "" : " ") + report.release;
    if (product.empty())
        return kernel;
    if (kernel.empty())
        return product;
    // When both are known, the product comes first and the kernel follows on a second line.
    return product + "\r\n" + kernel;
}

} // namespace vorlu::sysinfo
