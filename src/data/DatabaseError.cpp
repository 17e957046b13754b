/*
 * Carries a client-library failure's text, gds codes and SQL code, and classifies those codes.
 * hasGdsCode searches every code of the status, not only the first, and isConnectionLoss matches
 * any of the network and shutdown codes.
 */
#include "DatabaseError.h"

#include "FirebirdApi.h"

#include <algorithm>

namespace vorlu::data {

DatabaseError::DatabaseError(std::string text, std::vector<std::intptr_t> gdsCodes, int sqlCode)
    : std::runtime_error(std::move(text)), gdsCodes_(std::move(gdsCodes)), sqlCode_(sqlCode)
{
}

bool DatabaseError::hasGdsCode(std::intptr_t code) const
{
    return std::find(gdsCodes_.begin(), gdsCodes_.end(), code) != gdsCodes_.end();
}

// The named codes are the client library's own.
static_assert(gds::lockConflict == isc_lock_conflict);
static_assert(gds::deadlock == isc_deadlock);
static_assert(gds::uniqueKeyViolation == isc_unique_key_violation);
static_assert(gds::notNullViolation == isc_not_valid);
static_assert(gds::stringTruncation == isc_string_truncation);
static_assert(gds::networkError == isc_network_error);
static_assert(gds::connectionLost == isc_lost_db_connection);
static_assert(gds::shutdown == isc_shutdown);

bool isConnectionLoss(const DatabaseError& error)
{
    // Any one of these codes anywhere in the status counts, so the check holds even when the first
    // code is another.
    constexpr std::intptr_t kLost[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_conn_lost,     isc_shutdown,     isc_att_shutdown,
    };
    return std::any_of(std::begin(kLost), std::end(kLost), [&](std::intptr_t code) { return error.hasGdsCode(code); });
}

} // namespace vorlu::data
