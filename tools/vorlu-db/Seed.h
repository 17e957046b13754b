#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorlu::tools {

struct SeedOptions {
    std::uint64_t count = 0;
    std::uint32_t randomSeed = 20261211;
    // One patient in this many gets a photo, one in consultationsEvery gets consultations;
    // 0 for none.
    unsigned photoEvery = 4;
    unsigned consultationsEvery = 3;
    // Rows per commit.
    unsigned batch = 20000;
    std::function<void(std::uint64_t done)> progress;
};

// Adds realistic demo patients after the highest code in the database: adults with Brazilian
// names, a weight fitting their sex and age, a municipality with its own state and phones and
// a postal code of that state (in the stored form of the masks), some photos and some
// consultations since their inclusion. The same options give the same patients.
void seedPatients(const std::string& location, const SeedOptions& options);

} // namespace vorlu::tools
