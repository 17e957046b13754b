/*
 * Copies the code and name of each row of an open query into compact blocks and serves them to a
 * table view as a read-only two-column model. attach() resets the model and reads the first screen
 * at once. A zero-interval timer then drives readSlice(), which calls readRows() under a time
 * limit until the read-ahead target is reached, or until the result ends while fetchToEnd() is
 * pending. showStoredRows() then announces the rows. stored_ counts the rows copied and shown_ the
 * rows the views know, so shown_ never passes stored_. A read failure comes back as an
 * exception_ptr and is rethrown only after the rows read before it are announced.
 */
#include "forms/search/PatientResultModel.h"

#include "toolkit/Guarded.h"

#include "data/Query.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace vorlu::forms {
namespace {

// The background reading tells the list of new rows this seldom (and when it stops): each time,
// the list lays out every row again.
constexpr std::chrono::milliseconds kShowEvery{100};

} // namespace

// Row i starts where row i-1 ended. With names "ANABEA" and nameEnds {3,6}, nameAt(1) begins at 3
// with length 6-3, giving "BEA".
std::string_view PatientResultModel::Block::nameAt(std::size_t i) const
{
    const std::size_t begin = i == 0 ? 0 : nameEnds[i - 1];
    return std::string_view(names).substr(begin, nameEnds[i] - begin);
}

PatientResultModel::PatientResultModel(QObject* parent) : QAbstractTableModel(parent), reader_(new QTimer(this))
{
    // A zero timer: one slice of reading each time the event loop has nothing else to do.
    reader_->setInterval(0);
    toolkit::onSignal(reader_, &QTimer::timeout, this, &PatientResultModel::readSlice);
}

PatientResultModel::~PatientResultModel() = default;

// The rows already read stay. Clearing advancePending_ keeps a later attach() from calling next()
// on a new statement before its first row is copied.
void PatientResultModel::detach()
{
    query_ = nullptr;
    codeField_ = nullptr;
    nameField_ = nullptr;
    advancePending_ = false;
}

void PatientResultModel::forgetRows()
{
    detach();
    blocks_.clear();
    stored_ = 0;
    shown_ = 0;
    readAheadTo_ = 0;
    slowRowsInARow_ = 0;
    textBytes_ = 0;
}

void PatientResultModel::attach(data::Query& query, int screenRows)
{
    // Cancels a pending fetchToEnd() without its callback and emits fetchingToEndChanged(false),
    // before any reset.
    endFetchToEnd(false);
    reader_->stop();
    std::exception_ptr failure;
    beginResetModel();
    forgetRows();
    // Clamped to at least 1, so fetchMore() always asks for at least one row.
    screenRows_ = std::max(1, screenRows);
    if (query.active()) {
        try {
            codeField_ = &query.fieldByName("PAC_COD__");
            nameField_ = &query.fieldByName("PAC_NOM__");
            query_ = &query;
        } catch (...) {
            // Leaves query_ null when a column is missing, so no rows are read and the list stays
            // empty.
            detach();
            failure = std::current_exception();
        }
        // The first screen is all the list waits for.
        if (query_)
            failure = readRows(screenRows_, Clock::time_point::max());
    }
    // Set inside the reset, so the views take the first screen with the reset and get no separate
    // insert.
    shown_ = stored_;
    endResetModel();
    lastShown_ = Clock::now();
    readAheadToBlockEnd();
    // Rethrown only after endResetModel(), so the model is consistent when the error is reported.
    if (failure)
        std::rethrow_exception(failure);
}

void PatientResultModel::clear()
{
    endFetchToEnd(false);
    reader_->stop();
    beginResetModel();
    forgetRows();
    endResetModel();
}

bool PatientResultModel::moreToRead() const
{
    // The statement may have been closed under the list (the transaction ended).
    return query_ && query_->active() && (advancePending_ || !query_->eof());
}

std::exception_ptr PatientResultModel::readRows(int count, Clock::time_point deadline)
{
    // Clock::time_point::max() means no limit: the loop then ends only on count, end of result or
    // failure.
    const bool timed = deadline != Clock::time_point::max();
    std::exception_ptr failure;
    try {
        for (int n = 0; n < count && query_; ++n) {
            const Clock::time_point rowStart = timed ? Clock::now() : Clock::time_point{};
            // The statement still stands on the row copied last, so it moves on only here, when
            // one more row is actually wanted.
            if (advancePending_) {
                advancePending_ = false;
                query_->next();
            }
            // The end of the result detaches, which makes moreToRead() false while keeping every
            // row read.
            if (!query_->active() || query_->eof()) {
                detach();
                break;
            }
            const std::int32_t code = codeField_->asInteger();
            const std::string name = nameField_->asString();
            // A new block is started only when the last one is full, which keeps every block but
            // the last full, as blockOf() relies on.
            if (blocks_.empty() || blocks_.back()->codes.size() == std::size_t{kChunkRows}) {
                auto block = std::make_unique<Block>();
                block->codes.reserve(kChunkRows);
                block->nameEnds.reserve(kChunkRows);
                blocks_.push_back(std::move(block));
            }
            Block& block = *blocks_.back();
            block.codes.push_back(code);
            block.names += name;
            block.nameEnds.push_back(static_cast<std::uint32_t>(block.names.size()));
            // A full block never grows again, so its name buffer is cut to its size.
            if (block.codes.size() == std::size_t{kChunkRows})
                block.names.shrink_to_fit();
            textBytes_ += name.size();
            ++stored_;
            advancePending_ = true;
            if (timed) {
                const Clock::time_point now = Clock::now();
                // A fast row resets the count, so only consecutive slow rows add up.
                slowRowsInARow_ = now - rowStart > kSlice ? slowRowsInARow_ + 1 : 0;
                if (now >= deadline)
                    break;
            }
        }
    } catch (...) {
        detach();
        failure = std::current_exception();
    }
    return failure;
}

void PatientResultModel::showStoredRows()
{
    // With shown_ at 30 and stored_ at 1000, the views are told of rows 30 to 999.
    if (stored_ > shown_) {
        beginInsertRows({}, shown_, stored_ - 1);
        shown_ = stored_;
        endInsertRows();
    }
    // Updated even when nothing was inserted, so the 100 ms throttle in readSlice() counts from
    // here.
    lastShown_ = Clock::now();
}

void PatientResultModel::readAheadToBlockEnd()
{
    // With 30 rows stored the target is 1000; with exactly 1000 stored it is 2000. std::max keeps
    // an earlier target that was further.
    readAheadTo_ = std::max(readAheadTo_, (stored_ / kChunkRows + 1) * kChunkRows);
    scheduleReading();
}

void PatientResultModel::scheduleReading()
{
    // The timer runs only while rows remain, and either a fetchToEnd() is pending or the target is
    // not yet reached.
    if (moreToRead() && (fetchingToEnd() || stored_ < readAheadTo_))
        reader_->start();
    else
        reader_->stop();
}

bool PatientResultModel::readingAhead() const { return reader_->isActive(); }

void PatientResultModel::readSlice()
{
    const bool toEnd = fetchingToEnd();
    std::exception_ptr failure;
    if (moreToRead()) {
        // When reading to the end, the count is unlimited and only the slice deadline ends one
        // turn.
        const int wanted = toEnd ? std::numeric_limits<int>::max() : readAheadTo_ - stored_;
        failure = readRows(wanted, Clock::now() + kSlice);
    }
    const bool atEnd = !moreToRead();
    // Rows are announced at the end, on failure, on reaching the target, or at least every
    // kShowEvery while reading goes on.
    if (atEnd || failure || (!toEnd && stored_ >= readAheadTo_) || Clock::now() - lastShown_ >= kShowEvery)
        showStoredRows();
    // The failure leaves this timer slot after fetchToEnd() is cancelled without its callback.
    if (failure) {
        reader_->stop();
        endFetchToEnd(false);
        std::rethrow_exception(failure);
    }
    // While reading to the end the timer keeps running: slow rows do not stop it, only the end of
    // the result, which runs the callback.
    if (toEnd) {
        if (atEnd) {
            reader_->stop();
            endFetchToEnd(true);
        }
        return;
    }
    // Rows that take the server longer than a slice would hold key presses back if read in the
    // background (one such row may be the machine being busy; two are the result).
    if (slowRowsInARow_ >= 2) {
        showStoredRows();
        reader_->stop();
    } else {
        scheduleReading();
    }
}

void PatientResultModel::fetchUpTo(int rows)
{
    std::exception_ptr failure;
    // Untimed, so this blocks until the requested rows are in or the result ends.
    if (rows > stored_ && moreToRead())
        failure = readRows(rows - stored_, Clock::time_point::max());
    showStoredRows();
    if (!fetchingToEnd())
        readAheadToBlockEnd();
    if (failure) {
        endFetchToEnd(false);
        std::rethrow_exception(failure);
    }
}

void PatientResultModel::fetchToEnd(std::function<void()> whenDone)
{
    // With nothing left to read, the callback runs at once, and a fetchToEnd() that was pending
    // ends without its own callback.
    if (!moreToRead()) {
        endFetchToEnd(false);
        showStoredRows();
        if (whenDone)
            whenDone();
        return;
    }
    // A second call only replaces the callback; the signal is emitted once per run.
    const bool started = !fetchingToEnd();
    // The empty lambda keeps whenAtEnd_ non-empty, since that is what fetchingToEnd() tests.
    whenAtEnd_ = whenDone ? std::move(whenDone) : [] {};
    lastShown_ = Clock::now();
    reader_->start();
    if (started)
        emit fetchingToEndChanged(true);
}

void PatientResultModel::stopFetchingToEnd()
{
    if (!fetchingToEnd())
        return;
    endFetchToEnd(false);
    showStoredRows();
    // Back to background reading up to the end of the current block.
    readAheadToBlockEnd();
}

void PatientResultModel::endFetchToEnd(bool reached)
{
    if (!whenAtEnd_)
        return;
    // whenAtEnd_ is moved out and explicitly emptied before done() runs, so fetchingToEnd() is
    // already false during the signal and done() may start a new fetchToEnd().
    const std::function<void()> done = std::move(whenAtEnd_);
    whenAtEnd_ = nullptr;
    emit fetchingToEndChanged(false);
    if (reached)
        done();
}

bool PatientResultModel::canFetchMore(const QModelIndex& parent) const
{
    // Rows read but not yet announced count too, as well as rows still on the server.
    return !parent.isValid() && (stored_ > shown_ || moreToRead());
}

void PatientResultModel::fetchMore(const QModelIndex& parent)
{
    // Asked by the view as it scrolls: a failed read is reported here, at the handler's edge.
    toolkit::guarded([&] {
        if (canFetchMore(parent))
            fetchUpTo(shown_ + screenRows_);
    });
}

const PatientResultModel::Block& PatientResultModel::blockOf(int row, std::size_t& index) const
{
    // Every block but the last is full.
    const auto which = static_cast<std::size_t>(row) / kChunkRows;
    // Row 2345 gives block 2, index 345, which holds because every block before the last holds
    // kChunkRows rows.
    index = static_cast<std::size_t>(row) % kChunkRows;
    return *blocks_[which];
}

std::int32_t PatientResultModel::code(int row) const
{
    // Rows outside those shown give 0, which the dialog treats as "no patient".
    if (row < 0 || row >= shown_)
        return 0;
    std::size_t i = 0;
    return blockOf(row, i).codes[i];
}

QString PatientResultModel::name(int row) const
{
    if (row < 0 || row >= shown_)
        return {};
    std::size_t i = 0;
    const std::string_view bytes = blockOf(row, i).nameAt(i);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::size_t PatientResultModel::heldBytes() const
{
    // Counts capacities, not sizes, so reserved but unused space is included.
    std::size_t bytes = sizeof *this + blocks_.capacity() * sizeof(std::unique_ptr<Block>);
    for (const auto& block : blocks_) {
        bytes += sizeof(Block);
        bytes += block->codes.capacity() * sizeof(std::int32_t);
        bytes += block->nameEnds.capacity() * sizeof(std::uint32_t);
        bytes += block->names.capacity();
    }
    return bytes;
}

int PatientResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int PatientResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant PatientResultModel::data(const QModelIndex& index, int role) const
{
    // Rows read but not yet announced give no data.
    if (!index.isValid() || index.row() >= shown_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == CodeColumn)
            return code(index.row());
        return name(index.row());
    case Qt::TextAlignmentRole:
        // Numbers to the right, text to the left, as data-aware grids show them.
        return index.column() == CodeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant PatientResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Any section other than CodeColumn gets the name header.
        return section == CodeColumn ? QStringLiteral("Código") : QStringLiteral("Nome");
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    default:
        return {};
    }
}

Qt::ItemFlags PatientResultModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace vorlu::forms
