/*
 * Test helpers for the patient record screen. An Observer opens its own connection to the screen's
 * database, reads or writes PACIENTES rows, and commits after every statement, so each call stands
 * alone and sees only committed data. The free functions show the record screen with the start-up
 * pause removed and drive its controls through real mouse and key events. They also fill the
 * fields a save requires and write JPEG files for the photo dialog to return. The Observer may be
 * used before, during or after the screen runs, and its calls may come in any order.
 */
#include "RecordScreenFixture.h"

#include "app/StartupTestSupport.h"

#include "data/FormatSettings.h"
#include "app/Program.h"
#include "app/StartupSequence.h"
#include "forms/paciente/untPaciente.h"
#include "toolkit/Form.h"

#include "forms/controls/DateEdit.h"
#include "forms/controls/IntegerEdit.h"
#include "forms/controls/PickList.h"
#include "forms/controls/TextEdit.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QTest>

#include <chrono>
#include <stdexcept>

namespace vorlu::testing::paciente {

void pinBrazilianLocale()
{
    // The default QLocale governs how Qt controls format dates and numbers. The data layer keeps
    // its own decimal separator, so both are set to the Brazilian forms the tests expect.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    data::setDecimalSeparator(',');
}

Observer::Observer(const std::string& location)
{
    connection_.setDatabaseName(location);
    connection_.setDefaultTransaction(&transaction_);
}

std::optional<std::map<std::string, std::string>> Observer::row(std::int32_t code)
{
    data::Query query(connection_, transaction_);
    // The code is pasted in as decimal digits from std::to_string, so any int32 value gives a
    // valid statement.
    query.addSql("SELECT * FROM PACIENTES WHERE PAC_COD__ = " + std::to_string(code));
    query.open();
    std::optional<std::map<std::string, std::string>> result;
    // When no row matches, result stays empty, and callers read that as "no row". A matching row
    // fills one map entry per column, with NULL replaced by the marker text.
    if (!query.isEmpty()) {
        result.emplace();
        for (const auto& field : query.fields())
            (*result)[field->name()] = field->isNull() ? "<null>" : field->asString();
    }
    query.close();
    // The commit closes the read's transaction, so the next Observer call starts afresh and sees
    // what the screen committed in between.
    transaction_.commit();
    return result;
}

std::string Observer::column(std::int32_t code, const std::string& name)
{
    const auto stored = row(code);
    // std::map::at throws std::out_of_range when the row exists but has no column of that name, so
    // a misspelt column stops the test instead of comparing as some text.
    return stored ? stored->at(name) : "<no row>";
}

bool Observer::isNull(std::int32_t code, const std::string& name)
{
    // Compares against the marker that row() writes for NULL. A missing row yields "<no row>", so
    // isNull is false for it.
    return column(code, name) == "<null>";
}

std::vector<std::uint8_t> Observer::blob(std::int32_t code, const std::string& name)
{
    data::Query query(connection_, transaction_);
    // The column name is spliced in as an identifier, so callers must pass a real column name of
    // PACIENTES.
    query.addSql("SELECT " + name + " FROM PACIENTES WHERE PAC_COD__ = " + std::to_string(code));
    query.open();
    data::MemoryStream stream;
    query.fieldByName(name).saveToStream(stream);
    query.close();
    transaction_.commit();
    return stream.bytes();
}

std::vector<std::uint8_t> Observer::storedBytes(std::int32_t code, const std::string& name)
{
    data::Query query(connection_, transaction_);
    // Casting to BLOB SUB_TYPE 0 asks the server for the column as untyped binary. A text column
    // then arrives as the bytes it holds, without being converted to a character set.
    query.addSql("SELECT CAST(" + name + " AS BLOB SUB_TYPE 0) AS RAW_BYTES FROM PACIENTES WHERE PAC_COD__ = " +
                 std::to_string(code));
    query.open();
    data::MemoryStream stream;
    query.fieldByName("RAW_BYTES").saveToStream(stream);
    query.close();
    transaction_.commit();
    return stream.bytes();
}

void Observer::setBlob(std::int32_t code, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    data::Query query(connection_, transaction_);
    query.addSql("UPDATE PACIENTES SET " + name + " = :B WHERE PAC_COD__ = " + std::to_string(code));
    data::MemoryStream stream;
    // The bytes go into the stream's buffer and are bound as parameter B, so binary content never
    // passes through the SQL text.
    stream.bytes() = bytes;
    query.paramByName("B").loadFromStream(stream);
    query.execSql();
    transaction_.commit();
}

double Observer::number(std::int32_t code, const std::string& name)
{
    data::Query query(connection_, transaction_);
    // Widened by the server, a FLOAT reads as exactly the value it holds.
    query.addSql("SELECT CAST(" + name + " AS DOUBLE PRECISION) AS N FROM PACIENTES WHERE PAC_COD__ = " +
                 std::to_string(code));
    query.open();
    const double value = query.fieldByName("N").asFloat();
    query.close();
    transaction_.commit();
    return value;
}

std::vector<std::int32_t> Observer::codes()
{
    data::Query query(connection_, transaction_);
    // ORDER BY makes the result comparable with a sorted vector literal. An empty table gives an
    // empty vector.
    query.addSql("SELECT PAC_COD__ FROM PACIENTES ORDER BY PAC_COD__");
    query.open();
    std::vector<std::int32_t> result;
    while (!query.eof()) {
        result.push_back(query.fieldByName("PAC_COD__").asInteger());
        query.next();
    }
    query.close();
    transaction_.commit();
    return result;
}

void Observer::exec(const std::string& statement)
{
    data::Query query(connection_, transaction_);
    query.addSql(statement);
    query.execSql();
    transaction_.commit();
}

void Observer::insertPatient(std::int32_t code, const std::string& name)
{
    // Fixed values fill every column a save requires. The name sits inside single quotes, so a
    // name with an apostrophe must arrive with it already doubled.
    exec("INSERT INTO PACIENTES (PAC_COD__, PAC_INC__, PAC_NOM__, PAC_SEX__, PAC_ETN__, PAC_NAS__, PAC_PES__) VALUES ("
         + std::to_string(code) + ", '2020-01-10', '" + name + "', 'MASCULINO', 'BRANCO', '1980-05-20', 80)");
}

namespace {

forms::TfrmPaciente& startScreen(forms::TfrmPaciente& screen)
{
    // A zero splash pause makes start-up immediate. Replacing terminate with a throw turns a
    // start-up that would end the process into an exception that fails the test.
    app::startupSequenceOf(screen).setSplashPause(std::chrono::milliseconds(0));
    app::startupSequenceOf(screen).setTerminate([] { throw std::runtime_error("the start-up ended the program"); });
    screen.show();
    screen.activateWindow();
    // Key events and focus checks need the window to be active. A timeout only warns, and the test
    // goes on.
    if (!QTest::qWaitForWindowActive(&screen))
        qWarning("the record screen did not become active");
    // Runs deletions queued with deleteLater during start-up, so they cannot fire in the middle of
    // a test.
    flushDeferredDeletes();
    return screen;
}

} // namespace

forms::TfrmPaciente& showRecordScreen()
{
    // ensure() comes before the dereference, because frmPaciente may not exist yet.
    forms::frmPaciente.ensure();
    return startScreen(*forms::frmPaciente);
}

forms::TfrmPaciente* showOtherRecordScreen()
{
    return &startScreen(*toolkit::CreateForm<forms::TfrmPaciente>());
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

void typeInto(QWidget* field, const QString& text)
{
    // TabFocusReason makes the control behave as if reached by Tab. For a line edit, selectAll
    // makes the typing replace the whole text; other controls receive the keys at their cursor.
    field->setFocus(Qt::TabFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    typeText(field, text);
}

void typeText(QWidget* widget, const QString& text)
{
    for (QChar ch : text) {
        // ASCII characters go through keyClick with a char, which QTest turns into both the key
        // code and the text.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, char(ch.unicode()));
            continue;
        }
        // Latin-1 letters have Qt::Key values equal to their capital's code point: 'ã' becomes
        // 'Ã', 0xC3, which is sent as key 0xC3. Anything above 0xFF is sent as Key_unknown. In
        // both cases the event carries the character itself as its text, so the widget inserts it.
        const char16_t upper = ch.toUpper().unicode();
        const Qt::Key key = upper <= 0xff ? Qt::Key(upper) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

void pressEnter(QWidget* widget, bool shift)
{
    QTest::keyClick(widget, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
}

void fillRequired(forms::TfrmPaciente& screen, const QString& name)
{
    typeInto(screen.txtNome(), name);
    // Sex and ethnicity are pick lists. They get the focus and one letter, and the tests expect
    // that letter to pick the matching item; selectAll would not apply because they are not line
    // edits.
    screen.txtSexo()->setFocus(Qt::TabFocusReason);
    typeText(screen.txtSexo(), QStringLiteral("M"));
    screen.txtEtinia()->setFocus(Qt::TabFocusReason);
    typeText(screen.txtEtinia(), QStringLiteral("B"));
    // Digits only: the date mask supplies the separators.
    typeInto(screen.txtNascimento(), QStringLiteral("20051990"));
    typeInto(screen.txtPeso(), QStringLiteral("72"));
}

QString writeJpegFile(const QString& folder, const QString& name, int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + QLatin1Char('/') + name;
    // Quality 95 keeps the colour close after compression. A failed write throws, so a photo test
    // never runs without its file.
    if (!image.save(path, "JPEG", 95))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

} // namespace vorlu::testing::paciente
