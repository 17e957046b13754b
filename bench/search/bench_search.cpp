// The patient search dialog over a million patients, driven offscreen through its real controls:
//   - Enter on an empty box: time until the first screen of rows is painted, and the memory then
//     (also on a small table, to show that it does not grow with the table);
//   - a name search (SILVA, one patient in twenty): time to the first screen, against a bare loop
//     over the Firebird API that prepares the same statement and fetches as many rows, as a ratio;
//   - a rare name (a few dozen patients): time to the first screen, beside the bare loop to the
//     result's last row (what the list waited for when it read whole blocks);
//   - the list scrolled down to its end: rows per second and the memory held per row above the
//     names' own bytes;
//   - Ctrl+End on the full list: time until its last row is current and painted, beside the bare
//     loop over every row.

#include "common/BareFirebird.h"
#include "common/BenchSupport.h"

#include "data/Connection.h"
#include "data/Transaction.h"
#include "forms/search/PatientResultModel.h"
#include "forms/search/SearchStatement.h"
#include "forms/search/untLocalizaPaciente.h"
#include "toolkit/Application.h"

#include <firebird/Interface.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace vorlu;
using bench::Clock;
using forms::frmLocalizaPaciente;
using forms::TfrmLocalizaPaciente;

namespace {

constexpr int kRepeats = 11;
// A few dozen patients of the million have this in their names.
constexpr const char* kRareName = "ANA SILVA SANTOS";

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The record screen's connection and transaction: connected and started before the dialog opens.
struct Session {
    data::Connection connection;
    data::Transaction transaction{connection};
    explicit Session(const std::string& location)
    {
        connection.setDatabaseName(location);
        connection.open();
        transaction.start();
    }
};

TfrmLocalizaPaciente* openDialog(Session& session)
{
    TfrmLocalizaPaciente* form = frmLocalizaPaciente.create(session.connection, session.transaction, [](std::int32_t) {});
    form->show();
    QApplication::processEvents();
    return form;
}

void closeDialog()
{
    if (frmLocalizaPaciente)
        frmLocalizaPaciente->Free();
    QApplication::processEvents();
    // Outside an event loop deleteLater waits for this; a dialog left alive would keep its
    // statement open and read in the background.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Paints what the key changed, as the event loop's next turn does before any timer: its posted
// events, among them the window's update request.
void paintLikeTheEventLoop(TfrmLocalizaPaciente& form)
{
    PaintCounter counter(form.grdResultado->viewport());
    QCoreApplication::sendPostedEvents();
    if (counter.paints == 0)
        form.grdResultado->viewport()->repaint();
}

struct EnterTimes {
    double handled = 0; // the key handled: the statement run, the rows read, the list told
    double painted = 0; // and the list painted
};

// Types the text and presses Enter: the milliseconds until the key is handled and until the list
// has painted its rows.
EnterTimes enterToFirstScreen(TfrmLocalizaPaciente& form, const QString& text)
{
    form.txtBusca->setFocus();
    form.txtBusca->setText(text);
    QApplication::processEvents();
    EnterTimes times;
    const auto start = Clock::now();
    QTest::keyClick(form.txtBusca, Qt::Key_Return);
    times.handled = bench::millisecondsSince(start);
    paintLikeTheEventLoop(form);
    times.painted = bench::millisecondsSince(start);
    return times;
}

struct FirstScreen {
    double ms = 0;
    double handledMs = 0;
    long growthKb = 0;
    int rows = 0;
    std::size_t modelBytes = 0;
};

FirstScreen firstScreen(Session& session, const QString& text, int repeats = kRepeats)
{
    std::vector<double> times, handled;
    FirstScreen result;
    enterToFirstScreen(*openDialog(session), text); // warms the page cache once
    closeDialog();
    for (int r = 0; r < repeats; ++r) {
        TfrmLocalizaPaciente* form = openDialog(session);
        const long before = bench::residentKilobytes();
        const EnterTimes enter = enterToFirstScreen(*form, text);
        times.push_back(enter.painted);
        handled.push_back(enter.handled);
        result.growthKb = std::max(result.growthKb, bench::residentKilobytes() - before);
        result.rows = form->dtsPacientes->rowCount();
        result.modelBytes = form->dtsPacientes->heldBytes();
        closeDialog();
    }
    result.ms = median(times);
    result.handledMs = median(handled);
    return result;
}

// The same statement with nothing between the program and the client library, on one attachment
// and transaction as the dialog's: prepared, opened and fetched to its `rows`th row (or to its
// end, with rows 0), then freed. The median of several runs, after one that warms the caches when
// `warm`.
double medianBare(const std::string& location, const std::string& statement, int rows, int repeats = kRepeats,
                  bool warm = true)
{
    using namespace Firebird;
    bench::BareSession session(location);
    auto& status = session.status();
    IAttachment* attachment = session.attachment();
    ITransaction* transaction = session.transaction();
    std::vector<double> times;
    for (int r = warm ? 0 : 1; r <= repeats; ++r) {
        const auto start = Clock::now();
        IStatement* prepared = attachment->prepare(&status, transaction, static_cast<unsigned>(statement.size()),
                                                   statement.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = prepared->getOutputMetadata(&status);
        IResultSet* cursor = prepared->openCursor(&status, transaction, nullptr, nullptr, meta, 0);
        std::vector<unsigned char> row(meta->getMessageLength(&status));
        int fetched = IStatus::RESULT_OK;
        for (int i = 0; (rows == 0 || i < rows) && fetched == IStatus::RESULT_OK; ++i)
            fetched = cursor->fetchNext(&status, row.data());
        const double elapsed = bench::millisecondsSince(start);
        cursor->close(&status);
        meta->release();
        prepared->free(&status);
        if (rows != 0 && fetched != IStatus::RESULT_OK)
            return -1;
        if (r > 0)
            times.push_back(elapsed);
    }
    return median(times);
}

std::string joinedStatement(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

struct Scroll {
    double rowsPerSecond = 0;
    int rows = 0;
    double modelBytesPerRowAboveText = 0;
    double residentBytesPerRowAboveText = 0;
};

// Enter on an empty box, then the list scrolled down to its end: each time the view reaches its
// last row, the list reads more, while the background reading goes on between the turns.
Scroll scrollToEnd(Session& session)
{
    TfrmLocalizaPaciente* form = openDialog(session);
    const long before = bench::residentKilobytes();
    const auto start = Clock::now();
    QTest::keyClick(form->txtBusca, Qt::Key_Return);
    QScrollBar* bar = form->grdResultado->verticalScrollBar();
    while (form->dtsPacientes->canFetchMore({})) {
        QApplication::processEvents();
        bar->setValue(bar->maximum());
    }
    QApplication::processEvents();
    form->grdResultado->viewport()->repaint();
    const double seconds = bench::millisecondsSince(start) / 1000.0;

    Scroll result;
    const forms::PatientResultModel& model = *form->dtsPacientes;
    result.rows = model.rowCount();
    result.rowsPerSecond = result.rows / seconds;
    const double text = static_cast<double>(model.textBytes());
    result.modelBytesPerRowAboveText = (static_cast<double>(model.heldBytes()) - text) / result.rows;
    const double resident = (bench::residentKilobytes() - before) * 1024.0;
    result.residentBytesPerRowAboveText = (resident - text) / result.rows;
    closeDialog();
    return result;
}

struct EndOfList {
    double ms = 0;
    int rows = 0;
};

// Enter on an empty box, the first screen drawn, then Ctrl+End: the milliseconds until the
// result's last row is the list's current row and painted.
EndOfList ctrlEnd(Session& session)
{
    TfrmLocalizaPaciente* form = openDialog(session);
    enterToFirstScreen(*form, "");
    QApplication::processEvents();
    const auto start = Clock::now();
    QTest::keyClick(form->grdResultado, Qt::Key_End, Qt::ControlModifier);
    while (form->dtsPacientes->fetchingToEnd())
        QApplication::processEvents();
    paintLikeTheEventLoop(*form);
    EndOfList result;
    result.ms = bench::millisecondsSince(start);
    result.rows = form->dtsPacientes->rowCount();
    const bool atLast = form->grdResultado->currentIndex().row() == result.rows - 1;
    closeDialog();
    if (!atLast)
        result.ms = -1;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog keeps its placement; not in the user's own settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    const std::string small = bench::benchDatabase(10000);
    const std::string large = bench::benchDatabase(1000000);
    toolkit::VorluApplication app(argc, argv);

    FirstScreen allSmall, all, silva, rare;
    double bareSilva = 0, bareRare = 0, bareAll = 0;
    {
        Session session(small);
        allSmall = firstScreen(session, "");
    }
    Scroll scroll;
    EndOfList end;
    {
        Session session(large);
        all = firstScreen(session, "");
        silva = firstScreen(session, "SILVA");
        rare = firstScreen(session, kRareName, 3);
        bareSilva = medianBare(large, joinedStatement(forms::searchStatement("SILVA")), silva.rows);
        bareRare = medianBare(large, joinedStatement(forms::searchStatement(kRareName)), 0, 3, false);
        scroll = scrollToEnd(session);
        end = ctrlEnd(session);
        bareAll = medianBare(large, joinedStatement(forms::searchStatement("")), 0, 1, false);
    }
    if (all.rows == 0 || silva.rows == 0 || rare.rows == 0 || bareSilva <= 0 || end.ms < 0 ||
        end.rows != 1000000)
        return 1;

    bench::printFigure("table_rows", 1000000, "rows");
    bench::printFigure("first_screen_all_10k_table", allSmall.ms, "ms");
    bench::printFigure("first_screen_all_rows", all.rows, "rows");
    bench::printFigure("first_screen_all_memory_growth", static_cast<double>(all.growthKb), "KiB");
    bench::printFigure("first_screen_all_model_bytes", static_cast<double>(all.modelBytes), "bytes");
    bench::printFigure("rare_search_rows_on_first_screen", rare.rows, "rows");
    bench::printFigure("rare_search_bare_to_last_row", bareRare, "ms");
    bench::printFigure("rare_search_first_screen", rare.ms, "ms");
    bench::printFigure("scroll_rows", scroll.rows, "rows");
    bench::printFigure("scroll_rows_per_second", scroll.rowsPerSecond, "rows/s");
    bench::printFigure("scroll_model_bytes_per_row_above_text", scroll.modelBytesPerRowAboveText, "bytes");
    bench::printFigure("scroll_resident_bytes_per_row_above_text", scroll.residentBytesPerRowAboveText, "bytes");
    bench::printFigure("end_of_list_bare_all_rows", bareAll, "ms");
    bench::printFigure("end_of_list_ms", end.ms, "ms");
    bench::printFigure("first_screen_all", all.ms, "ms");
    bench::printFigure("name_search_rows_on_first_screen", silva.rows, "rows");
    bench::printFigure("name_search_bare_same_rows", bareSilva, "ms");
    bench::printFigure("name_search_key_handled", silva.handledMs, "ms");
    bench::printFigure("name_search_first_screen", silva.ms, "ms");
    bench::printFigure("name_search_ratio", silva.ms / bareSilva, "");
    return 0;
}
