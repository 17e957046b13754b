/*
 * Generates demo patients, and consultations for some of them, and inserts them into the PACIENTES
 * and CONSULTAS tables. Fixed tables of names, streets, state codes and municipalities feed a
 * Generator built on one seeded mt19937, so the same seed and the same starting codes give the
 * same rows. states() parses the per-state code strings, and cities() ties each municipality line
 * to its State. seedPatients reads the highest existing codes, then binds and runs one insert per
 * patient inside a transaction that is committed every batch rows, preparing the statements again
 * after each commit.
 */
#include "vorlu-db/Seed.h"

#include "vorlu-db/DemoPhoto.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "platform/WholeNumber.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vorlu::tools {

// The Brazilian municipalities with their states, "UF NAME" a line (municipios.txt).
extern const char* const kMunicipios[];
// Must match the number of entries in kMunicipios, since cities() reads exactly this many lines.
extern const std::size_t kMunicipiosCount;

namespace {

// Upper-case UTF-8 given names: the chosen first name also becomes the start of the e-mail address
// through emailLetters.
constexpr std::array<std::string_view, 40> kWomen = {
    "MARIA", "ANA", "FRANCISCA", "ANTONIA", "ADRIANA", "JULIANA", "MARCIA", "FERNANDA", "PATRICIA", "ALINE",
    "SANDRA", "CAMILA", "AMANDA", "BRUNA", "JESSICA", "LETICIA", "JULIA", "LUCIANA", "VANESSA", "MARIANA",
    "GABRIELA", "VERA", "VITORIA", "LARISSA", "CLAUDIA", "BEATRIZ", "LUANA", "RITA", "SONIA", "RENATA",
    "ELIANE", "JOSEFA", "SIMONE", "NATALIA", "CRISTIANE", "CARLA", "DEBORA", "ROSANGELA", "CONCEIÇÃO", "LÚCIA"};
constexpr std::array<std::string_view, 40> kMen = {
    "JOSE", "HENRIQUE", "ANTONIO", "FRANCISCO", "CARLOS", "PAULO", "PEDRO", "LUCAS", "LUIZ", "MARCOS",
    "VINICIUS", "GABRIEL", "RAFAEL", "DANIEL", "MARCELO", "BRUNO", "EDUARDO", "FELIPE", "RAIMUNDO", "RODRIGO",
    "MANOEL", "MATEUS", "ANDRE", "FERNANDO", "FABIO", "LEONARDO", "GUSTAVO", "GUILHERME", "LEANDRO", "TIAGO",
    "ANDERSON", "RICARDO", "MARCIO", "JORGE", "SEBASTIAO", "ALEXANDRE", "ROBERTO", "EDSON", "SÉRGIO", "JOÃO"};
constexpr std::array<std::string_view, 40> kSurnames = {
    "SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES", "PEREIRA", "LIMA", "GOMES",
    "COSTA", "RIBEIRO", "MARTINS", "CARVALHO", "ALMEIDA", "LOPES", "SOARES", "FERNANDES", "VIEIRA", "BARBOSA",
    "ROCHA", "DIAS", "NASCIMENTO", "ANDRADE", "MOREIRA", "NUNES", "MARQUES", "MACHADO", "MENDES", "FREITAS",
    "CARDOSO", "RAMOS", "GONÇALVES", "SANTANA", "TEIXEIRA", "ARAÚJO", "D'ÁVILA", "CAVALCANTI", "MONTEIRO", "PINTO"};
constexpr std::array<std::string_view, 12> kStreets = {
    "RUA DAS FLORES", "AVENIDA BRASIL", "RUA SETE DE SETEMBRO", "RUA XV DE NOVEMBRO", "AVENIDA PAULISTA",
    "RUA DOM PEDRO II", "RUA TIRADENTES", "AVENIDA GETÚLIO VARGAS", "RUA SÃO JOSÉ", "TRAVESSA DA PAZ",
    "RUA DO COMÉRCIO", "AVENIDA BEIRA-MAR"};
constexpr std::array<std::string_view, 10> kDistricts = {
    "CENTRO", "JARDIM AMÉRICA", "VILA NOVA", "SANTA CRUZ", "BOA VISTA", "SÃO FRANCISCO", "PLANALTO",
    "LIBERDADE", "BELA VISTA", "JARDIM DAS PALMEIRAS"};
// The empty first entry stands for a patient with no plan, drawn about one time in six.
constexpr std::array<std::string_view, 6> kPlans = {"", "PARTICULAR", "UNIMED", "BRADESCO SAÚDE", "AMIL",
                                                    "SULAMÉRICA"};
constexpr std::array<std::string_view, 3> kEthnicities = {"ASIÁTICO", "BRANCO", "AFRO-DESCENDENTE"};
// The empty first entry leaves the remark blank for about one patient in five.
constexpr std::array<std::string_view, 5> kRemarks = {
    "", "Prefere atendimento pela manhã.", "Encaminhada pelo Dr. Souza.", "Retorno a cada 30 dias.",
    "Avisar por telefone um dia antes da consulta."};

// Each state's phone area codes (DDD, the national numbering plan) and its postal code ranges
// (the first five digits of the CEP, as the postal service assigns them).
struct StateCodes {
    std::string_view uf;
    std::string_view areaCodes;
    std::string_view postalRanges;
};
// Both strings are space-separated lists parsed by states(); each range must be written as exactly
// five digits, a hyphen and five digits, because states() cuts it at fixed offsets.
constexpr std::array<StateCodes, 27> kStateCodes = {{
    {"AC", "68", "69900-69999"},
    {"AL", "82", "57000-57999"},
    {"AM", "92 97", "69000-69299 69400-69899"},
    {"AP", "96", "68900-68999"},
    {"BA", "71 73 74 75 77", "40000-48999"},
    {"CE", "85 88", "60000-63999"},
    {"DF", "61", "70000-72799 73000-73699"},
    {"ES", "27 28", "29000-29999"},
    {"GO", "62 64", "72800-72999 73700-76799"},
    {"MA", "98 99", "65000-65999"},
    {"MG", "31 32 33 34 35 37 38", "30000-39999"},
    {"MS", "67", "79000-79999"},
    {"MT", "65 66", "78000-78899"},
    {"PA", "91 93 94", "66000-68899"},
    {"PB", "83", "58000-58999"},
    {"PE", "81 87", "50000-56999"},
    {"PI", "86 89", "64000-64999"},
    {"PR", "41 42 43 44 45 46", "80000-87999"},
    {"RJ", "21 22 24", "20000-28999"},
    {"RN", "84", "59000-59999"},
    {"RO", "69", "76800-76999"},
    {"RR", "95", "69300-69399"},
    {"RS", "51 53 54 55", "90000-99999"},
    {"SC", "47 48 49", "88000-89999"},
    {"SE", "79", "49000-49999"},
    {"SP", "11 12 13 14 15 16 17 18 19", "01000-19999"},
    {"TO", "63", "77000-77999"},
}};

// The parsed form of one StateCodes entry, built once by states() and shared by every City of that
// state.
struct State {
    std::string uf;
    std::vector<int> areaCodes;
    std::vector<std::pair<int, int>> postalRanges;
    int postalCount = 0; // five-digit prefixes in all its ranges
};

struct City {
    std::string_view name;
    // Points into the vector given to cities(), which must outlive every City and must not grow or
    // be reallocated while cities are in use.
    const State* state;
};

std::vector<State> states()
{
    std::vector<State> result;
    for (const StateCodes& codes : kStateCodes) {
        State state{std::string(codes.uf), {}, {}, 0};
        std::istringstream areas{std::string(codes.areaCodes)};
        for (int code; areas >> code;)
            state.areaCodes.push_back(code);
        std::istringstream ranges{std::string(codes.postalRanges)};
        for (std::string range; ranges >> range;) {
            // Offsets 0 and 6 take the five digits on each side of the hyphen, so "69900-69999"
            // gives 69900 and 69999.
            const int first = platform::parseWholeNumber<int>(range.substr(0, 5)).value();
            const int last = platform::parseWholeNumber<int>(range.substr(6, 5)).value();
            state.postalRanges.emplace_back(first, last);
            // For AM, 69000-69299 adds 300 and 69400-69899 adds 500, giving 800 prefixes for
            // postalCode to draw from.
            state.postalCount += last - first + 1;
        }
        result.push_back(std::move(state));
    }
    return result;
}

std::vector<City> cities(const std::vector<State>& states)
{
    std::vector<City> result;
    result.reserve(kMunicipiosCount);
    for (std::size_t i = 0; i < kMunicipiosCount; ++i) {
        const std::string_view line = kMunicipios[i];
        // A line belongs to the state whose UF equals its first two characters.
        const auto state = std::find_if(states.begin(), states.end(),
                                        [&](const State& s) { return line.substr(0, 2) == s.uf; });
        // Throws for an unknown UF, for a line too short to hold a name, or for a line with no
        // space after the UF, so a malformed table stops the seeding before any row is written.
        if (state == states.end() || line.size() < 4 || line[2] != ' ')
            throw std::logic_error("municipios.txt: unexpected line " + std::string(line));
        // Skips "UF " to keep the municipality name; the view points into kMunicipios itself.
        result.push_back({line.substr(3), &*state});
    }
    return result;
}

// The stored form of a phone field left empty: the mask's literals and blanks.
constexpr const char* kEmptyPhone = "(  )     -    ";

// All randomness for a run comes from one generator, and each call uses up values from it, so
// adding, removing or reordering any call changes every patient generated after it for the same
// seed.
class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    template <typename Container>
    const typename Container::value_type& pick(const Container& items)
    {
        // The bounds are inclusive, so every index from 0 to size-1 can be drawn.
        return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random_)];
    }
    // One of the items that is not `other`.
    template <typename Container>
    std::string_view pickOther(const Container& items, std::string_view other)
    {
        // Draws again until the item differs from `other`, which keeps a second given name or
        // surname from repeating the first.
        for (;;) {
            const std::string_view item = pick(items);
            if (item != other)
                return item;
        }
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // Inclusive 1..100, so chance(60) is true for 60 of the 100 outcomes, chance(0) never and
    // chance(100) always.
    bool chance(int percent) { return between(1, 100) <= percent; }

    // Phones and postal codes in the stored form of the record screen's masks.
    std::string phone(int areaCode, bool mobile)
    {
        char text[20];
        // With area code 11, a mobile number looks like "(11) 9412-0087": mobile numbers start
        // between 9100 and 9999, landlines between 2000 and 5999.
        std::snprintf(text, sizeof text, "(%02d) %04d-%04d", areaCode,
                      mobile ? between(9100, 9999) : between(2000, 5999), between(0, 9999));
        return text;
    }
    std::string postalCode(const State& state)
    {
        // Draws uniformly over all prefixes of the state and then walks the ranges to find the one
        // holding it, so a wide range gets more codes than a narrow one.
        int prefix = between(0, state.postalCount - 1);
        for (const auto& [first, last] : state.postalRanges) {
            if (prefix <= last - first) {
                prefix += first;
                break;
            }
            // For AM, a draw of 350 is past the first range's 300 prefixes, leaves 50, and lands
            // at 69400 + 50 = 69450.
            prefix -= last - first + 1;
        }
        char text[20];
        // 69450 becomes "69.450-" followed by three random digits; %02d keeps the leading zero of
        // São Paulo prefixes such as 01000, giving "01.000-".
        std::snprintf(text, sizeof text, "%02d.%03d-%03d", prefix / 1000, prefix % 1000, between(0, 999));
        return text;
    }
    // An adult's weight in kilograms: heavier into middle age, a little lighter in old age.
    int weight(bool woman, int age)
    {
        // The trend rises 0.3 kg a year from age 18 up to 48 and falls 0.25 kg a year after 65. A
        // woman of 40 gets 0.3 * 22 = 6.6 and a base of 64; a man of 70 gets 9 - 1.25 = 7.75 and a
        // base of 77.
        const double trend = 0.3 * std::min(age - 18, 30) - 0.25 * std::max(age - 65, 0);
        // The sum of three draws spans -24..24 and clusters near zero, so most weights stay close
        // to the trend.
        const int spread = between(-8, 8) + between(-8, 8) + between(-8, 8);
        // The floor is 42 kg for women and 50 kg for men, and the ceiling is 150 kg for both.
        return std::clamp(static_cast<int>((woman ? 58 : 70) + trend) + spread, woman ? 42 : 50, 150);
    }

private:
    std::mt19937 random_;
};

// The ASCII letters of a name for an e-mail address: accents dropped, apostrophes left out.
std::string emailLetters(std::string_view text)
{
    // The upper-case letters U+00C0 to U+00DF, which UTF-8 writes as 0xC3 0x80 to 0xC3 0x9F.
    static constexpr std::string_view kLatin1 = "aaaaaaaceeeeiiiidnooooo_ouuuuy_s";
    std::string out;
    // Upper-case ASCII letters are lowered, so "MARIA" becomes "maria".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC3 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[++i]);
            if (next >= 0x80 && next <= 0x9F && kLatin1[next - 0x80] != '_')
                out += kLatin1[next - 0x80];
        } else if (c < 0x80 && c != '\'' && c != ' ') {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

void seedPatients(const std::string& location, const SeedOptions& options)
{
    data::Connection connection;
    connection.setDatabaseName(location);
    connection.open();
    data::Transaction transaction(connection);
    data::Query insert(connection, transaction);
    data::Query consultation(connection, transaction);
    data::Query lookup(connection, transaction);

    // COALESCE turns an empty table into 0, so new codes start at 1 in an empty database and
    // continue after the highest code in a filled one.
    lookup.addSql("SELECT COALESCE(MAX(PAC_COD__), 0) AS P, (SELECT COALESCE(MAX(CON_COD__), 0) FROM CONSULTAS) AS C "
                  "FROM PACIENTES");
    lookup.open();
    std::int32_t code = lookup.fieldByName("P").asInteger();
    std::int32_t consultationCode = lookup.fieldByName("C").asInteger();
    lookup.close();

    // Kept as a lambda because the SQL text has to be set again after every commit.
    auto prepareInsert = [&] {
        insert.setSql({"INSERT INTO PACIENTES (PAC_COD__, PAC_INC__, PAC_FOT__, PAC_NOM__, PAC_SEX__, PAC_NAS__,",
                       "PAC_PES__, PAC_END__, PAC_CID__, PAC_UF__, PAC_BAI__, PAC_CEP__, PAC_FON_1, PAC_FON_2,",
                       "PAC_FON_3, PAC_CEL__, PAC_EMA__, PAC_OBS__, PAC_CON__, PAC_OBS_C, PAC_ETN__) VALUES (",
                       ":COD, :INC, :FOT, :NOM, :SEX, :NAS, :PES, :END, :CID, :UF, :BAI, :CEP, :F1, :F2, :F3,",
                       ":CEL, :EMA, :OBS, :CON, :OBSC, :ETN)"});
        consultation.setSql({"INSERT INTO CONSULTAS (CON_COD__, CON_PAC__, CON_DAT__) VALUES (:C, :P, :D)"});
    };
    prepareInsert();

    Generator gen(options.randomSeed);
    const std::vector<State> stateList = states();
    const std::vector<City> cityList = cities(stateList);
    const std::vector<data::MemoryStream> photos = demoPhotos();
    const double today = 46367; // 11 December 2026
    // Bound once: the statement keeps the parameter objects until its text changes.
    for (std::uint64_t done = 0; done < options.count; ++done) {
        // Codes are consecutive from the highest one found, and the e-mail address uses the code
        // to stay unique.
        ++code;
        const bool woman = gen.chance(60);
        const auto& givenNames = woman ? kWomen : kMen;
        const std::string_view firstName = gen.pick(givenNames);
        std::string name(firstName);
        if (gen.chance(30))
            name += " " + std::string(gen.pickOther(givenNames, firstName));
        const std::string_view surname1 = gen.pick(kSurnames);
        const std::string_view surname2 = gen.pickOther(kSurnames, surname1);
        name += " " + std::string(surname1) + " " + std::string(surname2);
        // Adults, most of them of working age.
        const int ageDays = gen.chance(80) ? gen.between(6576, 60 * 365) : gen.between(60 * 365, 85 * 365);
        const int includedDaysAgo = gen.between(0, 3650);
        const City& city = gen.pick(cityList);
        // Phones use an area code of the city's own state, so the numbers match the address.
        const int areaCode = gen.pick(city.state->areaCodes);

        auto& p = insert;
        p.paramByName("COD").setAsInteger(code);
        p.paramByName("INC").setAsDate(today - includedDaysAgo);
        // Every photoEvery-th patient (done 0, 4, 8 with the default) gets a photo, cycling
        // through the demo photos. With photoEvery 0, or with no photos, nobody gets one.
        if (!photos.empty() && options.photoEvery && done % options.photoEvery == 0)
            p.paramByName("FOT").loadFromStream(photos[done % photos.size()]);
        else
            p.paramByName("FOT").clear();
        p.paramByName("NOM").setAsString(name);
        p.paramByName("SEX").setAsString(woman ? "FEMININO" : "MASCULINO");
        p.paramByName("NAS").setAsDate(today - ageDays);
        // Truncated whole years, so 40.9 years counts as 40 for the weight trend.
        p.paramByName("PES").setAsString(std::to_string(gen.weight(woman, static_cast<int>(ageDays / 365.25))));
        p.paramByName("END").setAsString(std::string(gen.pick(kStreets)) + ", " + std::to_string(gen.between(1, 3000)));
        p.paramByName("CID").setAsString(city.name);
        p.paramByName("UF").setAsString(city.state->uf);
        p.paramByName("BAI").setAsString(gen.pick(kDistricts));
        p.paramByName("CEP").setAsString(gen.postalCode(*city.state));
        p.paramByName("F1").setAsString(gen.phone(areaCode, false));
        p.paramByName("F2").setAsString(gen.chance(40) ? gen.phone(areaCode, false) : kEmptyPhone);
        p.paramByName("F3").setAsString(kEmptyPhone);
        p.paramByName("CEL").setAsString(gen.phone(areaCode, true));
        p.paramByName("EMA").setAsString(emailLetters(firstName) + "." + emailLetters(surname2) +
                                         std::to_string(code) + "@exemplo.com.br");
        p.paramByName("OBS").setAsString(gen.chance(20) ? "Paciente em acompanhamento nutricional." : "");
        p.paramByName("CON").setAsString(gen.pick(kPlans));
        p.paramByName("OBSC").setAsString(gen.pick(kRemarks));
        p.paramByName("ETN").setAsString(gen.pick(kEthnicities));
        insert.execSql();

        // Every consultationsEvery-th patient gets one to three consultations, and 0 turns them
        // off.
        if (options.consultationsEvery && done % options.consultationsEvery == 0) {
            const int visits = gen.between(1, 3);
            for (int v = 0; v < visits; ++v) {
                consultation.paramByName("C").setAsInteger(++consultationCode);
                consultation.paramByName("P").setAsInteger(code);
                // A date between the inclusion date and today, so no consultation comes before the
                // patient was included.
                consultation.paramByName("D").setAsDate(today - gen.between(0, includedDaysAgo));
                consultation.execSql();
            }
        }
        // After each batch rows the work is committed, the statements are prepared again, and
        // progress is reported with the number of patients written so far.
        if ((done + 1) % options.batch == 0) {
            transaction.commit(); // frees the statements: prepare them again
            prepareInsert();
            if (options.progress)
                options.progress(done + 1);
        }
    }
    // Commits the rows left over after the last full batch.
    if (transaction.active())
        transaction.commit();
}

} // namespace vorlu::tools
