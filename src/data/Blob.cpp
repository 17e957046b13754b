#include "Blob.h"

#include "Connection.h"
#include "Transaction.h"

#include <algorithm>

namespace vorlu::data {
namespace {

// The longest segment one request of the wire protocol carries: a photo of some tens of
// kilobytes then goes in one request each way instead of one per smaller piece.
constexpr unsigned kSegmentBytes = 65535;

enum class BlobEnd { Close, Cancel };

// After a failed segment the blob is ended before the segment's error is thrown: closed when it
// was being read, cancelled (its bytes discarded) when it was being written. On a dead server
// that fails too; the blob is then dropped all the same, without a second error.
[[noreturn]] void endAndThrow(fb::Ref<Firebird::IBlob>& blob, fb::Status& failed, BlobEnd end)
{
    const DatabaseError error = fb::errorFromStatus(failed.get());
    fb::Status status;
    if (end == BlobEnd::Close)
        blob->close(&status);
    else
        blob->cancel(&status);
    if (!status.failed())
        blob.release(); // close and cancel released it
    blob.reset();
    throw error;
}

} // namespace

std::string readBlob(Connection& database, Transaction& transaction, ISC_QUAD id)
{
    fb::Status status;
    fb::Ref<Firebird::IBlob> blob(database.attachment()->openBlob(&status, transaction.handle(), &id, 0, nullptr));
    status.check();
    std::string bytes;
    for (;;) {
        const std::size_t done = bytes.size();
        bytes.resize(done + kSegmentBytes);
        unsigned length = 0;
        const int result = blob->getSegment(&status, kSegmentBytes, bytes.data() + done, &length);
        const bool read = result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT;
        bytes.resize(done + (read ? length : 0));
        if (read)
            continue;
        if (result == Firebird::IStatus::RESULT_NO_DATA)
            break;
        if (status.failed())
            endAndThrow(blob, status, BlobEnd::Close);
        break;
    }
    blob->close(&status);
    status.check();
    blob.release();
    return bytes;
}

ISC_QUAD writeBlob(Connection& database, Transaction& transaction, const std::uint8_t* bytes, std::size_t size)
{
    fb::Status status;
    ISC_QUAD id{};
    fb::Ref<Firebird::IBlob> blob(database.attachment()->createBlob(&status, transaction.handle(), &id, 0, nullptr));
    status.check();
    for (std::size_t done = 0; done < size; done += kSegmentBytes) {
        const auto length = static_cast<unsigned>(std::min<std::size_t>(kSegmentBytes, size - done));
        blob->putSegment(&status, length, bytes + done);
        if (status.failed())
            endAndThrow(blob, status, BlobEnd::Cancel);
    }
    blob->close(&status);
    status.check();
    blob.release();
    return id;
}

} // namespace vorlu::data
