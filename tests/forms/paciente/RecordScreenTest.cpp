// The record screen driven offscreen through its real controls (mouse clicks, keys, focus, the
// message seam answering) against a real embedded database; what a command stored is read back
// through a second connection, never through the screen.

#include "RecordScreenFixture.h"
#include "app/StartupTestSupport.h"
#include "TestDatabase.h"

#include "photo/view/PhotoView.h"
#include "forms/controls/DateEdit.h"
#include "forms/controls/DateMask.h"
#include "forms/controls/FieldColor.h"
#include "forms/controls/IntegerEdit.h"
#include "forms/controls/MaskEdit.h"
#include "forms/controls/Memo.h"
#include "forms/controls/PickList.h"
#include "forms/controls/PickLists.h"
#include "forms/controls/TextEdit.h"
#include "forms/paciente/RecordWidgets.h"
#include "forms/search/untLocalizaPaciente.h"
#include "forms/controls/MaskEdit.h"
#include "forms/paciente/untPaciente.h"
#include "toolkit/Controls.h"
#include "toolkit/testing/ModalDriver.h"
#include "toolkit/testing/QtTestMain.h"
#include "toolkit/testing/RecordingDialogs.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTransform>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vorlu;
using namespace vorlu::testing::paciente;
using forms::frmPaciente;
using forms::TfrmPaciente;
using forms::paciente::isFieldReadOnly;
using toolkit::MessageSource;
using toolkit::testing::RecordingDialogs;

namespace {

// The colour that read-only fields take in browse mode. It is compared by name with
// controls::fieldColor, beside the two palette colours below.
const QColor kInactive(240, 251, 255);

// The code field's colour and the editable-field colour are read from the application palette, so
// the checks hold under any style the tests run with.
QString infoBk() { return QApplication::palette().color(QPalette::ToolTipBase).name(); }
QString windowColour() { return QApplication::palette().color(QPalette::Base).name(); }
QString colourOf(const QWidget* field) { return controls::fieldColor(field).name(); }

data::DateTime dateOf(int year, int month, int day)
{
    // Gives the day as a data::DateTime. Tests add a fraction to it to stand for a time of day.
    return controls::dateTimeFromDate(QDate(year, month, day));
}

// What the bytes of a stored photo decode to.
QImage decoded(const std::vector<std::uint8_t>& bytes)
{
    // Gives a null QImage when the bytes are not a decodable JPEG. Its size is then 0 x 0, so a
    // size comparison fails rather than crashes.
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "JPEG");
}

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> bytes)
{
    // Takes ints so byte values above 0x7F can be written without casts. Each value is truncated
    // to its low eight bits.
    std::vector<std::uint8_t> out;
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

std::vector<std::uint8_t> fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty vector, not an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    return std::vector<std::uint8_t>(all.begin(), all.end());
}

// Runs exiftool, the independent reader (and writer) of EXIF the photo tests check against.
QByteArray exiftool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    // Waits up to 60 seconds. A timeout, a crash or a non-zero exit aborts the whole run through
    // qFatal, with exiftool's stderr in the message.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("exiftool %s failed (is libimage-exiftool-perl installed? scripts/install-deps test): %s",
               qPrintable(arguments.join(' ')), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Every tag exiftool reads from the EXIF directories of a JPEG file, as numbers where it can.
QJsonObject exifTags(const QString& path)
{
    // The flags ask for JSON (-j), numeric values (-n), duplicate tags kept (-a), and each key
    // prefixed with its family-1 group such as IFD0 (-G1). One file gives a one-element array.
    const QJsonObject all =
        QJsonDocument::fromJson(exiftool({"-j", "-n", "-a", "-G1", path})).array().at(0).toObject();
    QJsonObject exif;
    for (auto it = all.begin(); it != all.end(); ++it) {
        // Only EXIF directory groups are kept, so file-level tags such as name and size drop out.
        // Two different files can then be compared on their EXIF alone.
        const QString group = it.key().section(':', 0, 0);
        if (group.startsWith("IFD") || group == "ExifIFD" || group == "GPS" || group == "InteropIFD")
            exif.insert(it.key(), it.value());
    }
    return exif;
}

} // namespace

// Each test slot gets fresh settings, an empty database and a newly shown record screen from init,
// and cleanup frees them in reverse. The Observer reads what a command committed. RecordingDialogs
// answers and records the messages and file dialogs the screen raises.
class RecordScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Set once for all tests, because the expected texts use day/month/year dates and a decimal
    // comma.
    void initTestCase() { pinBrazilianLocale(); }
    void init();
    void cleanup();

    void startState();
    void layoutAsDesigned_data();
    void layoutAsDesigned();
    void loadByCodeAndCodeWithNoRow();
    void novoAllocatesNextCode_data();
    void novoAllocatesNextCode();
    void novoThenCancelarLeavesNoRow();
    void typedCodeIsStoredUnderIt();
    void duplicateCodeWarning_data();
    void duplicateCodeWarning();
    void enterAfterNovoMovesOn();
    void validationMessagesInOrder();
    void storedFormsOfEmptyFields();
    void apostropheInName();
    void clinicalRecordNeverWritten();
    void excluirRefusedAskedAndDone();
    void excluirAsksAboutTheTypedCode();
    void shiftEnterAndEnterInRemarks();
    void ageShownAndRecomputed();
    void alterarWritesThePatientOnScreen();
    void confirmarOfAPatientDeletedElsewhereSavesNothingAndSaysSo();
    void fractionalWeightKept();
    void floatWeightShownShortAndKept();
    void valuesOutsideThePickListsKept();
    void textTheColumnCannotHoldIsRefused_data();
    void textTheColumnCannotHoldIsRefused();
    void photoAddedRemovedAndStored();
    void unassignedWindows1252BytesSurviveASave();
    void upperCaseKeepsTypedTextStorable();
    void unreadableStoredPhotoKeptUntilReplacedOrRemoved();
    void photoFileOver64MbReportedAndPhotoKept();
    void phonePhotoStoredUpright_data();
    void phonePhotoStoredUpright();
    void failedNovoLeavesBrowseSettings();
    void localizarLoadsTheChosenPatient();
    void refusedExitStopsTheCommand_data();
    void refusedExitStopsTheCommand();
    void failedLoadDisarmsAlterarAndExcluir();

private:
    // Valid only between init and cleanup, while frmPaciente holds the shown screen.
    TfrmPaciente& screen() { return *frmPaciente; }
    // Novo, the required fields, Confirmar: a saved patient under the allocated code.
    void saveNewPatient(const QString& name);

    // Declared in the order init builds them. cleanup resets them in reverse, so the observer's
    // connection closes before the database goes, and the settings outlive both.
    std::unique_ptr<vorlu::testing::TempSettings> settings_;
    std::unique_ptr<vorlu::testing::TempDatabase> database_;
    std::unique_ptr<RecordingDialogs> dialogs_;
    std::unique_ptr<Observer> observer_;
};

void RecordScreenTest::init()
{
    settings_ = std::make_unique<vorlu::testing::TempSettings>();
    database_ = std::make_unique<vorlu::testing::TempDatabase>();
    // The screen takes its database path from the CaminhoBD setting, so it must be stored before
    // showRecordScreen.
    vorlu::testing::storeText("CaminhoBD", database_->location());
    dialogs_ = std::make_unique<RecordingDialogs>();
    observer_ = std::make_unique<Observer>(database_->location());
    showRecordScreen();
    // A failing check in init skips the test function, which would otherwise run against a screen
    // with no database.
    QVERIFY(screen().BancoDeDados.connected());
}

void RecordScreenTest::cleanup()
{
    // The screen is freed first so its connection closes before the database is removed. The flush
    // then completes deletions queued during the test.
    if (frmPaciente)
        frmPaciente->Free();
    vorlu::testing::flushDeferredDeletes();
    observer_.reset();
    dialogs_.reset();
    database_.reset();
    settings_.reset();
}

void RecordScreenTest::saveNewPatient(const QString& name)
{
    click(screen().btnNovo());
    fillRequired(screen(), name);
    click(screen().btnConfirmar());
}

void RecordScreenTest::startState()
{
    TfrmPaciente& s = screen();
    QVERIFY(s.btnNovo()->isEnabled());
    QVERIFY(s.btnLocalizar()->isEnabled());
    QVERIFY(s.btnFechar()->isEnabled());
    // Commands that need a loaded patient or edit mode start disabled.
    for (QPushButton* off : {s.btnAlterar(), s.btnExcluir(), s.btnConfirmar(), s.btnCancelar(), s.btnAdicionaFoto(), s.btnRemoveFoto()})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    // The count guards against a field being added without being given the browse and edit
    // behaviour checked here and in novoAllocatesNextCode.
    QCOMPARE(s.patientFields().size(), qsizetype(18));
    for (QWidget* field : s.patientFields()) {
        QVERIFY2(isFieldReadOnly(field), qPrintable(field->objectName()));
        QCOMPARE(colourOf(field), kInactive.name());
    }
    QVERIFY(isFieldReadOnly(s.txtIdade()));
    // txtObs is checked on its own because it also stays read-only after Alterar.
    QVERIFY(isFieldReadOnly(s.txtObs()));
    // In browse mode only the code field takes input, and it is marked with the info colour.
    QVERIFY(!isFieldReadOnly(s.txtCodigo()));
    QCOMPARE(colourOf(s.txtCodigo()), infoBk());
    QCOMPARE(s.CorAtiva1()->SelectedColor().name(), windowColour());
    QCOMPARE(s.CorAtiva2()->SelectedColor().name(), infoBk());
    QCOMPARE(s.CorInaAtiva()->SelectedColor(), kInactive);
    // The three colour holders only carry colours and are never shown.
    for (QWidget* holder : {static_cast<QWidget*>(s.CorAtiva1()), static_cast<QWidget*>(s.CorAtiva2()),
                            static_cast<QWidget*>(s.CorInaAtiva())})
        QVERIFY(!holder->isVisible());

    // Tags, tab stops and the tab order.
    QCOMPARE(toolkit::tag(s.txtCodigo()), toolkit::kTagKeepsEnter);
    QCOMPARE(toolkit::tag(s.txtObsC()), toolkit::kTagKeepsEnter);
    QCOMPARE(toolkit::tag(s.txtObs()), toolkit::kTagKeepsEnter);
    // Fields with kTagKeepsEnter handle Enter themselves: the code field loads a patient and the
    // memos take a new line. A tag of 0 lets Enter move to the next field.
    QCOMPARE(toolkit::tag(s.txtNome()), 0);
    QVERIFY(!toolkit::isTabStop(s.txtIdade()));
    QVERIFY(!toolkit::isTabStop(s.txtInclusao()));
    for (QPushButton* command : {s.btnNovo(), s.btnAlterar(), s.btnExcluir(), s.btnLocalizar(), s.btnConfirmar(), s.btnCancelar(),
                                 s.btnFechar()})
        QVERIFY(!toolkit::isTabStop(command));
    // The declared order has 34 entries. The walk below follows the live focus chain instead,
    // which is what a user pressing Tab gets.
    QCOMPARE(s.tabOrder().size(), qsizetype(34));
    QCOMPARE(s.tabOrder().indexOf(s.txtObs()), 19);
    QCOMPARE(s.tabOrder().indexOf(s.txtFoto()), 27);
    QCOMPARE(s.tabOrder().indexOf(s.txtInclusao()), 30);
    QWidget* next = s.txtCodigo();
    QStringList walked;
    for (int i = 0; i < 20; ++i) {
        walked << next->objectName();
        next = next->nextInFocusChain();
        // Skips whatever Tab would skip: widgets without the TabFocus policy and hidden widgets.
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible())
            next = next->nextInFocusChain();
    }
    QCOMPARE(walked.mid(0, 6), (QStringList{"txtCodigo", "txtNome", "txtSexo", "txtEtinia", "txtNascimento", "txtPeso"}));
    // The record memo follows the remarks memo directly in the chain.
    QVERIFY(walked.indexOf("txtObs") == walked.indexOf("txtObsC") + 1);

    // Fonts: labels and fields bold 13 pixels, the record memo 11, commands 11; fields navy.
    QCOMPARE(s.labelOf(s.txtNome())->font().pixelSize(), 13);
    QVERIFY(s.labelOf(s.txtNome())->font().bold());
    QCOMPARE(s.txtNome()->font().pixelSize(), 13);
    QVERIFY(s.txtNome()->font().bold());
    QCOMPARE(s.txtNome()->palette().color(QPalette::Text), QColor(0, 0, 128));
    QCOMPARE(s.txtObs()->font().pixelSize(), 11);
    QCOMPARE(s.btnNovo()->font().pixelSize(), 11);
    QVERIFY(s.btnNovo()->font().bold());
    QVERIFY(!s.btnNovo()->icon().isNull());
    QVERIFY(!s.btnAdicionaFoto()->icon().isNull());
    QVERIFY(s.txtCodigo()->ZeroEmpty() && s.txtIdade()->ZeroEmpty() && s.txtPeso()->ZeroEmpty());
    // The mask placeholders of an empty field: spaces where digits go, with the literal separators
    // kept.
    QCOMPARE(s.txtCEP()->text(), QStringLiteral("  .   -   "));
    QCOMPARE(s.txtFone01()->text(), QStringLiteral("(  )     -    "));
    QCOMPARE(s.txtCidade()->items(), controls::cityItems());
    // An empty first item lets a patient have no city.
    QVERIFY(s.txtCidade()->items().first().isEmpty());
    QCOMPARE(s.txtUF()->items().size(), qsizetype(29));
}

void RecordScreenTest::layoutAsDesigned_data()
{
    QTest::addColumn<QString>("field");
    // Coordinates are in pixels in the screen's layout. A null label point means the control has
    // no label.
    QTest::addColumn<QRect>("place"); // height 0: the natural height
    QTest::addColumn<QPoint>("label");
    QTest::addColumn<QString>("caption");
    QTest::newRow("txtInclusao") << "txtInclusao" << QRect(677, 13, 104, 24) << QPoint(609, 17) << "Inclusão:";
    QTest::newRow("txtCodigo") << "txtCodigo" << QRect(228, 58, 67, 24) << QPoint(169, 62) << "Código:";
    QTest::newRow("txtNome") << "txtNome" << QRect(346, 58, 280, 24) << QPoint(297, 62) << "Nome:";
    QTest::newRow("txtSexo") << "txtSexo" << QRect(673, 58, 109, 0) << QPoint(629, 62) << "Sexo:";
    QTest::newRow("txtEtinia") << "txtEtinia" << QRect(228, 85, 184, 0) << QPoint(183, 89) << "Etnia:";
    QTest::newRow("txtNascimento") << "txtNascimento" << QRect(466, 85, 102, 24) << QPoint(418, 89) << "Nasc.:";
    QTest::newRow("txtIdade") << "txtIdade" << QRect(620, 85, 38, 24) << QPoint(573, 89) << "Idade:";
    QTest::newRow("txtPeso") << "txtPeso" << QRect(744, 85, 38, 24) << QPoint(661, 89) << "Peso Prog.:";
    QTest::newRow("txtEndereco") << "txtEndereco" << QRect(228, 111, 554, 24) << QPoint(188, 115) << "End.:";
    QTest::newRow("txtCidade") << "txtCidade" << QRect(228, 137, 469, 0) << QPoint(169, 141) << "Cidade:";
    QTest::newRow("txtUF") << "txtUF" << QRect(734, 137, 48, 0) << QPoint(705, 141) << "UF:";
    QTest::newRow("txtBairro") << "txtBairro" << QRect(228, 163, 429, 24) << QPoint(177, 167) << "Bairro:";
    QTest::newRow("txtCEP") << "txtCEP" << QRect(701, 163, 81, 24) << QPoint(663, 167) << "Cep:";
    QTest::newRow("txtFone01") << "txtFone01" << QRect(228, 189, 113, 24) << QPoint(176, 193) << "Fones:";
    // Phones 2 and 3 share the label of phone 1, so labelOf returns the same label at the same
    // point.
    QTest::newRow("txtFone02") << "txtFone02" << QRect(355, 189, 113, 24) << QPoint(176, 193) << "Fones:";
    QTest::newRow("txtFone03") << "txtFone03" << QRect(481, 189, 113, 24) << QPoint(176, 193) << "Fones:";
    QTest::newRow("txtCelular") << "txtCelular" << QRect(661, 189, 121, 24) << QPoint(605, 193) << "Celular:";
    QTest::newRow("txtEmail") << "txtEmail" << QRect(228, 215, 240, 24) << QPoint(180, 219) << "Email:";
    QTest::newRow("txtConvenio") << "txtConvenio" << QRect(542, 215, 240, 24) << QPoint(470, 219) << "Convênio:";
    QTest::newRow("txtObsC") << "txtObsC" << QRect(121, 245, 661, 27) << QPoint(12, 250) << "Obs. Cadastral:";
    QTest::newRow("txtObs") << "txtObs" << QRect(7, 301, 778, 174) << QPoint(11, 278)
                            << "Prontuário (O Campo abaixo é uma Visualização do Prontuário. Para editá-lo entre na "
                               "função Consulta)";
    QTest::newRow("txtFoto") << "txtFoto" << QRect(10, 14, 150, 198) << QPoint() << QString();
    QTest::newRow("btnAdicionaFoto") << "btnAdicionaFoto" << QRect(11, 216, 72, 26) << QPoint() << QString();
    QTest::newRow("btnRemoveFoto") << "btnRemoveFoto" << QRect(88, 216, 72, 26) << QPoint() << QString();
    // The seven commands sit in one row at y 480, each 100 x 33; only x changes.
    const QList<std::pair<const char*, int>> commands = {{"btnNovo", 10},      {"btnAlterar", 114},  {"btnExcluir", 218},
                                                         {"btnLocalizar", 322}, {"btnConfirmar", 431}, {"btnCancelar", 535},
                                                         {"btnFechar", 682}};
    const QStringList captions = {"Novo", "Alterar", "Excluir", "Localizar", "Confirmar", "Cancelar", "Fechar"};
    for (qsizetype i = 0; i < commands.size(); ++i)
        QTest::newRow(commands[i].first) << commands[i].first << QRect(commands[i].second, 480, 100, 33) << QPoint()
                                         << captions[i];
}

void RecordScreenTest::layoutAsDesigned()
{
    QFETCH(QString, field);
    QFETCH(QRect, place);
    QFETCH(QPoint, label);
    QFETCH(QString, caption);
    auto* widget = screen().findChild<QWidget*>(field);
    QVERIFY(widget);
    // Pick lists take the style's natural height, so a row with height 0 uses the widget's
    // sizeHint.
    if (place.height() == 0)
        place.setHeight(widget->sizeHint().height());
    QCOMPARE(widget->geometry(), place);
    // A button's caption is its own text; buttons have no label.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), caption);
        return;
    }
    QLabel* beside = screen().labelOf(widget);
    // A null expected point requires the control to have no label at all.
    if (label.isNull()) {
        QVERIFY(!beside);
        return;
    }
    QVERIFY(beside);
    QCOMPARE(beside->pos(), label);
    QCOMPARE(beside->text(), caption);
}

void RecordScreenTest::loadByCodeAndCodeWithNoRow()
{
    // Every column is filled, including a CR LF pair built with ASCII_CHAR, so each one can be
    // traced to its field.
    observer_->exec("INSERT INTO PACIENTES (PAC_COD__, PAC_INC__, PAC_NOM__, PAC_SEX__, PAC_ETN__, PAC_NAS__, "
                    "PAC_PES__, PAC_END__, PAC_CID__, PAC_UF__, PAC_BAI__, PAC_CEP__, PAC_FON_1, PAC_FON_2, PAC_FON_3, "
                    "PAC_CEL__, PAC_EMA__, PAC_OBS__, PAC_CON__, PAC_OBS_C) VALUES (7, '2021-04-02', "
                    "'JOÃO DA SILVA', 'MASCULINO', 'BRANCO', '1980-05-20', 80, 'RUA A, 10', 'ABADIA', 'MG', 'CENTRO', "
                    "'38.240-000', '(34) 3333-4444', '(  )     -    ', '(11) 2222-1111', '(34) 99999-888', "
                    "'joao@exemplo.com', 'PRONTUARIO', 'UNIMED', 'OBS' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'LINHA 2')");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "7");
    // Enter in the code field loads the row and keeps the focus there, with the code selected for
    // the next code.
    pressEnter(s.txtCodigo());
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
    QCOMPARE(s.txtCodigo()->selectedText(), QStringLiteral("7"));
    QCOMPARE(s.txtNome()->text(), QStringLiteral("JOÃO DA SILVA"));
    QCOMPARE(s.txtInclusao()->text(), QStringLiteral("02/04/2021"));
    QCOMPARE(s.txtNascimento()->text(), QStringLiteral("20/05/1980"));
    QCOMPARE(s.txtSexo()->text(), QStringLiteral("MASCULINO"));
    QCOMPARE(s.txtEtinia()->text(), QStringLiteral("BRANCO"));
    QCOMPARE(s.txtPeso()->text(), QStringLiteral("80"));
    QCOMPARE(s.txtCidade()->text(), QStringLiteral("ABADIA"));
    QCOMPARE(s.txtUF()->text(), QStringLiteral("MG"));
    QCOMPARE(s.txtCEP()->text(), QStringLiteral("38.240-000"));
    QCOMPARE(s.txtFone01()->text(), QStringLiteral("(34) 3333-4444"));
    QCOMPARE(s.txtFone02()->text(), QStringLiteral("(  )     -    "));
    QCOMPARE(s.txtEmail()->text(), QStringLiteral("joao@exemplo.com"));
    QCOMPARE(s.txtConvenio()->text(), QStringLiteral("UNIMED"));
    QCOMPARE(s.txtObs()->text(), QStringLiteral("PRONTUARIO"));
    // The remarks memo shows the stored CR LF unchanged.
    QCOMPARE(s.txtObsC()->text(), QStringLiteral("OBS\r\nLINHA 2"));
    QVERIFY(!s.txtIdade()->text().isEmpty());
    QVERIFY(s.btnAlterar()->isEnabled());
    QVERIFY(s.btnExcluir()->isEnabled());

    // A code with no row clears the screen and disarms Alterar and Excluir.
    typeInto(s.txtCodigo(), "99");
    pressEnter(s.txtCodigo());
    // A date of 0.0 is the empty date.
    QCOMPARE(s.txtInclusao()->date(), 0.0);
    QCOMPARE(s.txtNascimento()->date(), 0.0);
    // Plain line edits must be empty. Masked edits go back to their placeholder text instead,
    // hence the skip and the separate checks below.
    for (QLineEdit* field : s.findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<controls::MaskEdit*>(field))
            continue;
        QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
    }
    QCOMPARE(s.txtCEP()->text(), QStringLiteral("  .   -   "));
    QCOMPARE(s.txtCelular()->text(), QStringLiteral("(  )     -    "));
    QVERIFY(s.txtNome()->text().isEmpty() && s.txtSexo()->text().isEmpty() && s.txtObsC()->text().isEmpty());
    QVERIFY(!s.btnAlterar()->isEnabled());
    QVERIFY(!s.btnExcluir()->isEnabled());

    // An empty code field loads nothing as well.
    typeInto(s.txtCodigo(), "7");
    pressEnter(s.txtCodigo());
    QVERIFY(s.btnAlterar()->isEnabled());
    // Select-all plus Backspace empties the code field the way a user would.
    s.txtCodigo()->selectAll();
    QTest::keyClick(s.txtCodigo(), Qt::Key_Backspace);
    pressEnter(s.txtCodigo());
    QVERIFY(s.txtNome()->text().isEmpty());
    QVERIFY(!s.btnAlterar()->isEnabled());
    // A missing row is not reported with a message.
    QVERIFY(dialogs_->isEmpty());
}

void RecordScreenTest::novoAllocatesNextCode_data()
{
    // Novo allocates one above the highest stored code, not the first gap. An empty table gives 1;
    // codes 3, 41 and 7 give 42.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("allocated");
    QTest::newRow("empty table") << QList<int>{} << 1;
    QTest::newRow("highest 41, gaps below") << QList<int>{3, 41, 7} << 42;
}

void RecordScreenTest::novoAllocatesNextCode()
{
    QFETCH(QList<int>, stored);
    QFETCH(int, allocated);
    // Each stub patient is named after its code, as in "P41".
    for (int code : stored)
        observer_->insertPatient(code, "P" + std::to_string(code));
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    // The allocated code and the value shown in the code field must agree.
    QCOMPARE(s.CodigoNovo, allocated);
    QCOMPARE(s.txtCodigo()->value(), allocated);
    // What the database gives a stub row: today's inclusion date and a sex.
    QCOMPARE(s.txtInclusao()->date(), std::floor(s.DataServidor));
    QCOMPARE(s.txtSexo()->text(), QStringLiteral("FEMININO"));
    QVERIFY(s.txtNome()->text().isEmpty());
    // Edit mode after Novo.
    QVERIFY(s.btnConfirmar()->isEnabled() && s.btnCancelar()->isEnabled());
    for (QPushButton* off : {s.btnNovo(), s.btnAlterar(), s.btnExcluir(), s.btnLocalizar(), s.btnFechar()})
        QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
    QVERIFY(s.btnAdicionaFoto()->isEnabled() && s.btnRemoveFoto()->isEnabled());
    for (QWidget* field : s.patientFields()) {
        QVERIFY2(!isFieldReadOnly(field), qPrintable(field->objectName()));
        QCOMPARE(colourOf(field), windowColour());
    }
    // After Novo the code field becomes a tab stop with tag 0, so Enter leaves it rather than
    // loading a patient.
    QVERIFY(!isFieldReadOnly(s.txtCodigo()));
    QVERIFY(toolkit::isTabStop(s.txtCodigo()));
    QCOMPARE(toolkit::tag(s.txtCodigo()), 0);
    QCOMPARE(colourOf(s.txtCodigo()), infoBk());
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
    // Pending: another workstation sees nothing yet.
    QVERIFY(!observer_->row(allocated));
}

void RecordScreenTest::novoThenCancelarLeavesNoRow()
{
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    typeInto(s.txtNome(), "ANA");
    click(s.btnCancelar());
    // Cancelar rolls back the stub insert, so code 1 is never visible from outside.
    QVERIFY(!observer_->row(1));
    QVERIFY(s.txtNome()->text().isEmpty());
    QVERIFY(s.txtCodigo()->text().isEmpty());
    QVERIFY(!s.btnConfirmar()->isEnabled());
    QVERIFY(!s.btnAlterar()->isEnabled());
    QVERIFY(s.btnNovo()->isEnabled());
    // Cancelar restores the browse tag, so Enter in the code field loads again.
    QCOMPARE(toolkit::tag(s.txtCodigo()), toolkit::kTagKeepsEnter);
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
    QVERIFY(isFieldReadOnly(s.txtInclusao()));
    // The next Novo allocates the same code again.
    click(s.btnNovo());
    QCOMPARE(s.CodigoNovo, 1);
    click(s.btnCancelar());
    // After the second Cancelar the table is still empty: neither stub survived.
    QVERIFY(observer_->codes().empty());
}

void RecordScreenTest::typedCodeIsStoredUnderIt()
{
    observer_->insertPatient(41, "QUARENTA E UM");
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    QCOMPARE(s.CodigoNovo, 42);
    // Typing over the allocated 42 stores the row under 50.
    typeInto(s.txtCodigo(), "50");
    fillRequired(s, "CINQUENTA");
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    QCOMPARE(observer_->codes(), (std::vector<std::int32_t>{41, 50}));
    QCOMPARE(observer_->column(50, "PAC_NOM__"), std::string("CINQUENTA"));
    QCOMPARE(observer_->column(50, "PAC_NAS__"), std::string("20/05/1990"));
    QCOMPARE(s.txtCodigo()->text(), QStringLiteral("50"));
    QCOMPARE(s.txtNome()->text(), QStringLiteral("CINQUENTA"));
    QVERIFY(!s.btnConfirmar()->isEnabled());
    QVERIFY(s.btnAlterar()->isEnabled());
    // After a save the screen is in browse mode again, with the saved code selected in the code
    // field.
    QCOMPARE(toolkit::tag(s.txtCodigo()), toolkit::kTagKeepsEnter);
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
    QCOMPARE(s.txtCodigo()->selectedText(), QStringLiteral("50"));
    for (QWidget* field : s.patientFields())
        QVERIFY2(isFieldReadOnly(field), qPrintable(field->objectName()));
}

void RecordScreenTest::duplicateCodeWarning_data()
{
    QTest::addColumn<QString>("typedCode");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<bool>("warned");
    // A warning is expected unless the name already typed equals the name stored under that code.
    // Leaving the allocated code untouched never warns.
    QTest::newRow("another's code, empty name") << "7" << "" << true;
    QTest::newRow("another's code, other name") << "7" << "JOANA" << true;
    QTest::newRow("another's code, same name") << "7" << "MARIA" << false;
    QTest::newRow("allocated code kept") << "" << "" << false;
}

void RecordScreenTest::duplicateCodeWarning()
{
    QFETCH(QString, typedCode);
    QFETCH(QString, typedName);
    QFETCH(bool, warned);
    observer_->insertPatient(7, "MARIA");
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    // The name is typed first and the focus returned to the code field, so the check made on
    // leaving the code field sees the name.
    if (!typedName.isEmpty()) {
        typeInto(s.txtNome(), typedName);
        s.txtCodigo()->setFocus(Qt::TabFocusReason);
    }
    if (!typedCode.isEmpty())
        typeInto(s.txtCodigo(), typedCode);
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
    // Tab leaves the code field, which runs the duplicate-code check.
    QTest::keyClick(s.txtCodigo(), Qt::Key_Tab);
    if (!warned) {
        QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
        // Without a warning, Tab reaches the name.
        QCOMPARE(QApplication::focusWidget(), s.txtNome());
        return;
    }
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(dialogs_->last().text, QStringLiteral("O código informado já esta sendo utilizado pelo paciente MARIA."));
    QCOMPARE(dialogs_->last().kind, toolkit::mtInformation);
    QCOMPARE(dialogs_->last().buttons, toolkit::TMsgDlgButtons(toolkit::mbOK));
    // After the warning the focus goes back to the code field.
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
}

void RecordScreenTest::enterAfterNovoMovesOn()
{
    observer_->insertPatient(30, "TRINTA");
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    typeInto(s.txtCodigo(), "30");
    // In edit mode the code field has tag 0, so Enter acts as leaving it: it runs the duplicate
    // check instead of loading patient 30.
    pressEnter(s.txtCodigo());
    // Leaving the field warned about patient 30 and took the focus back; nothing was loaded.
    QCOMPARE(dialogs_->texts(), QStringList{"O código informado já esta sendo utilizado pelo paciente TRINTA."});
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
    QCOMPARE(s.txtCodigo()->text(), QStringLiteral("30"));
    QVERIFY(s.txtNome()->text().isEmpty());
    QVERIFY(s.btnConfirmar()->isEnabled());
    // A code nobody has: Enter moves on to the name.
    typeInto(s.txtCodigo(), "31");
    pressEnter(s.txtCodigo());
    QCOMPARE(QApplication::focusWidget(), s.txtNome());
    QCOMPARE(s.txtCodigo()->text(), QStringLiteral("31"));
    // The free code produced no second message.
    QCOMPARE(dialogs_->count(), qsizetype(1));
}

void RecordScreenTest::validationMessagesInOrder()
{
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    // Clears the two values that Novo's stub supplied, so the first checks can fail.
    s.txtInclusao()->setDate(0);
    s.txtSexo()->setText(QString());

    // Each step holds the action taken before the attempt, the one message expected, and where the
    // focus must land.
    struct Step {
        std::function<void()> before;
        QString message;
        QWidget* focus;
    };
    // Each action corrects the previous failure and exposes the next. The list thus also pins the
    // order of the checks: inclusion date, name, sex, ethnicity, birth date, weight. It also
    // covers a blank name, an impossible day and weights of 0 and -5.
    const QList<Step> steps = {
        {[] {}, "Impossível Continuar. Data de Inclusão Inválida ou não Informada.", s.txtInclusao()},
        {[&] { typeInto(s.txtInclusao(), "01022024"); }, "Impossível Continuar. Nome Inválido ou não Informado.",
         s.txtNome()},
        {[&] { typeInto(s.txtNome(), "   "); }, "Impossível Continuar. Nome Inválido ou não Informado.", s.txtNome()},
        {[&] { typeInto(s.txtNome(), "ANA"); }, "Impossível Continuar. Sexo Inválido ou não Informado.", s.txtSexo()},
        {[&] { typeText(s.txtSexo(), "F"); }, "Impossível Continuar. Etnia Inválida ou não Informada.", s.txtEtinia()},
        {[&] { typeText(s.txtEtinia(), "A"); }, "Impossível Continuar. Data de Nascimento Inválida ou não Informada.",
         s.txtNascimento()},
        {[&] { typeInto(s.txtNascimento(), "31022000"); },
         "Impossível Continuar. Data de Nascimento Inválida ou não Informada.", s.txtNascimento()},
        {[&] { typeInto(s.txtNascimento(), "28022000"); },
         "Impossível Continuar. Peso Programado Inválido ou não Informado.", s.txtPeso()},
        {[&] { typeInto(s.txtPeso(), "0"); }, "Impossível Continuar. Peso Programado Inválido ou não Informado.",
         s.txtPeso()},
        {[&] { typeInto(s.txtPeso(), "-5"); }, "Impossível Continuar. Peso Programado Inválido ou não Informado.",
         s.txtPeso()},
    };
    for (const Step& step : steps) {
        step.before();
        // Cleared before each click, so every attempt must raise exactly one message.
        dialogs_->clear();
        click(s.btnConfirmar());
        QCOMPARE(dialogs_->texts(), QStringList{step.message});
        QCOMPARE(dialogs_->last().kind, toolkit::mtInformation);
        QCOMPARE(QApplication::focusWidget(), step.focus);
        QVERIFY(s.btnConfirmar()->isEnabled());
        // A refused save commits nothing under the allocated code 1.
        QVERIFY(!observer_->row(1));
    }
    // A weight of 1 is the last value needed; every check now passes.
    typeInto(s.txtPeso(), "1");
    dialogs_->clear();
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    // The letter "A" typed earlier picked ASIÁTICO in the ethnicity list.
    QCOMPARE(observer_->column(1, "PAC_ETN__"), std::string("ASIÁTICO"));
    QCOMPARE(observer_->column(1, "PAC_INC__"), std::string("01/02/2024"));
    QCOMPARE(observer_->number(1, "PAC_PES__"), 1.0);
}

void RecordScreenTest::storedFormsOfEmptyFields()
{
    // Patient 5 starts with a remark and a full first phone, so the save below shows how emptied
    // and untouched fields are stored.
    observer_->exec("INSERT INTO PACIENTES (PAC_COD__, PAC_INC__, PAC_NOM__, PAC_SEX__, PAC_ETN__, PAC_NAS__, "
                    "PAC_PES__, PAC_OBS_C, PAC_FON_1) VALUES (5, '2020-01-10', 'ANA', 'FEMININO', 'BRANCO', "
                    "'1980-05-20', 60, 'LEMBRETE', '(34) 3333-4444')");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    click(s.btnAlterar());
    // Alterar puts the focus on the name.
    QCOMPARE(QApplication::focusWidget(), s.txtNome());
    s.txtObsC()->setFocus(Qt::TabFocusReason);
    s.txtObsC()->selectAll();
    // Empties the remarks memo.
    QTest::keyClick(s.txtObsC(), Qt::Key_Delete);
    // A phone typed half-way is refused on leaving; Esc puts the number back.
    typeInto(s.txtFone01(), "12");
    QTest::keyClick(s.txtFone01(), Qt::Key_Tab);
    // Events are run first, because the refusal to lose focus may take effect through queued
    // events.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), s.txtFone01());
    QCOMPARE(dialogs_->last().text, QStringLiteral("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações."));
    QTest::keyClick(s.txtFone01(), Qt::Key_Escape);
    QCOMPARE(s.txtFone01()->text(), QStringLiteral("(34) 3333-4444"));
    // Ten digits fill the phone mask completely.
    typeInto(s.txtFone02(), "1133334444");
    click(s.btnConfirmar());
    // An emptied memo is stored as an empty string, not NULL.
    QCOMPARE(observer_->column(5, "PAC_OBS_C"), std::string());
    QVERIFY(!observer_->isNull(5, "PAC_OBS_C"));
    // Untouched masked fields are stored with their placeholder text, and the empty state as two
    // spaces.
    QCOMPARE(observer_->column(5, "PAC_CEP__"), std::string("  .   -   "));
    QCOMPARE(observer_->column(5, "PAC_FON_1"), std::string("(34) 3333-4444"));
    QCOMPARE(observer_->column(5, "PAC_FON_2"), std::string("(11) 3333-4444"));
    QCOMPARE(observer_->column(5, "PAC_FON_3"), std::string("(  )     -    "));
    QCOMPARE(observer_->column(5, "PAC_CEL__"), std::string("(  )     -    "));
    QCOMPARE(observer_->column(5, "PAC_END__"), std::string());
    QCOMPARE(observer_->column(5, "PAC_UF__"), std::string("  "));
    // Every save stores a JPEG, also for a patient who never had a photo.
    const auto photo = observer_->blob(5, "PAC_FOT__");
    // 150 x 198 is the size of the photo control in the layout, so the blank photo is stored at
    // the control's size.
    QCOMPARE(decoded(photo).size(), QSize(150, 198));
}

void RecordScreenTest::apostropheInName()
{
    // The doubled apostrophe escapes it inside insertPatient's quoted literal; the stored name has
    // a single one.
    observer_->insertPatient(4, "JOSE D''AVILA");
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    fillRequired(s, "MARIA D'ÁVILA");
    // The duplicate-code statement stays valid with the apostrophe in the quoted name.
    typeInto(s.txtCodigo(), "4");
    QTest::keyClick(s.txtCodigo(), Qt::Key_Tab);
    // The message quotes the stored name with its single apostrophe.
    QCOMPARE(dialogs_->texts(), QStringList{"O código informado já esta sendo utilizado pelo paciente JOSE D'AVILA."});
    // Code 9 is free, so the save goes through and the message count stays at 1.
    typeInto(s.txtCodigo(), "9");
    QTest::keyClick(s.txtCodigo(), Qt::Key_Tab);
    click(s.btnConfirmar());
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(observer_->column(9, "PAC_NOM__"), std::string("MARIA D'ÁVILA"));
}

void RecordScreenTest::clinicalRecordNeverWritten()
{
    observer_->insertPatient(8, "OITO");
    observer_->exec("UPDATE PACIENTES SET PAC_OBS__ = 'CONSULTA 1' WHERE PAC_COD__ = 8");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "8");
    pressEnter(s.txtCodigo());
    QCOMPARE(s.txtObs()->text(), QStringLiteral("CONSULTA 1"));
    click(s.btnAlterar());
    // The record memo stays read-only in edit mode.
    QVERIFY(isFieldReadOnly(s.txtObs()));
    // The consultation function writes the record meanwhile.
    observer_->exec("UPDATE PACIENTES SET PAC_OBS__ = 'CONSULTA 2' WHERE PAC_COD__ = 8");
    typeInto(s.txtNome(), "OITO ALTERADO");
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    QCOMPARE(observer_->column(8, "PAC_NOM__"), std::string("OITO ALTERADO"));
    // The save leaves PAC_OBS__ alone, so the concurrent update survives. The screen then shows
    // the new text.
    QCOMPARE(observer_->column(8, "PAC_OBS__"), std::string("CONSULTA 2"));
    QCOMPARE(s.txtObs()->text(), QStringLiteral("CONSULTA 2"));
}

void RecordScreenTest::excluirRefusedAskedAndDone()
{
    observer_->insertPatient(1, "COM CONSULTA");
    observer_->insertPatient(2, "SEM CONSULTA");
    // A consultation that refers to patient 1 blocks its deletion.
    observer_->exec("INSERT INTO CONSULTAS (CON_COD__, CON_PAC__) VALUES (1, 1)");
    TfrmPaciente& s = screen();

    typeInto(s.txtCodigo(), "1");
    pressEnter(s.txtCodigo());
    click(s.btnExcluir());
    QCOMPARE(dialogs_->texts(), QStringList{"Impossível excluir um Paciente com alguma consulta Cadastrada."});
    QCOMPARE(dialogs_->last().kind, toolkit::mtInformation);
    QVERIFY(observer_->row(1));
    QCOMPARE(s.txtNome()->text(), QStringLiteral("COM CONSULTA"));

    typeInto(s.txtCodigo(), "2");
    pressEnter(s.txtCodigo());
    dialogs_->clear();
    // The answer is queued for the next question.
    dialogs_->answer(toolkit::mrNo);
    click(s.btnExcluir());
    QCOMPARE(dialogs_->texts(), QStringList{"Tem Certeza que Deseja Excluir esse Paciente Atual?"});
    QCOMPARE(dialogs_->last().kind, toolkit::mtConfirmation);
    QCOMPARE(dialogs_->last().buttons, toolkit::mbYesNo);
    QVERIFY(observer_->row(2));
    QCOMPARE(s.txtNome()->text(), QStringLiteral("SEM CONSULTA"));
    // Answering No deletes nothing and leaves Excluir armed.
    QVERIFY(s.btnExcluir()->isEnabled());

    dialogs_->answer(toolkit::mrYes);
    click(s.btnExcluir());
    QVERIFY(!observer_->row(2));
    QVERIFY(observer_->row(1));
    QVERIFY(s.txtCodigo()->text().isEmpty() && s.txtNome()->text().isEmpty());
    QVERIFY(!s.btnAlterar()->isEnabled() && !s.btnExcluir()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), s.txtCodigo());
    // After the deletion the screen holds no open transaction.
    QVERIFY(!s.Transacao.active());
}

void RecordScreenTest::excluirAsksAboutTheTypedCode()
{
    observer_->insertPatient(1, "UM");
    observer_->insertPatient(2, "DOIS");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "1");
    pressEnter(s.txtCodigo());
    typeInto(s.txtCodigo(), "2"); // no Enter
    // Answers Yes only if patient 2 is on screen when asked. Patient 2's deletion therefore proves
    // Excluir loaded the typed code before asking.
    dialogs_->onMessage([&](const toolkit::MessageRequest&) {
        // While the question is open, the patient it is about is on screen.
        return s.txtNome()->text() == QStringLiteral("DOIS") ? toolkit::mrYes : toolkit::mrNo;
    });
    click(s.btnExcluir());
    // Only patient 1 remains.
    QCOMPARE(observer_->codes(), std::vector<std::int32_t>{1});
}

void RecordScreenTest::shiftEnterAndEnterInRemarks()
{
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    // After Novo the code field has tag 0, so Enter moves on to the name.
    pressEnter(s.txtCodigo());
    QCOMPARE(QApplication::focusWidget(), s.txtNome());
    pressEnter(s.txtNome());
    QCOMPARE(QApplication::focusWidget(), s.txtSexo());
    pressEnter(s.txtSexo());
    QCOMPARE(QApplication::focusWidget(), s.txtEtinia());
    // Shift+Enter moves back one field.
    pressEnter(s.txtEtinia(), true);
    QCOMPARE(QApplication::focusWidget(), s.txtSexo());
    pressEnter(s.txtSexo(), true);
    QCOMPARE(QApplication::focusWidget(), s.txtNome());
    // From the weight, Enter skips the age, which is no tab stop; Shift+Enter skips it back.
    s.txtPeso()->setFocus(Qt::TabFocusReason);
    pressEnter(s.txtPeso(), true);
    QCOMPARE(QApplication::focusWidget(), s.txtNascimento());
    pressEnter(s.txtNascimento());
    QCOMPARE(QApplication::focusWidget(), s.txtPeso());
    // The remarks memo keeps Enter: a new line.
    typeInto(s.txtConvenio(), "X");
    pressEnter(s.txtConvenio());
    QCOMPARE(QApplication::focusWidget(), s.txtObsC());
    // The memo upper-cases what is typed, and Enter inside it stores CR LF.
    typeText(s.txtObsC(), "linha um");
    pressEnter(s.txtObsC());
    typeText(s.txtObsC(), "dois");
    QCOMPARE(QApplication::focusWidget(), s.txtObsC());
    QCOMPARE(s.txtObsC()->text(), QStringLiteral("LINHA UM\r\nDOIS"));
}

void RecordScreenTest::ageShownAndRecomputed()
{
    observer_->exec("INSERT INTO PACIENTES (PAC_COD__, PAC_INC__, PAC_NOM__, PAC_SEX__, PAC_NAS__) VALUES "
                    "(3, '2020-01-01', 'IDADE', 'FEMININO', '2000-03-16')");
    TfrmPaciente& s = screen();
    // The fraction stands for a time of day, so the age must come from the date part alone.
    s.DataServidor = dateOf(2024, 3, 15) + 0.9;
    typeInto(s.txtCodigo(), "3");
    pressEnter(s.txtCodigo());
    // Birth falls on the day after the server's day, 24 years earlier. The birthday has not come
    // yet, so the age is 23.
    QCOMPARE(s.txtIdade()->text(), QStringLiteral("23"));
    click(s.btnAlterar());
    typeInto(s.txtNascimento(), "15032000");
    QTest::keyClick(s.txtNascimento(), Qt::Key_Tab);
    // One day earlier, the birthday has come: 24.
    QCOMPARE(s.txtIdade()->text(), QStringLiteral("24"));
    typeInto(s.txtNascimento(), "16032024");
    QTest::keyClick(s.txtNascimento(), Qt::Key_Tab);
    // A birth date after the server date gives -1, which is shown as it is.
    QCOMPARE(s.txtIdade()->text(), QStringLiteral("-1"));
    typeInto(s.txtNascimento(), "15032024");
    QTest::keyClick(s.txtNascimento(), Qt::Key_Tab);
    // A birth on the server's own day gives age 0, which shows as an empty field.
    QVERIFY(s.txtIdade()->text().isEmpty());
    s.txtNascimento()->setFocus(Qt::TabFocusReason);
    s.txtNascimento()->selectAll();
    QTest::keyClick(s.txtNascimento(), Qt::Key_Delete);
    QTest::keyClick(s.txtNascimento(), Qt::Key_Tab);
    // An emptied birth date shows no age.
    QVERIFY(s.txtIdade()->text().isEmpty());
}

void RecordScreenTest::alterarWritesThePatientOnScreen()
{
    observer_->insertPatient(5, "CINCO");
    observer_->insertPatient(7, "SETE");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    typeInto(s.txtCodigo(), "7"); // typed over without Enter: patient 5 is still on screen
    click(s.btnAlterar());
    // Alterar puts the loaded patient's code, 5, back in the field over the typed 7.
    QCOMPARE(s.txtCodigo()->text(), QStringLiteral("5"));
    // While an existing patient is being edited, the code field is locked, out of the tab chain
    // and in the inactive colour.
    QVERIFY(isFieldReadOnly(s.txtCodigo()));
    QVERIFY(!toolkit::isTabStop(s.txtCodigo()));
    QCOMPARE(colourOf(s.txtCodigo()), kInactive.name());
    typeInto(s.txtNome(), "CINCO ALTERADO");
    click(s.btnConfirmar());
    QCOMPARE(observer_->column(5, "PAC_NOM__"), std::string("CINCO ALTERADO"));
    QCOMPARE(observer_->column(7, "PAC_NOM__"), std::string("SETE"));
    QCOMPARE(observer_->codes(), (std::vector<std::int32_t>{5, 7}));
}

void RecordScreenTest::confirmarOfAPatientDeletedElsewhereSavesNothingAndSaysSo()
{
    observer_->insertPatient(5, "CINCO");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    click(s.btnAlterar());
    typeInto(s.txtNome(), "CINCO ALTERADO");
    observer_->exec("DELETE FROM PACIENTES WHERE PAC_COD__ = 5"); // another workstation
    click(s.btnConfirmar());
    QCOMPARE(dialogs_->count(), qsizetype(1));
    // The message comes through the error-report path, not as an ordinary message.
    QCOMPARE(dialogs_->last().source, MessageSource::ErrorReport);
    QCOMPARE(dialogs_->last().text, QStringLiteral("Nada foi gravado: o paciente não existe mais no Banco de Dados; "
                                                   "ele pode ter sido excluído em outra estação."));
    QVERIFY(s.btnConfirmar()->isEnabled()); // still editing, nothing lost from the screen
    QCOMPARE(s.txtNome()->text(), QStringLiteral("CINCO ALTERADO"));
    // The save does not insert the row again.
    QVERIFY(!observer_->row(5));
    QVERIFY(observer_->codes().empty());
}

void RecordScreenTest::fractionalWeightKept()
{
    observer_->insertPatient(6, "SEIS");
    observer_->exec("UPDATE PACIENTES SET PAC_PES__ = 72.45 WHERE PAC_COD__ = 6");
    // Keeps the exact double the server holds, to compare after the save.
    const double stored = observer_->number(6, "PAC_PES__");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "6");
    pressEnter(s.txtCodigo());
    // The decimal comma comes from the pinned locale.
    QCOMPARE(s.txtPeso()->text(), QStringLiteral("72,45"));
    click(s.btnAlterar());
    typeInto(s.txtNome(), "SEIS ALTERADO");
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    // An untouched weight is written back exactly as it was stored.
    QCOMPARE(observer_->number(6, "PAC_PES__"), stored);
    QCOMPARE(s.txtPeso()->text(), QStringLiteral("72,45"));

    // A fractional weight below 1 passes the check as the number it is.
    observer_->exec("UPDATE PACIENTES SET PAC_PES__ = 0.5 WHERE PAC_COD__ = 6");
    // The code field still shows 6 after the save, so Enter reloads patient 6 and picks up 0.5.
    pressEnter(s.txtCodigo());
    click(s.btnAlterar());
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    QCOMPARE(observer_->number(6, "PAC_PES__"), 0.5);

    // A weight the user types replaces it.
    click(s.btnAlterar());
    typeInto(s.txtPeso(), "80");
    click(s.btnConfirmar());
    QCOMPARE(observer_->number(6, "PAC_PES__"), 80.0);
}

void RecordScreenTest::floatWeightShownShortAndKept()
{
    // After these statements the weight is a FLOAT, as the comparison with double(72.1f) shows.
    for (const auto& statement : vorlu::testing::floatWeightStatements())
        observer_->exec(statement);
    observer_->insertPatient(7, "SETE");
    observer_->exec("UPDATE PACIENTES SET PAC_PES__ = 72.1 WHERE PAC_COD__ = 7");
    QCOMPARE(observer_->number(7, "PAC_PES__"), double(72.1f));
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "7");
    pressEnter(s.txtCodigo());
    // The float holds 72.09999847412109375. It is shown as the shortest text that gives back the
    // same float, "72,1".
    QCOMPARE(s.txtPeso()->text(), QStringLiteral("72,1"));
    click(s.btnAlterar());
    typeInto(s.txtNome(), "SETE ALTERADO");
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    QCOMPARE(observer_->column(7, "PAC_NOM__"), std::string("SETE ALTERADO"));
    // Saving without touching the weight keeps the float's own value.
    QCOMPARE(observer_->number(7, "PAC_PES__"), double(72.1f));
    QCOMPARE(s.txtPeso()->text(), QStringLiteral("72,1"));

    click(s.btnAlterar());
    typeInto(s.txtPeso(), "81");
    click(s.btnConfirmar());
    QCOMPARE(observer_->number(7, "PAC_PES__"), 81.0);
}

void RecordScreenTest::valuesOutsideThePickListsKept()
{
    observer_->insertPatient(2, "DOIS");
    observer_->exec("UPDATE PACIENTES SET PAC_ETN__ = 'INDÍGENA', PAC_CID__ = 'VILA QUE NÃO ESTÁ NA LISTA', "
                    "PAC_UF__ = 'X', PAC_SEX__ = 'OUTRO' WHERE PAC_COD__ = 2");
    observer_->insertPatient(3, "TRES");
    observer_->exec("UPDATE PACIENTES SET PAC_UF__ = 'SP', PAC_CID__ = 'ABADIA' WHERE PAC_COD__ = 3");
    observer_->insertPatient(4, "QUATRO");
    observer_->exec("UPDATE PACIENTES SET PAC_UF__ = '' WHERE PAC_COD__ = 4");
    TfrmPaciente& s = screen();

    typeInto(s.txtCodigo(), "2");
    pressEnter(s.txtCodigo());
    QCOMPARE(s.txtEtinia()->text(), QStringLiteral("INDÍGENA"));
    QCOMPARE(s.txtSexo()->text(), QStringLiteral("OUTRO"));
    QCOMPARE(s.txtCidade()->text(), QStringLiteral("VILA QUE NÃO ESTÁ NA LISTA"));
    // The single-letter state reads back padded to two characters.
    QCOMPARE(s.txtUF()->text(), QStringLiteral("X "));
    click(s.btnAlterar());
    typeInto(s.txtNome(), "DOIS ALTERADO");
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    QCOMPARE(observer_->column(2, "PAC_ETN__"), std::string("INDÍGENA"));
    QCOMPARE(observer_->column(2, "PAC_SEX__"), std::string("OUTRO"));
    QCOMPARE(observer_->column(2, "PAC_CID__"), std::string("VILA QUE NÃO ESTÁ NA LISTA"));
    QCOMPARE(observer_->column(2, "PAC_UF__"), std::string("X "));

    // A CHAR(2) state reads back padded; it shows as the item it means.
    typeInto(s.txtCodigo(), "3");
    pressEnter(s.txtCodigo());
    QCOMPARE(s.txtUF()->text(), QStringLiteral("SP"));
    // A padded "SP" matches its list item, so it does not count as a value from outside the list.
    QVERIFY(!s.txtUF()->holdsForeignValue());
    typeInto(s.txtCodigo(), "4");
    pressEnter(s.txtCodigo());
    // An empty state shows as empty, and is stored back as two spaces below.
    QCOMPARE(s.txtUF()->text(), QString());
    QVERIFY(!s.txtUF()->holdsForeignValue());
    click(s.btnAlterar());
    click(s.btnConfirmar());
    QCOMPARE(observer_->column(4, "PAC_UF__"), std::string("  "));
}

void RecordScreenTest::textTheColumnCannotHoldIsRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // 101 characters, one over the name's limit of 100.
    QTest::newRow("name too long") << "txtNome" << QString(101, u'A')
                                   << "O campo \"Nome\" aceita no máximo 100 caracteres e o texto informado tem 101; "
                                      "encurte-o para gravar.";
    QTest::newRow("district too long") << "txtBairro" << QString(51, u'B')
                                       << "O campo \"Bairro\" aceita no máximo 50 caracteres e o texto informado tem "
                                          "51; encurte-o para gravar.";
    // The message names the first character that has no Windows-1252 byte; Ó has one and is passed
    // over.
    QTest::newRow("character outside Windows-1252")
        << "txtEndereco" << QStringLiteral("RUA ŁÓDŹ")
        << "O caractere \"Ł\" do campo \"End.\" não pode ser gravado no Banco de Dados; apague-o ou troque-o por "
           "outro.";
    // The emoji takes two UTF-16 units but is reported as one character.
    QTest::newRow("emoji in the remarks") << "txtObsC" << QStringLiteral("OK 🙂")
                                          << "O caractere \"🙂\" do campo \"Obs. Cadastral\" não pode ser gravado no "
                                             "Banco de Dados; apague-o ou troque-o por outro.";
}

void RecordScreenTest::textTheColumnCannotHoldIsRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    fillRequired(s, "PACIENTE");
    auto* target = s.findChild<QWidget*>(field);
    // The memo gets the text inserted directly rather than through key events.
    if (auto* memo = qobject_cast<controls::Memo*>(target)) {
        memo->setFocus(Qt::TabFocusReason);
        memo->insertPlainText(typed);
    } else {
        typeInto(target, typed);
    }
    // The text before the save is kept, to prove a refused save leaves the field exactly as typed.
    const QString before = field == "txtObsC" ? s.txtObsC()->text() : qobject_cast<QLineEdit*>(target)->text();
    click(s.btnConfirmar());
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(dialogs_->last().source, MessageSource::ErrorReport);
    QCOMPARE(dialogs_->last().text, message);
    // Still editing, with everything typed, the focus on the field; nothing committed.
    QVERIFY(s.btnConfirmar()->isEnabled());
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(field == "txtObsC" ? s.txtObsC()->text() : qobject_cast<QLineEdit*>(target)->text(), before);
    if (target != s.txtNome())
        QCOMPARE(s.txtNome()->text(), QStringLiteral("PACIENTE"));
    QVERIFY(!observer_->row(1));
    // The edit's transaction stays open, so the corrected save can still run.
    QVERIFY(s.Transacao.active());
    // Corrected, the same edit saves.
    if (auto* memo = qobject_cast<controls::Memo*>(target))
        memo->setPlainText(QStringLiteral("OK"));
    else
        typeInto(target, "CORRIGIDO");
    click(s.btnConfirmar());
    QCOMPARE(dialogs_->count(), qsizetype(1));
    // The row is saved under 1. Its name is CORRIGIDO only when the name was the field being
    // corrected.
    QCOMPARE(observer_->column(1, "PAC_NOM__"), std::string(target == s.txtNome() ? "CORRIGIDO" : "PACIENTE"));
}

void RecordScreenTest::photoAddedRemovedAndStored()
{
    QTemporaryDir folder;
    const QString file = writeJpegFile(folder.path(), "Retrato.JPG", 40, 30, qRgb(200, 30, 30));
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    fillRequired(s, "COM FOTO");
    dialogs_->answerFile(file);
    click(s.btnAdicionaFoto());
    QCOMPARE(dialogs_->fileRequests().size(), qsizetype(1));
    // The filter string is passed to the file dialog as is.
    QCOMPARE(dialogs_->fileRequests().last().filter, QStringLiteral("JPEG Bitmap (JPG;JPEG)|*.jpg;*.jpeg"));
    // The first request suggests no file.
    QVERIFY(dialogs_->fileRequests().last().fileName.isEmpty());
    QCOMPARE(s.txtFoto()->photo().image().width, 40);
    click(s.btnConfirmar());
    const auto stored = observer_->blob(1, "PAC_FOT__");
    // Checks for the three bytes every JPEG starts with.
    QVERIFY(stored.size() > 3 && stored[0] == 0xFF && stored[1] == 0xD8 && stored[2] == 0xFF);
    const QImage image = decoded(stored);
    QCOMPARE(image.size(), QSize(40, 30));
    // The tolerance allows for JPEG compression loss.
    QVERIFY(qAbs(qRed(image.pixel(20, 15)) - 200) < 12);
    // The stored bytes are a fresh encoding, not the file.
    QFile original(file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QVERIFY(original.readAll() != QByteArray(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size())));

    // The dialog offers the last file; cancelling it keeps the photo; removing stores 1 x 1.
    click(s.btnAlterar());
    // An empty answer stands for cancelling the dialog.
    dialogs_->answerFile(QString());
    click(s.btnAdicionaFoto());
    QCOMPARE(dialogs_->fileRequests().last().fileName, file);
    QCOMPARE(s.txtFoto()->photo().image().width, 40);
    click(s.btnRemoveFoto());
    click(s.btnCancelar());
    // Cancelar brings back the photo that was stored, undoing the removal.
    QCOMPARE(s.txtFoto()->photo().image().width, 40) ;
    QCOMPARE(decoded(observer_->blob(1, "PAC_FOT__")).size(), QSize(40, 30));
    click(s.btnAlterar());
    click(s.btnRemoveFoto());
    click(s.btnConfirmar());
    // A removed photo is stored as a 1 x 1 blank JPEG.
    QCOMPARE(decoded(observer_->blob(1, "PAC_FOT__")).size(), QSize(1, 1));

    // In browse mode the photo buttons do nothing.
    dialogs_->answerFile(file);
    click(s.btnAdicionaFoto());
    // In browse mode no dialog opens, so the request count stays at 2.
    QCOMPARE(dialogs_->fileRequests().size(), qsizetype(2));
}

void RecordScreenTest::unassignedWindows1252BytesSurviveASave()
{
    // Another module stored text with the five bytes Windows-1252 leaves unassigned; the hex
    // literals reach the server as bytes, with no conversion of ours on the way.
    const auto name = bytesOf({'A', 0x81, 'B', 0x8D, 0x8F, 0x90, 0x9D});
    const auto remark = bytesOf({'O', 'B', 'S', 0x81, '\r', '\n', 0x9D, 0x90});
    observer_->insertPatient(5, "CINCO");
    observer_->exec("UPDATE PACIENTES SET PAC_NOM__ = x'4181428D8F909D', PAC_OBS_C = x'4F4253810D0A9D90' "
                    "WHERE PAC_COD__ = 5");
    // Confirms the server holds the bytes before the screen touches them.
    QCOMPARE(observer_->storedBytes(5, "PAC_NOM__"), name);

    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    // Each unassigned byte appears as the control character with the same number, such as 0x81 as
    // U+0081.
    QCOMPARE(s.txtNome()->text(), QStringLiteral("A\u0081B\u008D\u008F\u0090\u009D"));
    click(s.btnAlterar());
    // An unrelated change, so a save actually runs.
    typeInto(s.txtFone01(), "3432345678");
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    QVERIFY(!s.btnConfirmar()->isEnabled());
    QCOMPARE(observer_->column(5, "PAC_FON_1"), std::string("(34) 3234-5678"));
    QCOMPARE(observer_->storedBytes(5, "PAC_NOM__"), name);
    QCOMPARE(observer_->storedBytes(5, "PAC_OBS_C"), remark);

    // Edited around them, they stay too.
    click(s.btnAlterar());
    s.txtNome()->setFocus(Qt::TabFocusReason);
    // Moves the cursor to the end without selecting, so the letter is appended.
    s.txtNome()->end(false);
    typeText(s.txtNome(), QStringLiteral("c"));
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    // The appended letter is stored upper-cased, and the bytes before it are unchanged.
    QCOMPARE(observer_->storedBytes(5, "PAC_NOM__"), bytesOf({'A', 0x81, 'B', 0x8D, 0x8F, 0x90, 0x9D, 'C'}));
}

void RecordScreenTest::upperCaseKeepsTypedTextStorable()
{
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    // The capitals of µ and ƒ are Greek and hooked letters Windows-1252 has no byte for.
    fillRequired(s, QStringLiteral("joão 5 µg ƒ ÿ œ"));
    // Upper-casing skips µ and ƒ, whose capitals have no Windows-1252 byte, and still upper-cases
    // ÿ and œ.
    QCOMPARE(s.txtNome()->text(), QStringLiteral("JOÃO 5 µG ƒ Ÿ Œ"));
    s.txtObsC()->setFocus(Qt::TabFocusReason);
    typeText(s.txtObsC(), QStringLiteral("µ"));
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    // The stored bytes are the Windows-1252 encoding of the name as displayed.
    QCOMPARE(observer_->storedBytes(1, "PAC_NOM__"),
             bytesOf({'J', 'O', 0xC3, 'O', ' ', '5', ' ', 0xB5, 'G', ' ', 0x83, ' ', 0x9F, ' ', 0x8C}));
    QCOMPARE(observer_->storedBytes(1, "PAC_OBS_C"), bytesOf({0xB5}));
}

void RecordScreenTest::unreadableStoredPhotoKeptUntilReplacedOrRemoved()
{
    QTemporaryDir folder;
    std::vector<std::uint8_t> damaged = fileBytes(writeJpegFile(folder.path(), "antiga.jpg", 64, 48, qRgb(200, 30, 30)));
    // Cut to two thirds of its length, the file no longer decodes as an image.
    damaged.resize(damaged.size() * 2 / 3);
    const QString replacement = writeJpegFile(folder.path(), "nova.jpg", 40, 30, qRgb(20, 180, 40));
    observer_->insertPatient(5, "CINCO");
    observer_->setBlob(5, "PAC_FOT__", damaged);

    // A save that changes only a phone stores the photo as it was.
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    // An undecodable stored photo shows as blank.
    QVERIFY(s.txtFoto()->photo().isBlank());
    click(s.btnAlterar());
    typeInto(s.txtFone01(), "3432345678");
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    QCOMPARE(observer_->column(5, "PAC_FON_1"), std::string("(34) 3234-5678"));
    QCOMPARE(observer_->blob(5, "PAC_FOT__"), damaged);
    // Saved again after the reload, still the same bytes.
    click(s.btnAlterar());
    click(s.btnConfirmar());
    QCOMPARE(observer_->blob(5, "PAC_FOT__"), damaged);

    // Removing it and cancelling changes nothing; removing and confirming stores the 1 x 1 blank.
    click(s.btnAlterar());
    click(s.btnRemoveFoto());
    click(s.btnCancelar());
    QCOMPARE(observer_->blob(5, "PAC_FOT__"), damaged);
    click(s.btnAlterar());
    click(s.btnRemoveFoto());
    click(s.btnConfirmar());
    QCOMPARE(decoded(observer_->blob(5, "PAC_FOT__")).size(), QSize(1, 1));

    // An added photo replaces it.
    observer_->setBlob(5, "PAC_FOT__", damaged);
    // Enter in the code field reloads patient 5 with the damaged photo.
    pressEnter(s.txtCodigo());
    click(s.btnAlterar());
    dialogs_->answerFile(replacement);
    click(s.btnAdicionaFoto());
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));
    const QImage stored = decoded(observer_->blob(5, "PAC_FOT__"));
    QCOMPARE(stored.size(), QSize(40, 30));
    // The tolerance allows for JPEG compression loss.
    QVERIFY(qAbs(qGreen(stored.pixel(20, 15)) - 180) < 12);
}

void RecordScreenTest::photoFileOver64MbReportedAndPhotoKept()
{
    QTemporaryDir folder;
    const QString photo = writeJpegFile(folder.path(), "retrato.jpg", 40, 30, qRgb(200, 30, 30));
    // A JPEG padded past 64 MB with a hole: no disk is spent on it.
    const QString big = writeJpegFile(folder.path(), "Foto grande.jpg", 20, 20, qRgb(20, 180, 40));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // 64 << 20 is 67108864 bytes, so the file is one byte over 64 MB.
        QVERIFY(file.resize((qint64(64) << 20) + 1));
    }
    TfrmPaciente& s = screen();
    click(s.btnNovo());
    fillRequired(s, "COM FOTO");
    dialogs_->answerFile(photo);
    click(s.btnAdicionaFoto());
    dialogs_->answerFile(big);
    click(s.btnAdicionaFoto());
    // Only the oversized file raised a message.
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(dialogs_->last().source, MessageSource::ErrorReport);
    QCOMPARE(dialogs_->last().text,
             QStringLiteral("O arquivo %1 tem mais de 64 MB e não pode ser usado como foto.").arg(big));
    QCOMPARE(s.txtFoto()->photo().image().width, 40);
    QVERIFY(s.btnConfirmar()->isEnabled());
    click(s.btnConfirmar());
    // The save raises no further message and stores the earlier photo.
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(decoded(observer_->blob(1, "PAC_FOT__")).size(), QSize(40, 30));
}

void RecordScreenTest::phonePhotoStoredUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("byteOrder");
    // Odd orientations use big-endian EXIF and even ones little-endian, so each byte order meets
    // several kinds of turn.
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("%d", orientation) << orientation << QString(orientation % 2 ? "MM" : "II");
}

// A phone stores the picture as its sensor saw it and says in EXIF how to turn it. The file is
// made with exiftool, the database's bytes are read back with exiftool.
void RecordScreenTest::phonePhotoStoredUpright()
{
    QFETCH(int, orientation);
    QFETCH(QString, byteOrder);
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        QFAIL("exiftool is missing: install libimage-exiftool-perl (scripts/install-deps test)");
    // Upright: 64 x 48, red top left, blue top right, green bottom left, yellow bottom right.
    const QRgb red = qRgb(220, 30, 30), blue = qRgb(40, 50, 210), green = qRgb(30, 200, 40), yellow = qRgb(230, 220, 60);
    QImage upright(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            upright.setPixel(x, y, y < 24 ? (x < 32 ? red : blue) : (x < 32 ? green : yellow));
    // How the phone stores it: the inverse of the turn the orientation asks for.
    QImage stored;
    // Rotations by 90 degrees swap the sides: orientation 6 stores a 48 x 64 image.
    switch (orientation) {
    case 1: stored = upright; break;
    case 2: stored = upright.mirrored(true, false); break;
    case 3: stored = upright.mirrored(true, true); break;
    case 4: stored = upright.mirrored(false, true); break;
    case 5: stored = upright.transformed(QTransform().rotate(90)).mirrored(true, false); break;
    case 6: stored = upright.transformed(QTransform().rotate(-90)); break;
    case 7: stored = upright.transformed(QTransform().rotate(-90)).mirrored(true, false); break;
    case 8: stored = upright.transformed(QTransform().rotate(90)); break;
    }
    // Allows up to 15 per channel, since JPEG shifts colours slightly.
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) < 16 && qAbs(qGreen(a) - qGreen(b)) < 16 && qAbs(qBlue(a) - qBlue(b)) < 16;
    };
    const auto standsUpright = [&](const QImage& image) {
        // Samples a point inside each quadrant, away from the edges where compression blurs
        // colours.
        return image.size() == QSize(64, 48) && near(image.pixel(12, 10), red) && near(image.pixel(52, 10), blue)
            && near(image.pixel(12, 38), green) && near(image.pixel(52, 38), yellow);
    };
    QTemporaryDir folder;
    const QString file = folder.filePath("celular.jpg");
    QVERIFY(stored.save(file, "JPEG", 95));
    // Sets the orientation under test and the byte order, along with tags in IFD0, ExifIFD and
    // GPS, so the check below covers every directory.
    exiftool({"-q", "-overwrite_original", "-n", "-ExifByteOrder=" + byteOrder,
              "-Orientation=" + QString::number(orientation), "-Make=Vorlu", "-Model=Cam 1",
              "-XResolution=72", "-YResolution=72", "-ResolutionUnit=2", "-DateTimeOriginal=2026:03:14 09:26:53",
              "-UserComment=Retrato", "-GPSLatitude=19.75", "-GPSLatitudeRef=S", file});
    const QJsonObject original = exifTags(file);
    // The orientation was really written.
    QCOMPARE(original.value("IFD0:Orientation").toInt(), orientation);
    {
        // Qt's own reader agrees on what upright is: the fixture is right.
        QImageReader reader(file);
        reader.setAutoTransform(true);
        QVERIFY(standsUpright(reader.read()));
    }

    TfrmPaciente& s = screen();
    click(s.btnNovo());
    fillRequired(s, "CELULAR");
    dialogs_->answerFile(file);
    click(s.btnAdicionaFoto());
    click(s.btnConfirmar());
    QVERIFY2(dialogs_->isEmpty(), qPrintable(dialogs_->texts().join('|')));

    const auto bytes = observer_->blob(1, "PAC_FOT__");
    const QString saved = folder.filePath("gravada.jpg");
    {
        QFile out(saved);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    // The pixels stand upright as stored, for a reader that ignores EXIF.
    QImageReader reader(saved);
    reader.setAutoTransform(false);
    QVERIFY(standsUpright(reader.read()));

    // Its EXIF says upright; every other tag, in every directory, is as the phone wrote it.
    QJsonObject written = exifTags(saved);
    QCOMPARE(written.value("IFD0:Orientation").toInt(), 1);
    // Every tag except the orientation must match the file the phone wrote.
    QJsonObject expected = original;
    expected.remove("IFD0:Orientation");
    written.remove("IFD0:Orientation");
    QCOMPARE(written, expected);
    // The byte order is kept as well.
    QCOMPARE(QJsonDocument::fromJson(exiftool({"-j", "-ExifByteOrder", saved})).array().at(0).toObject().value("ExifByteOrder").toString(),
             QString(byteOrder == "MM" ? "Big-endian (Motorola, MM)" : "Little-endian (Intel, II)"));
}

void RecordScreenTest::failedNovoLeavesBrowseSettings()
{
    observer_->insertPatient(1, "UM");
    // Another workstation holds code 2 uncommitted: the stub insert meets its lock at once.
    data::Connection other;
    other.setDatabaseName(database_->location());
    data::Transaction pending(other);
    data::Query insert(other, pending);
    insert.addSql("INSERT INTO PACIENTES (PAC_COD__) VALUES (2)");
    // The uncommitted insert holds code 2, the code Novo will try next.
    insert.execSql();

    TfrmPaciente& s = screen();
    click(s.btnNovo());
    // The failed stub insert is reported once.
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(dialogs_->last().source, MessageSource::ErrorReport);
    QVERIFY(!s.btnConfirmar()->isEnabled());
    QVERIFY(s.btnNovo()->isEnabled());
    QCOMPARE(toolkit::tag(s.txtCodigo()), toolkit::kTagKeepsEnter);
    QVERIFY(isFieldReadOnly(s.txtInclusao()));
    QCOMPARE(colourOf(s.txtInclusao()), kInactive.name());
    // Enter in the code field loads again.
    typeInto(s.txtCodigo(), "1");
    pressEnter(s.txtCodigo());
    QCOMPARE(s.txtNome()->text(), QStringLiteral("UM"));

    // The rollback frees code 2, so Novo now allocates it.
    pending.rollback();
    click(s.btnNovo());
    QCOMPARE(s.CodigoNovo, 2);
    QVERIFY(s.btnConfirmar()->isEnabled());
    click(s.btnCancelar());
}

void RecordScreenTest::localizarLoadsTheChosenPatient()
{
    observer_->insertPatient(12, "PEDRO ALVES");
    observer_->insertPatient(13, "LUANA SILVA");
    TfrmPaciente& s = screen();
    // Runs when the search dialog opens modally, and chooses LUANA by searching and confirming.
    toolkit::testing::whenModalOpens([](QWidget* modal) {
        auto* dialog = qobject_cast<forms::TfrmLocalizaPaciente*>(modal);
        QVERIFY(dialog);
        dialog->txtBusca->setText(QStringLiteral("LUANA"));
        dialog->Search();
        dialog->Confirm();
    });
    click(s.btnLocalizar());
    // The flush deletes the closed dialog, after which the global frmLocalizaPaciente is empty.
    vorlu::testing::flushDeferredDeletes();
    QVERIFY(forms::frmLocalizaPaciente.isEmpty());
    QCOMPARE(s.txtCodigo()->text(), QStringLiteral("13"));
    QCOMPARE(s.txtNome()->text(), QStringLiteral("LUANA SILVA"));
    QVERIFY(s.btnAlterar()->isEnabled());
    // The focus is checked on the screen itself, as its own focus widget.
    QCOMPARE(s.focusWidget(), s.txtCodigo());
    QCOMPARE(s.txtCodigo()->selectedText(), QStringLiteral("13"));
}

void RecordScreenTest::refusedExitStopsTheCommand_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("partial");
    QTest::addColumn<QString>("rest");
    // A partial value leaves the mask incomplete; the rest completes it.
    QTest::newRow("second phone") << "txtFone02" << "3432" << "345678";
    QTest::newRow("postal code") << "txtCEP" << "3001" << "5000";
}

void RecordScreenTest::refusedExitStopsTheCommand()
{
    QFETCH(QString, field);
    QFETCH(QString, partial);
    QFETCH(QString, rest);
    observer_->insertPatient(5, "CINCO");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    click(s.btnAlterar());
    typeInto(s.txtNome(), "CINCO ALTERADO");
    auto* masked = s.findChild<controls::MaskEdit*>(field);
    QVERIFY(masked);
    typeInto(masked, partial);

    // The click the field refuses to be left for runs no command: the field keeps the focus, the
    // message comes once, nothing reaches the database and the screen stays in edit mode.
    click(s.btnConfirmar());
    // Runs the queued events from the refused focus change before checking.
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), masked);
    QCOMPARE(dialogs_->count(), qsizetype(1));
    // The message is the mask's own constant followed by a full stop.
    QCOMPARE(dialogs_->last().text, controls::MaskEdit::kInvalidInputMessage + QLatin1Char('.'));
    QVERIFY(s.btnConfirmar()->isEnabled());
    QCOMPARE(observer_->column(5, "PAC_NOM__"), std::string("CINCO"));

    // Completed, the field lets the click through and the save runs.
    typeText(masked, rest);
    click(s.btnConfirmar());
    QApplication::processEvents();
    // The completed field raised no second message.
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QVERIFY(!s.btnConfirmar()->isEnabled());
    QCOMPARE(observer_->column(5, "PAC_NOM__"), std::string("CINCO ALTERADO"));
}

void RecordScreenTest::failedLoadDisarmsAlterarAndExcluir()
{
    observer_->insertPatient(5, "CINCO");
    TfrmPaciente& s = screen();
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    QVERIFY(s.btnAlterar()->isEnabled());

    // The next load fails after the patient's row was let go: the connection is gone.
    s.BancoDeDados.close();
    // A path with nothing at it, so reconnecting fails on the next load.
    s.BancoDeDados.setDatabaseName(database_->location() + ".nao-existe");
    typeInto(s.txtCodigo(), "5");
    pressEnter(s.txtCodigo());
    QCOMPARE(dialogs_->count(), qsizetype(1));
    QCOMPARE(dialogs_->last().source, MessageSource::ErrorReport);
    // After the failed load, Alterar and Excluir are disarmed, while Novo stays available.
    QVERIFY(!s.btnAlterar()->isEnabled());
    QVERIFY(!s.btnExcluir()->isEnabled());
    QVERIFY(s.btnNovo()->isEnabled());
}

VORLU_QTEST_MAIN(RecordScreenTest)
#include "RecordScreenTest.moc"
