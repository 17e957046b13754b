/*
 * Keeps prepared statements in a list, newest first. take() hands a statement out of the list and
 * keep() returns it. clear() frees them all and starts a new generation, so statements lent before
 * it are freed when they come back.
 */
#include "StatementCache.h"

namespace vorlu::data {

void freeStatement(PreparedStatement& prepared) noexcept
{
    if (prepared.statement) {
        try {
            fb::Status status;
            prepared.statement->free(&status);
            if (!status.failed())
                prepared.statement.release(); // free released it
        } catch (...) {
        }
        // The reference is dropped whether free succeeded, failed or threw, so the statement is
        // forgotten even when the server could not free it.
        prepared.statement.reset();
    }
    prepared.input.reset();
    prepared.output.reset();
}

std::optional<PreparedStatement> StatementCache::take(const std::string& text, int dialect)
{
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->dialect == dialect && entry->text == text) {
            PreparedStatement prepared = std::move(entry->prepared);
            entries_.erase(entry);
            return prepared;
        }
    }
    return std::nullopt;
}

void StatementCache::keep(std::string text, int dialect, std::uint64_t lentIn, PreparedStatement prepared)
{
    if (lentIn != generation_) {
        freeStatement(prepared);
        return;
    }
    entries_.push_front(Entry{std::move(text), dialect, std::move(prepared)});
    // Trims from the back, where the statement kept longest ago sits. With kCapacity at 64,
    // keeping a 65th statement frees one.
    while (entries_.size() > kCapacity) {
        freeStatement(entries_.back().prepared);
        entries_.pop_back();
    }
}

void StatementCache::clear() noexcept
{
    for (Entry& entry : entries_)
        freeStatement(entry.prepared);
    entries_.clear();
    ++generation_;
}

} // namespace vorlu::data
