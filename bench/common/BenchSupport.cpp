/*
 * Helpers shared by the benchmarks: a nearest-rank percentile, the resident memory read from
 * /proc, a one-line figure printer, and a seeded patient database that is built once and then
 * reused.
 */
#include "common/BenchSupport.h"

#include "vorlu-db/Seed.h"
#include "data/Schema.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace vorlu::bench {

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank: 20 values at p = 0.95 give 0.95 × 19 + 0.5 = 18.55, so index 18.
    // The min keeps any p above 1 on the last value.
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * double(values.size() - 1) + 0.5));
    return values[at];
}

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void printFigure(const char* name, double value, const char* unit)
{
    // An empty unit prints no space after the value.
    std::printf("%s = %.6g%s%s\n", name, value, *unit ? " " : "", unit);
    std::fflush(stdout);
}

std::string benchDatabase(unsigned long patients, unsigned photoEvery)
{
    const char* dir = std::getenv("VORLU_BENCH_DIR");
    const std::filesystem::path folder = dir && *dir ? dir : VORLU_BENCH_DEFAULT_DIR;
    std::filesystem::create_directories(folder);
    const auto file = folder / ("patients-" + std::to_string(patients) + (photoEvery ? "-photos" : "") + ".fdb");
    const auto ready = file.string() + ".ready";
    // The marker is written only after seeding finishes, so a half-built file is removed and made
    // again.
    if (std::filesystem::exists(ready))
        return file.string();
    std::filesystem::remove(file);
    std::cerr << "making " << file << " with " << patients << " patients (once)...\n";
    data::createSchema(file.string());
    tools::SeedOptions options;
    options.count = patients;
    options.photoEvery = photoEvery;
    options.consultationsEvery = 0;
    options.batch = 50000;
    tools::seedPatients(file.string(), options);
    std::ofstream(ready) << "ok\n";
    return file.string();
}

} // namespace vorlu::bench
