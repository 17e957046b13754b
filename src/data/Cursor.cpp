/*
 * Reads an open result's rows into a reusable block. open takes over the result, fetchRow fetches
 * into the next slot and makes that row current, and currentRow points into the block until close.
 */
#include "Cursor.h"

namespace vorlu::data {

void Cursor::open(fb::Ref<Firebird::IResultSet> result, unsigned messageLength, unsigned blockRows)
{
    close();
    result_ = std::move(result);
    messageLength_ = messageLength;
    blockRows_ = blockRows;
    exhausted_ = false;
}

void Cursor::close()
{
    if (result_) {
        fb::Status status;
        result_->close(&status);
        // A successful close has already let go of the result, so the reference is only released
        // here; after a failure, reset releases it.
        if (!status.failed())
            result_.release();
        result_.reset();
    }
    exhausted_ = true;
    fetched_ = 0;
    rowsInBlock_ = 0;
    rowInBlock_ = 0;
}

bool Cursor::fetchRow()
{
    if (exhausted_ || !result_)
        return false;
    if (block_.size() < size_t{blockRows_} * messageLength_)
        block_.resize(size_t{blockRows_} * messageLength_);
    // A full block starts over at slot 0. With 3 rows per block, the fourth fetch lands in slot 0
    // and leaves rowsInBlock_ at 1.
    const unsigned slot = rowsInBlock_ == blockRows_ ? 0 : rowsInBlock_;
    fb::Status status;
    const int fetched = result_->fetchNext(&status, block_.data() + size_t{slot} * messageLength_);
    if (fetched == Firebird::IStatus::RESULT_NO_DATA) {
        exhausted_ = true;
        return false;
    }
    if (fetched != Firebird::IStatus::RESULT_OK) {
        status.check();
        return false;
    }
    rowsInBlock_ = slot + 1;
    rowInBlock_ = slot;
    ++fetched_;
    return true;
}

const std::uint8_t* Cursor::currentRow() const
{
    if (rowsInBlock_ == 0)
        return nullptr;
    return block_.data() + size_t{rowInBlock_} * messageLength_;
}

} // namespace vorlu::data
