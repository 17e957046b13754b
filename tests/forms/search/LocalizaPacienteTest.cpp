// The patient search dialog, driven offscreen through its real controls against a real embedded
// database: the statements it builds, what it lists, where the focus goes, what Confirm and
// Cancelar hand back, and that hostile texts stay inside the patterns.

#include "forms/search/PatientResultModel.h"
#include "forms/search/untLocalizaPaciente.h"

#include "TestDatabase.h"
#include "vorlu-db/Seed.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Transaction.h"
#include "platform/ConfigPaths.h"
#include "toolkit/testing/ModalDriver.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

using namespace vorlu;
using forms::frmLocalizaPaciente;
using forms::PatientResultModel;
using forms::TfrmLocalizaPaciente;
using toolkit::testing::RecordingDialogs;

// Registers QList<int> as a metatype, so it can serve as a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(QList<int>)

namespace {

struct Patient {
    int code;
    // Code 9 has a NULL name and code 10 an empty one. Both show how the search treats names with
    // nothing in them.
    std::optional<std::string> name; // nullopt: NULL, as a new patient's stub row has
};

// In the list's order, by name (NULL first). Codes 12, 112 and 120 tell a code search from a
// pattern; the names give blanks, apostrophes, digits and a backslash something to find.
const std::vector<Patient> kPatients = {
    {9, std::nullopt},
    {10, ""},
    {3, "ANA"},
    {1, "ANA MARIA SOUZA"},
    {8, "ANTONIO \\ TESTE"},
    {7, "APTO 12 BIA"},
    {5, "JOSE D'ÁVILA"},
    {4, "JULIANA"},
    {13, "LUANA SILVA"},
    {120, "LUCAS PINTO"},
    {11, "MARIA ANA"},
    {6, "MARIA D'ÁVILA SANTOS"},
    {12, "PEDRO ALVES"},
    {112, "RITA GOMES"},
};

// The codes come in kPatients order, which is the list's order, so this is the expected result of
// a search with no condition.
QList<int> allCodes()
{
    QList<int> codes;
    for (const auto& patient : kPatients)
        codes << patient.code;
    return codes;
}

// One statement is bound again for each patient and executed, and everything is committed once at
// the end. A missing name is stored as NULL by clearing the parameter.
void insertPatients(const std::string& location, const std::vector<Patient>& patients)
{
    data::Connection connection;
    connection.setDatabaseName(location);
    data::Transaction transaction(connection);
    data::Query insert(connection, transaction);
    insert.addSql("INSERT INTO PACIENTES (PAC_COD__, PAC_NOM__) VALUES (:PAC_COD__, :PAC_NOM__)");
    for (const auto& patient : patients) {
        insert.paramByName("PAC_COD__").setAsInteger(patient.code);
        if (patient.name)
            insert.paramByName("PAC_NOM__").setAsString(*patient.name);
        else
            insert.paramByName("PAC_NOM__").clear();
        insert.execSql();
    }
    transaction.commit();
}

// Counts through the given transaction, so rows added or removed there but not yet committed are
// counted too.
int countRows(data::Connection& connection, data::Transaction& transaction)
{
    data::Query count(connection, transaction);
    count.addSql("SELECT COUNT(*) AS N FROM PACIENTES");
    count.open();
    return count.fieldByName("N").asInteger();
}

// Delivers the pending DeferredDelete events now. A form closed with deleteLater is then really
// destroyed, and frmLocalizaPaciente reads as empty.
void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Reads the codes row by row from the dialog's model, in the order the list shows them.
QList<int> listedCodes(const TfrmLocalizaPaciente& form)
{
    QList<int> codes;
    for (int row = 0; row < form.dtsPacientes->rowCount(); ++row)
        codes << form.dtsPacientes->code(row);
    return codes;
}

QStringList statementLines(const TfrmLocalizaPaciente& form)
{
    QStringList lines;
    for (const auto& line : form.qryPacientes.sql())
        lines << QString::fromStdString(line);
    return lines;
}

// Types like a keyboard does, accented letters included (keyClicks takes ASCII only).
void typeText(QWidget* control, const QString& text)
{
    // ASCII goes through keyClick. Any other character is sent as a key event whose key is its
    // upper-case code point and whose text is the character itself; for example, á is sent as key
    // Á with text "á".
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(control, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// Focuses the box first, so the typed keys and the Return that starts the search reach it.
void typeAndSearch(TfrmLocalizaPaciente& form, const QString& typed)
{
    form.txtBusca->setFocus();
    typeText(form.txtBusca, typed);
    QTest::keyClick(form.txtBusca, Qt::Key_Return);
}

} // namespace

// One small database is filled once in initTestCase and shared by all tests. init gives each test
// a fresh connection and transaction, and the large database is made only when a test first asks
// for it.
class LocalizaPacienteTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_; // the placement file goes here, not into the user's settings
    std::unique_ptr<testing::TempDatabase> database_;
    // 3500 patients, several blocks of rows, with every code in the order the list shows them.
    std::unique_ptr<testing::TempDatabase> large_;
    QList<int> largeCodes_;
    // The record screen's connection and transaction, fresh for every test.
    std::unique_ptr<data::Connection> connection_;
    std::unique_ptr<data::Transaction> transaction_;
    // Holds the codes the default selection callback received, in order. init clears it for each
    // test.
    QList<int> selected_;

    // A fresh connection and transaction on the location; the old transaction goes first.
    void reconnect(const std::string& location)
    {
        // The old transaction is destroyed before the connection it was made on is replaced.
        transaction_.reset();
        connection_ = std::make_unique<data::Connection>();
        connection_->setDatabaseName(location);
        transaction_ = std::make_unique<data::Transaction>(*connection_);
    }

    // With no callback given, selections are appended to selected_. The wait for an active window
    // matters because the focus checks rely on it.
    TfrmLocalizaPaciente* openDialog(std::function<void(std::int32_t)> selecionar = {})
    {
        if (!selecionar)
            selecionar = [this](std::int32_t code) { selected_ << code; };
        TfrmLocalizaPaciente* form = frmLocalizaPaciente.create(*connection_, *transaction_, selecionar);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form))
            qWarning("the dialog did not become active");
        return form;
    }

    // Connects to the database of 3500 patients, made on first use, and returns their codes in
    // the list's order for an empty search.
    QList<int> useLargeResult()
    {
        // The 3500-patient database is built once per run and kept until cleanupTestCase.
        if (!large_) {
            large_ = std::make_unique<testing::TempDatabase>();
            tools::SeedOptions options;
            options.count = 3500;
            options.photoEvery = 0;
            options.consultationsEvery = 0;
            tools::seedPatients(large_->location(), options);
            // Equal names come in the server's order: codes break the ties, so the statement
            // read here and the dialog's list agree row by row.
            data::Connection connection;
            connection.setDatabaseName(large_->location());
            data::Transaction transaction(connection);
            data::Query update(connection, transaction);
            // Appends the code to every name, so "X" under code 17 becomes "X 17". No two names
            // are then equal, and ordering by name gives one order only.
            update.addSql("UPDATE PACIENTES SET PAC_NOM__ = PAC_NOM__ || ' ' || PAC_COD__");
            update.execSql();
            transaction.commit();
        }
        // Moves the test's connection to the large database. cleanup closes it as usual.
        reconnect(large_->location());
        QList<int> codes;
        data::Query all(*connection_, *transaction_);
        // This is the statement the dialog runs for an empty box, so the codes come back in the
        // same order the list will show.
        all.setSql({"SELECT PAC_COD__, PAC_NOM__ FROM PACIENTES", "ORDER BY PAC_NOM__"});
        for (all.open(); !all.eof(); all.next())
            codes << all.fieldByName("PAC_COD__").asInteger();
        return codes;
    }

    // The dialog closed and freed itself.
    bool closedAndFreed()
    {
        processDeferredDeletes();
        return frmLocalizaPaciente.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        // Points the configuration folder at the temporary directory, so the placement file is
        // written there for every test.
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
        database_ = std::make_unique<testing::TempDatabase>();
        // The shared rows must stay as inserted, since later checks compare counts with kPatients.
        insertPatients(database_->location(), kPatients);
    }

    void init()
    {
        reconnect(database_->location());
        selected_.clear();
    }

    void cleanupTestCase()
    {
        large_.reset();
    }

    void cleanup()
    {
        if (frmLocalizaPaciente)
            frmLocalizaPaciente->Free();
        processDeferredDeletes();
        transaction_.reset(); // rolls back whatever a test left pending
        connection_.reset();
    }

    void windowAsDesigned()
    {
        // Created with an empty callback and not shown at first, so the designed position and size
        // are read before any showing.
        TfrmLocalizaPaciente* form = frmLocalizaPaciente.create(*connection_, *transaction_, forms::SelecionarPaciente{});
        QCOMPARE(form->windowTitle(), QStringLiteral("Localização de Pacientes"));
        QCOMPARE(form->pos(), QPoint(306, 223));
        QCOMPARE(form->size(), QSize(736, 444));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        // The window has no close button, no system menu and no minimise or maximise buttons.
        QVERIFY(!(form->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(form->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(form->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(form->txtBusca->font().pointSize(), 10);
        QVERIFY(form->txtBusca->font().bold());
        QCOMPARE(form->txtBusca->palette().color(QPalette::Text), QColor(0, 0, 128));
        // The hint is shown as written, "<ENTER>" included.
        const auto* Label1 = form->findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(Label1);
        QCOMPARE(Label1->textFormat(), Qt::PlainText);
        QCOMPARE(Label1->text(),
                 QStringLiteral("Digite o NOME ou o CÓDIGO do paciente a ser localizado e pressione o <ENTER>"));
        QCOMPARE(form->grdResultado->geometry(), QRect(12, 60, 711, 332));
        QCOMPARE(form->Panel2->geometry(), QRect(0, 394, 736, 50));
        QCOMPARE(form->btnConfirmar->geometry(), QRect(525, 10, 100, 33));
        QCOMPARE(form->btnCancelar->geometry(), QRect(629, 10, 100, 33));
        QCOMPARE(form->btnConfirmar->text(), QStringLiteral("Confirmar"));
        QCOMPARE(form->btnCancelar->text(), QStringLiteral("Cancelar"));
        QVERIFY(!(form->btnConfirmar->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(form->btnCancelar->focusPolicy() & Qt::TabFocus));
        QVERIFY(!form->btnConfirmar->icon().isNull());
        QVERIFY(!form->btnCancelar->icon().isNull());

        // Two columns filling the list's width at 60 to 500, centred captions, rows read-only.
        QCOMPARE(form->dtsPacientes->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        QCOMPARE(form->dtsPacientes->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(form->dtsPacientes->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        form->show();
        QHeaderView* header = form->grdResultado->horizontalHeader();
        const int width = form->grdResultado->viewport()->width();
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1), width);
        // The code column takes 60/560 of the viewport's width; for example, 700 pixels give 700 *
        // 60 / 560 = 75 for the code.
        QCOMPARE(header->sectionSize(0), width * 60 / 560);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        // A search keeps the proportions.
        QTest::keyClick(form->txtBusca, Qt::Key_Return);
        QCOMPARE(form->dtsPacientes->rowCount(), int(kPatients.size()));
        QCOMPARE(header->sectionSize(0), width * 60 / 560);
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1), width);
        QCOMPARE(form->grdResultado->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(form->grdResultado->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void creationListsCodeZeroOnly()
    {
        TfrmLocalizaPaciente* form = openDialog();
        // On creation the dialog runs a query for code 0. No patient has that code, so the query
        // is active but the list stays empty.
        QCOMPARE(statementLines(*form), QStringList{"SELECT * FROM PACIENTES WHERE PAC_COD__ = 0;"});
        QVERIFY(form->qryPacientes.active());
        QCOMPARE(form->dtsPacientes->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), form->txtBusca);
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("spliced");    // empty: the statement has no condition
        QTest::addColumn<QString>("codeColumn"); // how the code pattern's line names the code
        QTest::addColumn<QList<int>>("codes");
        const QString code = "PAC_COD__";

        // An empty box, or one holding blanks only, gives a statement with no WHERE, and every
        // patient is listed.
        QTest::newRow("empty box") << "" << "" << "" << code << allCodes();
        QTest::newRow("blanks only") << "   " << "   " << "" << code << allCodes();
        // "12" matches code 7 through its name "APTO 12 BIA" and code 12 through the code. Codes
        // 112 and 120 do not match, because the code pattern carries no % signs.
        QTest::newRow("digits: the code and names holding them") << "12" << "12" << "12" << code << QList<int>{7, 12};
        // "ANA " matches "ANA MARIA SOUZA" and "LUANA SILVA", but not "ANA" alone or "MARIA ANA",
        // which have nothing after ANA.
        QTest::newRow("trailing blank in both patterns") << "ANA " << "ANA " << "ANA " << code << QList<int>{1, 13};
        QTest::newRow("leading blank in both patterns") << " ANA" << " ANA" << " ANA" << code << QList<int>{11};
        // Lower case typed turns upper case in the box. The matches come in name order: ANA (3),
        // ANA MARIA SOUZA (1), JULIANA (4), LUANA SILVA (13) and MARIA ANA (11).
        QTest::newRow("lower case typed") << "ana" << "ANA" << "ANA" << code << QList<int>{3, 1, 4, 13, 11};
        QTest::newRow("percent alone") << "%" << "%" << "%" << code << allCodes();
        // Only code 10 is left out: its name is empty and its code has two digits. Code 9 has a
        // NULL name but matches through its one-digit code.
        QTest::newRow("underscore alone: a name of one character or more, or a one-digit code")
            << "_" << "_" << "_" << code << QList<int>{9, 3, 1, 8, 7, 5, 4, 13, 120, 11, 6, 12, 112};
        // An accented letter: the code is compared as text the server can compare with it.
        QTest::newRow("apostrophe and accented letter")
            << "d'ávila" << "D'ÁVILA" << "D''ÁVILA" << "CAST(PAC_COD__ AS VARCHAR(11))" << QList<int>{5, 6};
        // The box converts as the record screen's fields do: capitals Windows-1252 has no byte for stay.
        QTest::newRow("micro sign and florin kept")
            << "5 µg ƒ" << "5 µG ƒ" << "5 µG ƒ" << "CAST(PAC_COD__ AS VARCHAR(11))" << QList<int>{};
        QTest::newRow("backslash is an ordinary character") << "\\" << "\\" << "\\" << code << QList<int>{8};
        QTest::newRow("no match") << "XYZ" << "XYZ" << "XYZ" << code << QList<int>{};
        // Each hostile text is spliced with its quotes doubled and lists nothing. The row count
        // checked afterwards shows that nothing was deleted.
        QTest::newRow("quote and comment") << "' OR 1=1 --" << "' OR 1=1 --" << "'' OR 1=1 --" << code << QList<int>{};
        QTest::newRow("second statement") << "'; DELETE FROM PACIENTES; --" << "'; DELETE FROM PACIENTES; --"
                                          << "''; DELETE FROM PACIENTES; --" << code << QList<int>{};
        QTest::newRow("closing the pattern")
            << "%' OR '1'='1" << "%' OR '1'='1" << "%'' OR ''1''=''1" << code << QList<int>{};
        // ":PAC_COD__" is spliced as plain text, not bound as a parameter, so it matches no
        // patient.
        QTest::newRow("parameter marker") << ":PAC_COD__" << ":PAC_COD__" << ":PAC_COD__" << code << QList<int>{};
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QString, boxText);
        QFETCH(QString, spliced);
        QFETCH(QString, codeColumn);
        QFETCH(QList<int>, codes);

        TfrmLocalizaPaciente* form = openDialog();
        RecordingDialogs dialogs;
        typeAndSearch(*form, typed);

        QCOMPARE(form->txtBusca->text(), boxText);
        QStringList expected{"SELECT PAC_COD__, PAC_NOM__ FROM PACIENTES"};
        if (!spliced.isEmpty())
            expected << "WHERE PAC_NOM__ LIKE '%" + spliced + "%' OR" << codeColumn + " LIKE '" + spliced + "'";
        expected << "ORDER BY PAC_NOM__";
        QCOMPARE(statementLines(*form), expected);
        QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        QCOMPARE(listedCodes(*form), codes);

        // Nothing was changed, in this transaction or for anybody else.
        QCOMPARE(countRows(*connection_, *transaction_), int(kPatients.size()));
        // The count is taken again after commit, so a change left pending in the transaction would
        // show up as well.
        transaction_->commit();
        QCOMPARE(countRows(*connection_, *transaction_), int(kPatients.size()));
    }

    void veryLongText()
    {
        TfrmLocalizaPaciente* form = openDialog();
        RecordingDialogs dialogs;
        // Long, but within what the server takes in a pattern.
        const QString text(40000, QChar('A'));
        form->txtBusca->setText(text);
        QTest::keyClick(form->txtBusca, Qt::Key_Return);
        QVERIFY2(dialogs.isEmpty(), qPrintable(dialogs.texts().join('\n')));
        QCOMPARE(statementLines(*form).value(2), "PAC_COD__ LIKE '" + text + "'");
        QCOMPARE(listedCodes(*form), QList<int>{});
        QCOMPARE(countRows(*connection_, *transaction_), int(kPatients.size()));
    }

    void focusAfterSearch()
    {
        TfrmLocalizaPaciente* form = openDialog();
        typeAndSearch(*form, "SILVA");
        QCOMPARE(QApplication::focusWidget(), form->grdResultado);
        QCOMPARE(form->grdResultado->currentIndex().row(), 0);
        // Code 13, LUANA SILVA, is the only name holding SILVA, so it becomes the current row.
        QCOMPARE(form->currentCode(), 13);

        // No match: the focus stays in the box with its whole text selected, ready to be typed over.
        form->txtBusca->setFocus();
        form->txtBusca->clear();
        typeAndSearch(*form, "NINGUEM");
        QCOMPARE(QApplication::focusWidget(), form->txtBusca);
        QCOMPARE(form->txtBusca->selectedText(), QStringLiteral("NINGUEM"));
        QTest::keyClicks(form->txtBusca, "ANA");
        QCOMPARE(form->txtBusca->text(), QStringLiteral("ANA"));
    }

    void enterWithModifiersSearches_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Keypad Enter and Return with Shift or Ctrl all start a search, just as a plain Return
        // does.
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    }

    void enterWithModifiersSearches()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TfrmLocalizaPaciente* form = openDialog();
        QTest::keyClicks(form->txtBusca, "PEDRO");
        QTest::keyClick(form->txtBusca, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(listedCodes(*form), QList<int>{12});
    }

    void tabSkipsTheButtons()
    {
        TfrmLocalizaPaciente* form = openDialog();
        QCOMPARE(QApplication::focusWidget(), form->txtBusca);
        // The buttons are out of the tab chain, so Tab moves only between the box and the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->grdResultado);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->txtBusca);
    }

    void escapeDoesNotClose()
    {
        TfrmLocalizaPaciente* form = openDialog();
        // Escape is pressed in the box and again in the filled list, and neither closes the
        // dialog.
        QTest::keyClick(form->txtBusca, Qt::Key_Escape);
        typeAndSearch(*form, "ANA");
        QTest::keyClick(form->grdResultado, Qt::Key_Escape);
        QVERIFY(!closedAndFreed());
        QVERIFY(form->isVisible());
        QVERIFY(selected_.isEmpty());
    }

    void confirm_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("search"); // empty: no search, the list of the creation
        QTest::addColumn<int>("row");        // the row made current before confirming
        QTest::addColumn<QList<int>>("selected");

        // Three ways times four cases give 12 rows. The "ANA" search lists 3, 1, 4, 13 and 11, so
        // row 0 selects 3 and row 2 selects 4.
        for (const char* way : {"button", "enter", "double-click"}) {
            QTest::addRow("%s on an empty list", way) << way << "" << -1 << QList<int>{};
            QTest::addRow("%s after no match", way) << way << "XYZ" << -1 << QList<int>{};
            QTest::addRow("%s on the first row", way) << way << "ANA" << 0 << QList<int>{3};
            QTest::addRow("%s on the third row", way) << way << "ANA" << 2 << QList<int>{4};
        }
    }

    void confirm()
    {
        QFETCH(QString, way);
        QFETCH(QString, search);
        QFETCH(int, row);
        QFETCH(QList<int>, selected);

        TfrmLocalizaPaciente* form = openDialog();
        if (!search.isEmpty())
            typeAndSearch(*form, search);
        QTableView* list = form->grdResultado;
        // Each Down moves the current row by one. Row -1 presses nothing and leaves the list with
        // no current row.
        if (row >= 0) {
            for (int i = 0; i < row; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentIndex().row(), row);
        }

        if (way == "button") {
            QTest::mouseClick(form->btnConfirmar, Qt::LeftButton);
        } else if (way == "enter") {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // The double-click lands on the name cell of the chosen row, or on the centre of the
            // viewport when no row is chosen.
            const QPoint at = row >= 0 ? list->visualRect(form->dtsPacientes->index(row, 1)).center()
                                       : list->viewport()->rect().center();
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(selected_, selected);
        // The dialog closes and frees itself even when nothing was selected.
        QVERIFY(closedAndFreed());
    }

    void cancel()
    {
        TfrmLocalizaPaciente* form = openDialog();
        typeAndSearch(*form, "ANA");
        QTest::mouseClick(form->btnCancelar, Qt::LeftButton);
        QVERIFY(selected_.isEmpty());
        QVERIFY(closedAndFreed());
    }

    void failedSearchLeavesNoResult_data()
    {
        QTest::addColumn<QString>("text");
        // Ω has no place in the database's character set, and 70000 characters are more than the
        // server takes, while the 40000 used earlier are accepted.
        QTest::newRow("a character the database cannot hold") << QStringLiteral("ANA Ω");
        QTest::newRow("a pattern longer than the server takes") << QString(70000, QChar('A'));
    }

    void failedSearchLeavesNoResult()
    {
        QFETCH(QString, text);
        TfrmLocalizaPaciente* form = openDialog();
        typeAndSearch(*form, "ANA");
        // A prior result of five rows is loaded first, so the test can see the failed search clear
        // it.
        QCOMPARE(form->dtsPacientes->rowCount(), 5);

        RecordingDialogs dialogs;
        form->txtBusca->setFocus();
        form->txtBusca->setText(text);
        QTest::keyClick(form->txtBusca, Qt::Key_Return);
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().source, toolkit::MessageSource::ErrorReport);
        QVERIFY(form->isVisible());
        // After the failure the query is closed and the list is empty. Exactly one error report
        // came up.
        QVERIFY(!form->qryPacientes.active());
        QCOMPARE(form->dtsPacientes->rowCount(), 0);

        // Confirm loads nothing from a result that is not there, and closes.
        QTest::mouseClick(form->btnConfirmar, Qt::LeftButton);
        QVERIFY(selected_.isEmpty());
        QVERIFY(closedAndFreed());
    }

    void failingLoadKeepsTheDialogOpen()
    {
        int calls = 0;
        // The callback throws. Its message is shown with a period added, and the dialog stays open
        // rather than closing.
        TfrmLocalizaPaciente* form = openDialog([&](std::int32_t) {
            ++calls;
            throw std::runtime_error("Falha ao carregar o paciente");
        });
        RecordingDialogs dialogs;
        typeAndSearch(*form, "PEDRO");
        QTest::keyClick(form->grdResultado, Qt::Key_Return);
        QCOMPARE(calls, 1);
        QCOMPARE(dialogs.texts(), QStringList{"Falha ao carregar o paciente."});
        QVERIFY(!closedAndFreed());
        QVERIFY(form->isVisible());
    }

    void failingCreationStillOpens()
    {
        // A database file that does not exist makes the dialog's opening query fail while it is
        // being created.
        reconnect((database_->folder() / "missing.fdb").string());
        RecordingDialogs dialogs;
        TfrmLocalizaPaciente* form = openDialog();
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(dialogs.last().source, toolkit::MessageSource::ErrorReport);
        QVERIFY(form->isVisible());
        QCOMPARE(form->dtsPacientes->rowCount(), 0);
        QTest::mouseClick(form->btnConfirmar, Qt::LeftButton);
        QVERIFY(selected_.isEmpty());
        QVERIFY(closedAndFreed());
    }

    void reopeningStartsAfresh()
    {
        QWidget owner;
        const auto selecionar = [this](std::int32_t code) { selected_ << code; };
        // Whatever happens inside, no modal wait outlives the test.
        QTimer::singleShot(20000, &owner, [] {
            if (frmLocalizaPaciente)
                frmLocalizaPaciente->close();
        });

        // What each showing found when it opened: its owner, the focused control, the box, the rows.
        QStringList seen;
        QPointer<TfrmLocalizaPaciente> first;
        const auto observe = [&](TfrmLocalizaPaciente* form) {
            if (!QTest::qWaitForWindowActive(form))
                qWarning("the dialog did not become active");
            QWidget* focus = QApplication::focusWidget();
            seen << (form->parentWidget() == &owner ? "owned" : "not owned")
                 << (focus ? focus->objectName() : QString()) << form->txtBusca->text()
                 << QString::number(form->dtsPacientes->rowCount());
        };

        // Runs when a modal window opens. Any modal that is not the search dialog is closed, so it
        // cannot hold the test up.
        toolkit::testing::whenModalOpens([&](QWidget* modal) {
            auto* form = qobject_cast<TfrmLocalizaPaciente*>(modal);
            if (!form) {
                modal->close();
                return;
            }
            first = form;
            observe(form);
            typeAndSearch(*form, "ANA");
            seen << QString::number(form->dtsPacientes->rowCount());
            QTest::mouseClick(form->btnCancelar, Qt::LeftButton);
        });
        forms::ShowLocalizaPaciente(*connection_, *transaction_, selecionar, &owner);
        QVERIFY(closedAndFreed());
        // The QPointer is null, so the first dialog was destroyed, and the second showing has to
        // be a new object.
        QVERIFY(first.isNull());

        toolkit::testing::whenModalOpens([&](QWidget* modal) {
            auto* form = qobject_cast<TfrmLocalizaPaciente*>(modal);
            if (!form) {
                modal->close();
                return;
            }
            observe(form);
            typeAndSearch(*form, "PEDRO");
            QTest::keyClick(form->grdResultado, Qt::Key_Return);
        });
        forms::ShowLocalizaPaciente(*connection_, *transaction_, selecionar, &owner);
        QVERIFY(closedAndFreed());

        // Each showing opened owned, with the focus in txtBusca, an empty box and no rows. The
        // first showing's "ANA" search then listed five.
        QCOMPARE(seen, (QStringList{"owned", "txtBusca", "", "0", "5", "owned", "txtBusca", "", "0"}));
        QCOMPARE(selected_, QList<int>{12});
    }

    // The designed position until a placement is saved; the saved one afterwards, in the
    // dialog's own section of the placement file.
    void placementKeptBetweenOpenings()
    {
        // The placement file is removed, so the first opening uses the designed position.
        std::filesystem::remove(platform::placementFilePath());
        TfrmLocalizaPaciente* form = openDialog();
        QCOMPARE(form->pos(), QPoint(306, 223));
        // The dialog is moved before Cancelar, so closing it saves the new position to the
        // placement file.
        form->move(140, 90);
        QTest::mouseClick(form->btnCancelar, Qt::LeftButton);
        QVERIFY(closedAndFreed());

        QFile file(QString::fromStdString(platform::placementFilePath().string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[TfrmLocalizaPaciente]"));

        form = openDialog();
        QCOMPARE(form->pos(), QPoint(140, 90));
        QCOMPARE(form->size(), QSize(736, 444));
    }

    // A result several blocks long: the list shows its first screen at once, reads the rest of
    // the first block in the background, and more as it scrolls; no row is lost or repeated at
    // the block edges.
    void firstScreenThenReadAhead()
    {
        const QList<int> expected = useLargeResult();
        TfrmLocalizaPaciente* form = openDialog();
        QTableView* list = form->grdResultado;
        QTest::keyClick(form->txtBusca, Qt::Key_Return);

        // The rows that fill the list and no more than a screen beyond them have been read.
        const int first = form->dtsPacientes->rowCount();
        QVERIFY(first > list->rowAt(list->viewport()->height() - 1));
        QVERIFY(list->rowAt(list->viewport()->height() - 1) >= 0);
        // At most about one screen beyond the visible rows is read. For example, with 11 visible
        // rows, first must stay below 22.
        QVERIFY2(first < 2 * (list->viewport()->height() / list->rowHeight(0) + 1), qPrintable(QString::number(first)));
        QCOMPARE(form->qryPacientes.recordCount(), quint64(first));
        QCOMPARE(QApplication::focusWidget(), list);

        // The background reading stops at the end of the first block.
        QTRY_VERIFY(!form->dtsPacientes->readingAhead());
        // The first block holds 1000 rows, and the background reading stops there.
        QCOMPARE(form->dtsPacientes->rowCount(), 1000);
        QCOMPARE(form->qryPacientes.recordCount(), 1000u);

        // Scrolled to its last row, the list asks for more, and the next block follows.
        QScrollBar* scroll = list->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        // Reaching the bottom reads some rows at once, and more arrive until the second block ends
        // at 2000.
        QVERIFY(form->dtsPacientes->rowCount() > 1000);
        QTRY_COMPARE(form->dtsPacientes->rowCount(), 2000);
        QVERIFY(!form->dtsPacientes->readingAhead());

        // Ctrl+End reads the rest, all 3500 rows, in the order the statement gave.
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(form->dtsPacientes->rowCount(), int(expected.size()));
        QCOMPARE(listedCodes(*form), expected);
    }

    // The end of the list is the end of the result, whichever way the user goes there: the rest
    // is read with the wait cursor showing, and the last patient is reached.
    void endOfListIsEndOfResult_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+End") << "Ctrl+End";
        QTest::newRow("End") << "End";
        QTest::newRow("scroll bar dragged to its bottom") << "drag";
    }

    void endOfListIsEndOfResult()
    {
        QFETCH(QString, way);
        const QList<int> expected = useLargeResult();
        TfrmLocalizaPaciente* form = openDialog();
        QTableView* list = form->grdResultado;
        QTest::keyClick(form->txtBusca, Qt::Key_Return);
        QTRY_VERIFY(!form->dtsPacientes->readingAhead());

        QScrollBar* bar = list->verticalScrollBar();
        if (way == "drag") {
            // The style option mirrors the bar's state, so the slider handle's rectangle can be
            // found and the drag can start on it.
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.singleStep = bar->singleStep();
            option.pageStep = bar->pageStep();
            const QRect handle =
                bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
            QTest::mouseMove(bar, QPoint(handle.center().x(), bar->height() - 1));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.center().x(), bar->height() - 1));
        } else {
            QTest::keyClick(list, Qt::Key_End, way == "Ctrl+End" ? Qt::ControlModifier : Qt::NoModifier);
        }
        // The reading to the end is still running right after the move, and the wait cursor shows
        // until it finishes.
        QVERIFY(form->dtsPacientes->fetchingToEnd());
        QCOMPARE(form->cursor().shape(), Qt::WaitCursor);
        QTRY_VERIFY(!form->dtsPacientes->fetchingToEnd());
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);

        QCOMPARE(listedCodes(*form), expected);
        QCOMPARE(list->rowAt(list->viewport()->height() - 1), int(expected.size()) - 1);
        if (way == "drag") {
            QCOMPARE(bar->value(), bar->maximum());
            // Dragging moves only the view, so the current row stays 0.
            QCOMPARE(list->currentIndex().row(), 0); // the scroll bar moves the view, not the row
        } else {
            QCOMPARE(list->currentIndex().row(), int(expected.size()) - 1);
            QTest::keyClick(list, Qt::Key_Return);
            QCOMPARE(selected_, QList<int>{expected.last()});
        }
    }

    // Keys typed faster than the background reading still move as over a list read in full.
    void keysOutrunTheReading_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        // Six PageDown or sixty Down presses go past the rows read when the search returned.
        QTest::newRow("PageDown") << int(Qt::Key_PageDown) << 6;
        QTest::newRow("Down") << int(Qt::Key_Down) << 60;
    }

    void keysOutrunTheReading()
    {
        QFETCH(int, key);
        QFETCH(int, presses);
        useLargeResult();
        TfrmLocalizaPaciente* form = openDialog();
        QTableView* list = form->grdResultado;
        QTest::keyClick(form->txtBusca, Qt::Key_Return);
        const int first = form->dtsPacientes->rowCount();
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(list, Qt::Key(key));
        const int reached = list->currentIndex().row();
        // Reaching a row at or past first shows that the keys moved over rows that were not yet
        // read when they were pressed.
        QVERIFY2(reached >= first, qPrintable(QString("%1 of %2").arg(reached).arg(first)));

        // The same keys over the whole first block, read in full.
        QTRY_VERIFY(!form->dtsPacientes->readingAhead());
        // The same presses are repeated from the top over the fully read first block, and they
        // must land on the same row.
        QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(list->currentIndex().row(), 0);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(list->currentIndex().row(), reached);
    }

    // Going to the end is given up by any other key, and by a new search; the wait cursor goes.
    void goingToTheEndGivenUp_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("another key") << "Down";
        QTest::newRow("a new search") << "search";
    }

    void goingToTheEndGivenUp()
    {
        QFETCH(QString, then);
        useLargeResult();
        TfrmLocalizaPaciente* form = openDialog();
        QTableView* list = form->grdResultado;
        QTest::keyClick(form->txtBusca, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(form->dtsPacientes->fetchingToEnd());
        // A modifier key pressed alone does not give up the reading to the end.
        QTest::keyClick(list, Qt::Key_Shift); // a modifier alone is no move
        QVERIFY(form->dtsPacientes->fetchingToEnd());
        if (then == "Down") {
            QTest::keyClick(list, Qt::Key_Down);
        } else {
            form->txtBusca->setFocus();
            QTest::keyClick(form->txtBusca, Qt::Key_Return);
        }
        QVERIFY(!form->dtsPacientes->fetchingToEnd());
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        QTRY_VERIFY(!form->dtsPacientes->readingAhead());
        QCOMPARE(form->dtsPacientes->rowCount(), 1000);
        // Down moves the current row from 0 to 1, and a new search sets it back to 0. A row count
        // of 1000 shows the reading stopped at the first block.
        QCOMPARE(list->currentIndex().row(), then == "Down" ? 1 : 0);
    }

    // The transaction ends under an open list: the rows shown stay, nothing more is read, and
    // the end of the list is the last row read.
    void resultClosedUnderTheList()
    {
        useLargeResult();
        TfrmLocalizaPaciente* form = openDialog();
        QTableView* list = form->grdResultado;
        QTest::keyClick(form->txtBusca, Qt::Key_Return);
        QTRY_VERIFY(!form->dtsPacientes->readingAhead());
        QCOMPARE(form->dtsPacientes->rowCount(), 1000);
        // The rollback ends the transaction under the open result, so there is nothing more to
        // fetch.
        transaction_->rollback();
        QVERIFY(!form->dtsPacientes->canFetchMore({}));
        QScrollBar* scroll = list->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(!form->dtsPacientes->fetchingToEnd());
        QCOMPARE(form->dtsPacientes->rowCount(), 1000);
        // Ctrl+End can only reach row 999, the last row read before the rollback.
        QCOMPARE(list->currentIndex().row(), 999);
        const int last = form->dtsPacientes->code(999);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(selected_, QList<int>{last});
        QVERIFY(closedAndFreed());
    }
};

VORLU_QTEST_MAIN(LocalizaPacienteTest)
#include "LocalizaPacienteTest.moc"
