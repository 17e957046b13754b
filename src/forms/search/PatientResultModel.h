#pragma once

#include <QAbstractTableModel>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

namespace vorlu::data {
class Field;
class Query;
} // namespace vorlu::data

namespace vorlu::forms {

// The rows of the search dialog's result (dtsPacientes): the code and the name of each patient,
// read from an open statement as the list needs them, never all at once unless asked to.
// The list shows its first screen as soon as the rows that fill it have arrived; the rest of the
// first block of 1000 rows is read in the background of the event loop, a short slice per turn,
// and further rows as the list scrolls. The rows read are kept compactly, in blocks of 1000 (the
// codes, the names' UTF-8 bytes and one offset per row), so a list scrolled to the end of a large
// table holds little more than the names themselves.
// Read-only: the list never changes the data.
class PatientResultModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Storage grows by blocks of this many rows; the background reading stops at a block's end.
    static constexpr int kChunkRows = 1000;
    // The longest the background reading holds the event loop in one turn. A row can take the
    // server longer than that on its own (a rare name, its matches far apart): two such rows in a
    // row stop the background reading, and the rest comes as the list scrolls.
    static constexpr std::chrono::milliseconds kSlice{10};
    enum Column { CodeColumn = 0, NameColumn = 1 };

    explicit PatientResultModel(QObject* parent = nullptr);
    ~PatientResultModel() override;

    // Shows the open result of the statement, reading `screenRows` rows at once (the rows that
    // fill the list); a closed statement gives an empty list. The statement must have the
    // columns PAC_COD__ and PAC_NOM__ and must outlive the model or be detached with clear()
    // first. A failing read throws once the rows it did read are shown.
    void attach(data::Query& query, int screenRows);
    // Empties the list, stops every reading and lets go of the statement.
    void clear();
    bool attached() const { return query_ != nullptr; }

    // Reads synchronously until the list has `rows` rows or the result ends.
    void fetchUpTo(int rows);
    // Reads the whole rest of the result in slices through the event loop and then calls
    // `whenDone`. clear() and stopFetchingToEnd() cancel it (without the call); a failing read
    // ends it with the error reported, without the call.
    void fetchToEnd(std::function<void()> whenDone);
    void stopFetchingToEnd();
    bool fetchingToEnd() const { return static_cast<bool>(whenAtEnd_); }
    // Whether rows are still to be read in the background.
    bool readingAhead() const;

    std::int32_t code(int row) const;
    QString name(int row) const;
    // Bytes held for the rows read: every buffer's capacity plus the block bookkeeping.
    std::size_t heldBytes() const;
    // The bytes of the names alone.
    std::size_t textBytes() const { return textBytes_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Asked by the list when it reaches its last row: one more screen of rows at once, and the
    // rest of that block in the background.
    void fetchMore(const QModelIndex& parent) override;

signals:
    // True while the rest of the result is being read for fetchToEnd().
    void fetchingToEndChanged(bool fetching);

private:
    using Clock = std::chrono::steady_clock;
    struct Block {
        std::vector<std::int32_t> codes;
        std::vector<std::uint32_t> nameEnds; // end of each name in `names`
        std::string names;
        std::string_view nameAt(std::size_t i) const;
    };

    bool moreToRead() const;
    // Reads up to `count` rows into the blocks, stopping early at the end of the result or, with
    // a deadline, once it has passed (and then counting the rows that outlasted a slice). A
    // failing fetch ends the reading (it would fail again on every scroll): the rows read before
    // it stay, and the failure is handed back for the caller to raise once they are shown.
    std::exception_ptr readRows(int count, Clock::time_point deadline);
    // Tells the views about the rows read and not yet shown.
    void showStoredRows();
    // One turn of the background reading.
    void readSlice();
    void scheduleReading();
    // The background reading goes on to the end of the block that the last row read is in.
    void readAheadToBlockEnd();
    void endFetchToEnd(bool reached);
    void detach();
    // Lets go of the statement and of every row read; called between a model reset's ends.
    void forgetRows();
    const Block& blockOf(int row, std::size_t& index) const;

    data::Query* query_ = nullptr;
    data::Field* codeField_ = nullptr;
    data::Field* nameField_ = nullptr;
    // The statement stands on the last row copied; it moves on only when the next row is
    // wanted, so the server is asked for rows only as the list needs them.
    bool advancePending_ = false;
    std::vector<std::unique_ptr<Block>> blocks_;
    int stored_ = 0;     // rows read into the blocks
    int shown_ = 0;      // rows the views know of (rowCount)
    int screenRows_ = 1; // rows read at once when the list asks for more
    int readAheadTo_ = 0;
    int slowRowsInARow_ = 0;
    std::size_t textBytes_ = 0;
    QTimer* reader_ = nullptr;
    std::function<void()> whenAtEnd_;
    Clock::time_point lastShown_{};
};

} // namespace vorlu::forms
