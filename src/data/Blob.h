#pragma once

// Internal to the data layer: a blob's bytes read and written in segments, within a
// transaction of a connection.

#include "FirebirdApi.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlu::data {

class Connection;
class Transaction;

// The whole content of the blob `id`.
std::string readBlob(Connection& database, Transaction& transaction, ISC_QUAD id);

// A new blob holding `size` bytes; returns its id for the parameter that stores it.
ISC_QUAD writeBlob(Connection& database, Transaction& transaction, const std::uint8_t* bytes, std::size_t size);

} // namespace vorlu::data
