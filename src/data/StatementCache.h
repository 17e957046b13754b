#pragma once

// Internal to the data layer: the statements a connection has prepared, kept when their query
// lets them go (a commit, a rollback, a new text) so that preparing the same text again costs no
// request to the server. A prepared statement does not belong to a transaction; it lives as long
// as the attachment, and is lent to one query at a time.

#include "FirebirdApi.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>

namespace vorlu::data {

struct PreparedStatement {
    fb::Ref<Firebird::IStatement> statement;
    fb::Ref<Firebird::IMessageMetadata> input;
    fb::Ref<Firebird::IMessageMetadata> output;
    unsigned type = 0;
};

// Frees the statement on the server (the client library sends that with the next request) and
// forgets it; a server that is gone frees nothing and nothing fails.
void freeStatement(PreparedStatement& prepared) noexcept;

class StatementCache {
public:
    // Enough for the fixed statements of every screen and the last searches; beyond it the
    // statement kept longest ago is freed.
    static constexpr std::size_t kCapacity = 64;

    StatementCache() = default;
    ~StatementCache() { clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A statement prepared for this text in this dialect, taken out of the cache.
    std::optional<PreparedStatement> take(const std::string& text, int dialect);
    // Keeps a statement lent out in this generation; one lent out before the last clear() is
    // freed instead, as it may not match the attachment or the schema any more.
    void keep(std::string text, int dialect, std::uint64_t lentIn, PreparedStatement prepared);
    // Frees every statement kept and starts a new generation. Called before the attachment
    // goes and before the schema changes.
    void clear() noexcept;
    std::uint64_t generation() const { return generation_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string text;
        int dialect;
        PreparedStatement prepared;
    };
    std::list<Entry> entries_; // most recently kept first
    std::uint64_t generation_ = 0;
};

} // namespace vorlu::data
