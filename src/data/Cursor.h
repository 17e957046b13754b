#pragma once

// Internal to the data layer: the rows of an open result, fetched from the server one at a
// time as they are read (the client library prefetches over the wire) into a block of a fixed
// number of rows. A full block starts over, so the rows of one block stay addressable, never
// the whole result.

#include "FirebirdApi.h"

#include <cstdint>
#include <vector>

namespace vorlu::data {

class Cursor {
public:
    // Takes an opened result whose rows are `messageLength` bytes, before its first row.
    void open(fb::Ref<Firebird::IResultSet> result, unsigned messageLength, unsigned blockRows);
    // Closes the result; no row is current afterwards.
    void close();

    // Fetches the next row and makes it current; false, with the last row still current, when
    // there is no more.
    bool fetchRow();
    // The current row's message, or null before the first row.
    const std::uint8_t* currentRow() const;
    // The rows fetched since the open.
    std::uint64_t fetched() const { return fetched_; }

private:
    fb::Ref<Firebird::IResultSet> result_;
    std::vector<std::uint8_t> block_;
    unsigned messageLength_ = 0;
    unsigned blockRows_ = 0;
    unsigned rowsInBlock_ = 0;
    unsigned rowInBlock_ = 0;
    bool exhausted_ = true;
    std::uint64_t fetched_ = 0;
};

} // namespace vorlu::data
