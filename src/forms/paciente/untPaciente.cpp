/*
 * Implements the patient record screen. It builds every field from the field table, then switches
 * between browse mode, where Enter in the code field loads a patient, and edit mode, where the
 * patient fields are editable and Confirmar or Cancelar ends the edit. Loading goes from
 * PatientStore into a PatientRecord and onto the controls through showRecord. Saving passes
 * ValidaDados and checkTextsFit, then reads the controls back through fieldsAsRecord. The code
 * field's tag, its read-only state and the enabled Confirmar button together mark the mode, and
 * each command restores them when it finishes or fails.
 */
#include "forms/paciente/untPaciente.h"

#include "forms/paciente/PacienteFields.h"

#include "photo/view/PhotoCommands.h"
#include "photo/view/PhotoView.h"
#include "assets/icons/CommandIcons.h"
#include "assets/pictures/Pictures.h"
#include "data/DatabaseError.h"
#include "forms/controls/DateEdit.h"
#include "forms/controls/FieldColor.h"
#include "forms/controls/IntegerEdit.h"
#include "forms/controls/MaskEdit.h"
#include "forms/controls/Memo.h"
#include "forms/controls/PickList.h"
#include "forms/controls/PickLists.h"
#include "forms/controls/TextEdit.h"
#include "forms/paciente/PhotoOpenDialog.h"
#include "forms/paciente/store/RecordRules.h"
#include "forms/paciente/RecordWidgets.h"
#include "forms/search/untLocalizaPaciente.h"
#include "toolkit/Controls.h"
#include "toolkit/Dialogs.h"
#include "toolkit/Fonts.h"
#include "toolkit/Guarded.h"
#include "toolkit/FormStorage.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <limits>
#include <stdexcept>

namespace vorlu::forms {

using controls::setFieldColor;
using paciente::isFieldReadOnly;
using paciente::setFieldReadOnly;

namespace {

const QString kFontFamily = QStringLiteral("MS Sans Serif");
const QColor kNavy(0x00, 0x00, 0x80);

QFont screenFont(int pixels, bool bold)
{
    QFont font(kFontFamily);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Field text: bold navy.
template <class T>
T* styledField(T* field, const char* name, int pixels = 13)
{
    field->setObjectName(QString::fromLatin1(name));
    // Bold at the given pixel size; memos pass their own size from the table.
    field->setFont(screenFont(pixels, true));
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, kNavy);
    colours.setColor(QPalette::ButtonText, kNavy);
    field->setPalette(colours);
    return field;
}

// Trimmed of leading and trailing blanks and control characters.
QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Anything at or below the space code counts as blank, tabs and line breaks included; for
    // example "\t Ana \n" gives "Ana".
    while (start < end && text[start].unicode() <= u' ')
        ++start;
    while (end > start && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

// The text of a field of the kind, as its control gives it (a masked field in its stored form).
QString fieldText(paciente::FieldKind kind, const QWidget* widget)
{
    using paciente::FieldKind;
    switch (kind) {
    case FieldKind::PickList: return static_cast<const controls::PickList*>(widget)->text();
    case FieldKind::Mask: return static_cast<const controls::MaskEdit*>(widget)->text();
    case FieldKind::Memo: return static_cast<const controls::Memo*>(widget)->text();
    case FieldKind::Integer:
    case FieldKind::Text:
    case FieldKind::Date: return static_cast<const QLineEdit*>(widget)->text();
    case FieldKind::Photo: break;
    }
    // Only a photo gets here; checkTextsFit and fieldsAsRecord route it away before asking for
    // text.
    throw std::logic_error("a photo has no text");
}

} // namespace


TfrmPaciente::TfrmPaciente()
{
    // Called before any font is set on the screen or its controls.
    toolkit::installFontSubstitutes();
    setObjectName(QStringLiteral("frmPaciente"));
    setWindowTitle(kCaption);
    // Single border, system menu and minimise button; never resized or maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowIcon(QIcon(assets::picturePath(assets::kProgramIcon)));

    setFont(screenFont(13, false));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    Shape1_ = new paciente::FrameShape(this);
    Shape1_->setObjectName(QStringLiteral("Shape1"));
    Shape1_->setGeometry(0, 0, kClientWidth, kClientHeight);

    const QPalette system = QApplication::palette();
    // The three holders carry the active, code and inactive field colours, and every colour change
    // below reads them through SelectedColor.
    CorAtiva1_ = new paciente::ColorHolder(QStringLiteral("CorAtiva1"), system.color(QPalette::Base), this);
    CorAtiva2_ = new paciente::ColorHolder(QStringLiteral("CorAtiva2"), system.color(QPalette::ToolTipBase), this);
    CorInaAtiva_ = new paciente::ColorHolder(QStringLiteral("CorInaAtiva"), QColor::fromRgb(kInactiveColour), this);

    // The order matters: the colour holders must exist before buildFields colours the fields, and
    // setTabOrder places the controls the three builders made.
    buildFields();
    buildPhoto();
    buildCommands();
    setTabOrder();
    setEnterAsTab(true);

    dlgOpen_ = std::make_unique<paciente::PhotoOpenDialog>(this);

    // Each open of datRegistros reruns CorrigeBotoes, so Alterar and Excluir follow whether a
    // patient was found.
    BancoDeDados.setDefaultTransaction(&Transacao);
    store_.datRegistros.afterOpen = [this] { datRegistrosAfterOpen(); };

    // The designed position, until a stored placement says otherwise: centred on the screen
    // the program starts on.
    toolkit::centreOnScreen(*this);
    toolkit::attachFormStorage(*this, "TfrmPaciente");
}

TfrmPaciente::~TfrmPaciente() = default;

QLabel* TfrmPaciente::addLabel(const QString& caption, QPoint at)
{
    auto* label = new QLabel(caption, this);
    label->setFont(screenFont(13, true));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    label->setPalette(colours);
    label->move(at);
    label->adjustSize();
    return label;
}

QLabel* TfrmPaciente::labelOf(const QWidget* field) const
{
    // Linear search. Fields without a label of their own share the label before them; the photo
    // has no entry and gives nullptr.
    for (const auto& [owner, label] : labels_) {
        if (owner == field)
            return label;
    }
    return nullptr;
}

QWidget* TfrmPaciente::field(const paciente::FieldSpec& entry) const
{
    for (const auto& [candidate, widget] : fields_) {
        if (candidate == &entry)
            return widget;
    }
    // Matches the table entry by address, so only an entry taken from recordFields itself is
    // found.
    throw std::logic_error(std::string("no control for ") + entry.name);
}

QWidget* TfrmPaciente::createField(const paciente::FieldSpec& entry)
{
    using namespace controls;
    using paciente::FieldKind;
    switch (entry.kind) {
    case FieldKind::Integer: {
        auto* edit = styledField(new IntegerEdit(this), entry.name);
        edit->setZeroEmpty(true);
        return edit;
    }
    case FieldKind::Text: {
        auto* edit = styledField(new TextEdit(this), entry.name);
        edit->setCharCase(entry.charCase);
        return edit;
    }
    case FieldKind::PickList: {
        auto* pick = styledField(new PickList(this), entry.name);
        pick->setItems(entry.items());
        return pick;
    }
    case FieldKind::Date: return styledField(new DateEdit(this), entry.name);
    case FieldKind::Mask: return styledField(new MaskEdit(*entry.mask, this), entry.name);
    case FieldKind::Memo: {
        auto* memo = styledField(new Memo(this), entry.name, entry.fontPixels);
        memo->setCharCase(entry.charCase);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return memo;
    }
    case FieldKind::Photo: {
        auto* view = new photo::PhotoView(this);
        view->setObjectName(QString::fromLatin1(entry.name));
        // The photo never takes focus; it changes only through the two photo buttons.
        view->setFocusPolicy(Qt::NoFocus);
        return view;
    }
    }
    throw std::logic_error("unknown field kind");
}

void TfrmPaciente::buildFields()
{
    using paciente::FieldKind;
    QLabel* shared = nullptr;
    for (const paciente::FieldSpec& entry : paciente::recordFields()) {
        QWidget* widget = createField(entry);
        QRect place = entry.geometry;
        // A pick list's height is its natural one for the font.
        if (place.height() == 0)
            place.setHeight(widget->sizeHint().height());
        widget->setGeometry(place);
        if (entry.centred) {
            if (auto* line = qobject_cast<QLineEdit*>(widget))
                line->setAlignment(Qt::AlignCenter);
            else if (auto* pick = qobject_cast<controls::PickList*>(widget))
                pick->setAlignment(Qt::AlignCenter);
        }
        // Stores a pointer to the table's own entry, which field() matches by identity.
        fields_.append({&entry, widget});

        // The three phones share the one label before them; the photo has none.
        if (entry.label)
            shared = addLabel(QString::fromUtf8(entry.label), entry.labelAt);
        if (entry.kind != FieldKind::Photo)
            labels_.append({widget, shared});

        if (entry.kind == FieldKind::Photo)
            continue;
        // The stored form definition: every field read-only in CorInaAtiva but the code field,
        // which takes a code in clInfoBk.
        const bool codeField = entry.column && !entry.modeSwitched && !entry.alwaysReadOnly;
        setFieldReadOnly(widget, !codeField);
        setFieldColor(widget, codeField ? CorAtiva2_->SelectedColor() : CorInaAtiva_->SelectedColor());
        // These are the fields MudaEstadoCampos toggles with the mode.
        if (entry.modeSwitched)
            patientFields_.append(widget);
        // Enter stays in such a field; txtCodigoKeyDown reads this same tag to decide whether
        // Enter loads a patient.
        if (entry.keepsEnter)
            toolkit::setTag(widget, toolkit::kTagKeepsEnter);
        if (!entry.tabStop)
            toolkit::setTabStop(widget, false);
    }

    const auto control = [this](const char* name) { return field(paciente::recordField(name)); };
    // Each cast relies on the table giving that name the matching kind, for example txtCodigo as
    // Integer.
    txtCodigo_ = static_cast<controls::IntegerEdit*>(control("txtCodigo"));
    txtNome_ = static_cast<controls::TextEdit*>(control("txtNome"));
    txtSexo_ = static_cast<controls::PickList*>(control("txtSexo"));
    txtEtinia_ = static_cast<controls::PickList*>(control("txtEtinia"));
    txtNascimento_ = static_cast<controls::DateEdit*>(control("txtNascimento"));
    txtIdade_ = static_cast<controls::IntegerEdit*>(control("txtIdade"));
    txtPeso_ = static_cast<controls::IntegerEdit*>(control("txtPeso"));
    txtEndereco_ = static_cast<controls::TextEdit*>(control("txtEndereco"));
    txtCidade_ = static_cast<controls::PickList*>(control("txtCidade"));
    txtUF_ = static_cast<controls::PickList*>(control("txtUF"));
    txtBairro_ = static_cast<controls::TextEdit*>(control("txtBairro"));
    txtCEP_ = static_cast<controls::MaskEdit*>(control("txtCEP"));
    txtFone01_ = static_cast<controls::MaskEdit*>(control("txtFone01"));
    txtFone02_ = static_cast<controls::MaskEdit*>(control("txtFone02"));
    txtFone03_ = static_cast<controls::MaskEdit*>(control("txtFone03"));
    txtCelular_ = static_cast<controls::MaskEdit*>(control("txtCelular"));
    txtEmail_ = static_cast<controls::TextEdit*>(control("txtEmail"));
    txtConvenio_ = static_cast<controls::TextEdit*>(control("txtConvenio"));
    txtObsC_ = static_cast<controls::Memo*>(control("txtObsC"));
    txtObs_ = static_cast<controls::Memo*>(control("txtObs"));
    txtInclusao_ = static_cast<controls::DateEdit*>(control("txtInclusao"));
    txtFoto_ = static_cast<photo::PhotoView*>(control("txtFoto"));

    toolkit::onSignal(txtNascimento_, &controls::LineField::exited, this, &TfrmPaciente::txtNascimentoExit);
    // A key accepted here was used to load a patient; any other key goes on as usual.
    toolkit::onSignal(txtCodigo_, &controls::LineField::keyDown, this, [this](QKeyEvent* key) {
        if (txtCodigoKeyDown(*key))
            key->accept();
    });
    toolkit::onSignal(txtCodigo_, &controls::LineField::exited, this, &TfrmPaciente::txtCodigoExit);
}

void TfrmPaciente::buildPhoto()
{
    const auto photoButton = [this](const char* name, assets::CommandIcon icon, int left, const QString& tip) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(left, 216, 72, 26);
        button->setIcon(assets::commandIcon(icon));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(tip);
        button->setAutoDefault(false);
        // Disabled until edit mode; MudaEstadoCampos enables both.
        button->setEnabled(false);
        return button;
    };
    btnAdicionaFoto_ = photoButton("btnAdicionaFoto", assets::CommandIcon::AdicionaFoto, 11, QStringLiteral("Adicionar foto"));
    btnRemoveFoto_ = photoButton("btnRemoveFoto", assets::CommandIcon::RemoveFoto, 88, QStringLiteral("Remover foto"));
    toolkit::onCommand(btnAdicionaFoto_, this, &TfrmPaciente::btnAdicionaFotoClick);
    toolkit::onCommand(btnRemoveFoto_, this, &TfrmPaciente::btnRemoveFotoClick);
}

void TfrmPaciente::buildCommands()
{
    using assets::CommandIcon;
    struct CommandSpec {
        Command command;
        const char* caption; // the button is named after it: "btn" and the caption
        CommandIcon icon;
        int left;
        void (TfrmPaciente::*handler)();
    };
    const CommandSpec commands[] = {
        {Novo, "Novo", CommandIcon::Novo, 10, &TfrmPaciente::btnNovoClick},
        {Alterar, "Alterar", CommandIcon::Alterar, 114, &TfrmPaciente::btnAlterarClick},
        {Excluir, "Excluir", CommandIcon::Excluir, 218, &TfrmPaciente::btnExcluirClick},
        {Localizar, "Localizar", CommandIcon::Localizar, 322, &TfrmPaciente::btnLocalizarClick},
        {Confirmar, "Confirmar", CommandIcon::Confirmar, 431, &TfrmPaciente::btnConfirmarClick},
        {Cancelar, "Cancelar", CommandIcon::Cancelar, 535, &TfrmPaciente::btnCancelarClick},
        {Fechar, "Fechar", CommandIcon::Fechar, 682, &TfrmPaciente::btnFecharClick},
    };
    for (const CommandSpec& entry : commands) {
        const QString caption = QString::fromLatin1(entry.caption);
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("btn") + caption);
        button->setGeometry(entry.left, 480, 100, 33);
        button->setFont(screenFont(11, true));
        button->setIcon(assets::commandIcon(entry.icon));
        button->setIconSize(QSize(20, 20));
        // Commands are reached by the mouse; Tab and Enter walk the fields only.
        button->setFocusPolicy(Qt::ClickFocus);
        button->setAutoDefault(false);
        toolkit::onCommand(button, this, entry.handler);
        commands_[entry.command] = button;
    }
    // Until a patient is loaded, only Novo, Localizar and Fechar can act.
    btnAlterar()->setEnabled(false);
    btnExcluir()->setEnabled(false);
    btnConfirmar()->setEnabled(false);
    btnCancelar()->setEnabled(false);
}

void TfrmPaciente::setTabOrder()
{
    // The fields at their places in the table; the commands, the photo buttons and the colour
    // holders at theirs.
    QList<std::pair<int, QWidget*>> others = {
        {28, btnAdicionaFoto_}, {29, btnRemoveFoto_}, {31, CorAtiva1_}, {32, CorAtiva2_}, {33, CorInaAtiva_},
    };
    // The commands at 20 to 26, left to right.
    for (int command = 0; command < kCommandCount; ++command)
        others.append({20 + command, commands_[command]});
    // Places index this list directly, so the table's tabOrder numbers and the fixed places above
    // must fill it between them.
    tabOrder_ = QList<QWidget*>(fields_.size() + others.size(), nullptr);
    for (const auto& [entry, widget] : fields_)
        tabOrder_[entry->tabOrder] = widget;
    for (const auto& [place, widget] : others)
        tabOrder_[place] = widget;
    // Chaining each place to the next gives Tab the order of the places.
    for (qsizetype i = 0; i + 1 < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i], tabOrder_[i + 1]);
}

void TfrmPaciente::FormCreate()
{
    // Starts in browse mode with no photo held.
    MudaEstadoCampos(false);
    StreamFoto.clear();
}

// ---- Loading, clearing and saving ----

void TfrmPaciente::showRecord(const paciente::PatientRecord& record)
{
    using paciente::FieldKind;
    for (const auto& [entry, widget] : fields_) {
        // The age has no column; it is computed from the birth date after the loop.
        if (!entry->column)
            continue;
        const char* column = entry->column;
        switch (entry->kind) {
        case FieldKind::Photo:
            // Cleared first so that no bytes of the previous patient remain; position 0 lets the
            // viewer read from the start.
            StreamFoto.clear();
            StreamFoto.bytes() = record.bytes(column);
            StreamFoto.setPosition(0);
            photo::showStoredPhoto(*txtFoto_, StreamFoto);
            break;
        case FieldKind::Date: static_cast<controls::DateEdit*>(widget)->setDate(record.date(column)); break;
        case FieldKind::Integer: {
            auto* edit = static_cast<controls::IntegerEdit*>(widget);
            // An integer field may sit on a text column (the code, whose integer type maps to
            // text) or on a number column (the weight); the column's kind decides how it is
            // filled.
            if (paciente::fieldValueKind(*entry) == paciente::ValueKind::Text)
                edit->setText(QString::fromStdString(record.text(column)));
            else if (const std::optional<double> number = record.number(column))
                // A weight another module wrote with decimals is shown and kept as that number;
                // the integer filter would otherwise turn 72,5 into 725.
                edit->setNumber(*number);
            else
                edit->setText(QString());
            break;
        }
        case FieldKind::Text: static_cast<controls::TextEdit*>(widget)->setText(QString::fromStdString(record.text(column))); break;
        case FieldKind::PickList:
            static_cast<controls::PickList*>(widget)->setText(QString::fromStdString(record.text(column)));
            break;
        case FieldKind::Mask: static_cast<controls::MaskEdit*>(widget)->setText(QString::fromStdString(record.text(column))); break;
        case FieldKind::Memo: static_cast<controls::Memo*>(widget)->setText(QString::fromStdString(record.text(column))); break;
        }
    }
    // The age is counted against DataServidor, not the workstation's clock.
    txtIdade_->setValue(Calcula_Idade(txtNascimento_->date(), DataServidor));
}

void TfrmPaciente::Selecionar(std::int32_t code)
{
    paciente::PatientRecord record;
    try {
        // Loaded into a local first, so a failed load leaves the controls as they were.
        record = store_.load(code);
    } catch (...) {
        // As after a load that found nothing: "Confirmar" must never write the patient on screen
        // over a code it was not loaded from.
        btnAlterar()->setEnabled(false);
        btnExcluir()->setEnabled(false);
        throw;
    }
    showRecord(record);
}

void TfrmPaciente::LimpaCampos()
{
    showRecord(paciente::PatientRecord());
    // An empty record has birth date 0, for which the age is 0; the age field is then blanked
    // instead.
    txtIdade_->setText(QString());
}

void TfrmPaciente::checkTextsFit()
{
    for (const auto& [entry, widget] : fields_) {
        // Only fields whose text the save writes into a text column are checked, and the first one
        // that does not fit stops the save.
        if (!paciente::isEditableText(*entry))
            continue;
        const std::string text = fieldText(entry->kind, widget).toStdString();
        const auto problem = paciente::columnTextProblem(text, paciente::columnWidth(*entry),
                                                         "\"" + paciente::messageName(*entry).toStdString() + "\"");
        if (problem) {
            // Focus moves before the throw, so the user lands on the field the message names.
            widget->setFocus(Qt::OtherFocusReason);
            throw paciente::FieldTextError(*problem);
        }
    }
}

paciente::PatientRecord TfrmPaciente::fieldsAsRecord() const
{
    using paciente::FieldKind;
    paciente::PatientRecord record;
    for (const auto& [entry, widget] : fields_) {
        if (!entry->column)
            continue;
        const char* column = entry->column;
        switch (paciente::fieldValueKind(*entry)) {
        case paciente::ValueKind::Text: record.setText(column, fieldText(entry->kind, widget).toStdString()); break;
        case paciente::ValueKind::Date: record.setDate(column, static_cast<controls::DateEdit*>(widget)->date()); break;
        case paciente::ValueKind::Number: {
            // The number the field holds: a stored fraction the user did not touch goes back as
            // the same number; an empty field is NULL.
            const auto* edit = static_cast<const controls::IntegerEdit*>(widget);
            record.setNumber(column, edit->text().isEmpty() ? std::nullopt : std::optional<double>(edit->number()));
            break;
        }
        // The photo bytes come from StreamFoto, which Atualizar passes to encodePhotoForSaving
        // just before this runs.
        case paciente::ValueKind::Bytes: record.setBytes(column, StreamFoto.bytes()); break;
        }
    }
    return record;
}

void TfrmPaciente::Atualizar(std::int32_t target)
{
    // Nothing is built, sent or committed while a text cannot be stored as typed.
    checkTextsFit();
    // Must run before fieldsAsRecord, which copies StreamFoto as it then stands.
    photo::encodePhotoForSaving(*txtFoto_, StreamFoto);
    store_.update(target, fieldsAsRecord());
    // Reloads by the code now in the code field, which differs from target when the edit gave the
    // row a new code; a text that is not a whole number throws IntegerConversionError after the
    // commit.
    Selecionar(paciente::StrToInt(txtCodigo_->text().toStdString()));
}

void TfrmPaciente::InserirPaciente()
{
    // The code field and the inclusion date open for typing before the insert; tag 0 stops Enter
    // from loading over the new patient.
    setFieldReadOnly(txtCodigo_, false);
    setFieldColor(txtCodigo_, CorAtiva2_->SelectedColor());
    toolkit::setTag(txtCodigo_, 0);
    setFieldReadOnly(txtInclusao_, false);
    setFieldColor(txtInclusao_, CorAtiva1_->SelectedColor());

    try {
        // CodigoNovo is the row btnConfirmarClick updates while the code field is editable.
        CodigoNovo = store_.insertStub();
    } catch (...) {
        // The screen stays in browse mode: the code field loads by Enter again and the
        // inclusion date is read-only, as before "Novo".
        restoreBrowseCodeSettings();
        throw;
    }

    // Shows the stub row just inserted, which holds only its code.
    Selecionar(CodigoNovo);
}

void TfrmPaciente::restoreBrowseCodeSettings()
{
    // Undoes the tag and inclusion-date changes of InserirPaciente; the code field stays editable,
    // as browse mode has it.
    toolkit::setTag(txtCodigo_, toolkit::kTagKeepsEnter);
    setFieldReadOnly(txtInclusao_, true);
    setFieldColor(txtInclusao_, CorInaAtiva_->SelectedColor());
}

std::int32_t TfrmPaciente::Calcula_Idade(data::DateTime birth, data::DateTime reference)
{
    return paciente::ageInWholeYears(birth, reference);
}

void TfrmPaciente::txtNascimentoExit()
{
    // Leaving the birth date updates the age at once, before any save.
    txtIdade_->setValue(Calcula_Idade(txtNascimento_->date(), DataServidor));
}

bool TfrmPaciente::txtCodigoKeyDown(QKeyEvent& key)
{
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    // Only while the field loads by Enter; after "Novo" Enter moves on (and a Ctrl+Enter, which
    // the form lets through, must not load over the new patient).
    if (toolkit::tag(txtCodigo_) != toolkit::kTagKeepsEnter)
        return false;
    // Loads whatever number the field holds; the tag check above keeps this to browse mode.
    Selecionar(txtCodigo_->value());
    // Selecting the code lets the next typing replace it.
    txtCodigo_->selectAll();
    return true;
}

// ---- Validation ----

bool TfrmPaciente::ValidaDados()
{
    // Shows the message, moves the focus to the field to correct and returns false, so each check
    // below ends the validation.
    const auto refuse = [](const QString& message, QWidget* field) {
        toolkit::MessageDlg(message, toolkit::mtInformation, toolkit::mbOK);
        field->setFocus(Qt::OtherFocusReason);
        return false;
    };
    // The checks run in this order and stop at the first failure, so only one message shows.
    if (txtInclusao_->date() == 0)
        return refuse(QStringLiteral("Impossível Continuar. Data de Inclusão Inválida ou não Informada."), txtInclusao_);
    if (trimmed(txtNome_->text()).isEmpty())
        return refuse(QStringLiteral("Impossível Continuar. Nome Inválido ou não Informado."), txtNome_);
    if (trimmed(txtSexo_->text()).isEmpty())
        return refuse(QStringLiteral("Impossível Continuar. Sexo Inválido ou não Informado."), txtSexo_);
    if (trimmed(txtEtinia_->text()).isEmpty())
        return refuse(QStringLiteral("Impossível Continuar. Etnia Inválida ou não Informada."), txtEtinia_);
    if (txtNascimento_->date() == 0)
        return refuse(QStringLiteral("Impossível Continuar. Data de Nascimento Inválida ou não Informada."),
                      txtNascimento_);
    // The number the field holds: a stored 0,5 passes as 0,5, not as the 5 its digits make.
    if (txtPeso_->number() <= 0)
        return refuse(QStringLiteral("Impossível Continuar. Peso Programado Inválido ou não Informado."), txtPeso_);
    return true;
}

void TfrmPaciente::txtCodigoExit()
{
    // Only after Novo is the code field both editable and in edit mode; in every other state
    // nothing is checked.
    if (isFieldReadOnly(txtCodigo_) || !btnConfirmar()->isEnabled())
        return;
    const QString code = txtCodigo_->text();
    if (trimmed(code).isEmpty())
        return;
    // A patient with the same name and code does not count, so a code shared with a namesake
    // passes.
    if (const auto owner = store_.codeOwner(code.toStdString(), txtNome_->text().toStdString())) {
        toolkit::MessageDlg(QStringLiteral("O código informado já esta sendo utilizado pelo paciente ")
                                + QString::fromStdString(*owner) + QStringLiteral("."),
                            toolkit::mtInformation, toolkit::mbOK);
        // Focus returns to the code field so that another code can be typed.
        txtCodigo_->setFocus(Qt::OtherFocusReason);
    }
}

// ---- Modes ----

bool TfrmPaciente::patientLoaded() const
{
    return store_.loaded();
}

void TfrmPaciente::MudaEstadoCampos(bool editing)
{
    // In edit mode the patient fields take the active colour and the code field the inactive one;
    // in browse mode it is the reverse, with the code field in its own colour.
    const QColor fieldColour = editing ? CorAtiva1_->SelectedColor() : CorInaAtiva_->SelectedColor();
    const QColor codeColour = editing ? CorInaAtiva_->SelectedColor() : CorAtiva2_->SelectedColor();
    setFieldReadOnly(txtCodigo_, editing);
    // The code field leaves the Tab order while editing, so Tab walks the patient fields only.
    toolkit::setTabStop(txtCodigo_, !editing);
    for (QWidget* field : patientFields_)
        setFieldReadOnly(field, !editing);
    btnAdicionaFoto_->setEnabled(editing);
    btnRemoveFoto_->setEnabled(editing);
    setFieldColor(txtCodigo_, codeColour);
    for (QWidget* field : patientFields_)
        setFieldColor(field, fieldColour);
    // The buttons are set last, since Alterar and Excluir also depend on whether a patient is
    // loaded.
    CorrigeBotoes(editing);
}

void TfrmPaciente::CorrigeBotoes(bool editing)
{
    const bool loaded = patientLoaded();
    btnNovo()->setEnabled(!editing);
    // Alterar and Excluir need a loaded patient; after a load that found no row, both stay off
    // even in browse mode.
    btnAlterar()->setEnabled(!editing && loaded);
    btnExcluir()->setEnabled(!editing && loaded);
    btnLocalizar()->setEnabled(!editing);
    btnConfirmar()->setEnabled(editing);
    btnCancelar()->setEnabled(editing);
    btnFechar()->setEnabled(!editing);
}

// Every open of datRegistros sets the buttons for browse mode; btnNovoClick and btnConfirmarClick
// set the mode again after their loads.
void TfrmPaciente::datRegistrosAfterOpen()
{
    CorrigeBotoes(false);
}

// ---- Commands ----

void TfrmPaciente::btnNovoClick()
{
    // A failed insert throws before edit mode is entered, leaving the screen in browse mode.
    InserirPaciente();
    MudaEstadoCampos(true);
    // MudaEstadoCampos has just made the code field read-only and taken it out of the Tab order;
    // these lines reopen it so a new code can be typed.
    setFieldReadOnly(txtCodigo_, false);
    toolkit::setTabStop(txtCodigo_, true);
    toolkit::setTag(txtCodigo_, 0);
    setFieldColor(txtCodigo_, CorAtiva2_->SelectedColor());
    txtCodigo_->setFocus(Qt::OtherFocusReason);
}

void TfrmPaciente::btnAlterarClick()
{
    // The code field may have been typed over without Enter; "Confirmar" writes the row the code
    // field names, so it must name the patient on screen.
    if (patientLoaded())
        txtCodigo_->setText(QString::fromStdString(store_.datRegistros.fieldByName("PAC_COD__").asString()));
    // After this the code field is read-only, so Confirmar takes its target from it.
    MudaEstadoCampos(true);
    txtNome_->setFocus(Qt::OtherFocusReason);
}

void TfrmPaciente::btnConfirmarClick()
{
    if (!ValidaDados())
        return;
    // Read-only means Alterar: the row is the one the code field names. Editable means Novo: the
    // row is the stub at CodigoNovo, and the update gives it the typed code.
    const std::int32_t target = isFieldReadOnly(txtCodigo_) ? txtCodigo_->value() : CodigoNovo;
    // If the save throws, the screen stays in edit mode with Confirmar enabled.
    Atualizar(target);
    MudaEstadoCampos(false);
    txtCodigo_->setFocus(Qt::OtherFocusReason);
    txtCodigo_->selectAll();
    // Back in browse mode, Enter in the code field loads a patient again.
    toolkit::setTag(txtCodigo_, toolkit::kTagKeepsEnter);
}

void TfrmPaciente::btnCancelarClick()
{
    try {
        // Undoes a pending stub insert, or anything else left uncommitted in the shared
        // transaction.
        if (Transacao.active())
            Transacao.rollback();
    } catch (const data::DatabaseError& error) {
        // The server or the network went away: the server dropped the transaction with the
        // connection, so there is nothing left to undo. The connection is forgotten and the next
        // statement connects again; the cancel goes on, or the screen could never leave edit mode.
        if (!data::isConnectionLoss(error))
            throw;
        BancoDeDados.close();
    }
    // Browse mode comes back before the reload, so a failing reload never leaves the screen
    // editing.
    MudaEstadoCampos(false);

    // The code field loads by Enter again even when the reload below fails.
    const auto backToCodeField = [this] {
        txtCodigo_->setFocus(Qt::OtherFocusReason);
        txtCodigo_->selectAll();
        toolkit::setTag(txtCodigo_, toolkit::kTagKeepsEnter);
    };
    try {
        const QString code = txtCodigo_->text();
        if (!trimmed(code).isEmpty()) {
            // A code that is not a whole number throws IntegerConversionError here; the catch
            // below still returns the focus to the code field.
            const std::int32_t value = paciente::StrToInt(code.toStdString());
            try {
                Selecionar(value);
            } catch (const data::DatabaseError& error) {
                // The connection died without the rollback noticing (the failed save had already
                // dropped the transaction): forget it and load once more on a fresh one.
                if (!data::isConnectionLoss(error))
                    throw;
                BancoDeDados.close();
                Selecionar(value);
            }
        }
    } catch (...) {
        backToCodeField();
        // Rethrown so the caller still reports the failure once the focus is back.
        throw;
    }
    backToCodeField();
}

void TfrmPaciente::btnExcluirClick()
{
    // Reloads the typed code first; a text that is not a whole number throws
    // IntegerConversionError here.
    Selecionar(paciente::StrToInt(txtCodigo_->text().toStdString()));
    const QString code = txtCodigo_->text();
    if (trimmed(code).isEmpty())
        return;

    // Any consultation that refers to the patient blocks the delete.
    if (store_.hasConsultations(code.toStdString())) {
        toolkit::MessageDlg(QStringLiteral("Impossível excluir um Paciente com alguma consulta Cadastrada."),
                            toolkit::mtInformation, toolkit::mbOK);
        return;
    }
    if (toolkit::MessageDlg(QStringLiteral("Tem Certeza que Deseja Excluir esse Paciente Atual?"),
                            toolkit::mtConfirmation, toolkit::mbYesNo)
        != toolkit::mrYes)
        return;

    // Committed at once, so the row is gone before the screen clears.
    store_.remove(code.toStdString());
    LimpaCampos();
    CorrigeBotoes(false);
    txtCodigo_->setFocus(Qt::OtherFocusReason);
}

void TfrmPaciente::btnLocalizarClick()
{
    // The search window calls back with the chosen code, which Selecionar loads onto this screen.
    ShowLocalizaPaciente(BancoDeDados, Transacao, [this](std::int32_t code) { Selecionar(code); }, this);
    txtCodigo_->setFocus(Qt::OtherFocusReason);
    txtCodigo_->selectAll();
}

void TfrmPaciente::btnFecharClick()
{
    // Only asks; the close rule decides.
    close();
}

void TfrmPaciente::btnAdicionaFotoClick()
{
    // A cancelled dialog yields no value, and that is passed on as such.
    photo::addPhotoFromFile(*txtFoto_, dlgOpen_->execute());
}

void TfrmPaciente::btnRemoveFotoClick()
{
    photo::removePhoto(*txtFoto_);
}

// ---- Start and end ----

void TfrmPaciente::FormShow()
{
    if (showHandler_)
        showHandler_();
}

toolkit::TCloseAction TfrmPaciente::FormClose(toolkit::TCloseAction)
{
    using namespace toolkit;
    // An enabled Confirmar means edit mode, so closing is refused until the edit is confirmed or
    // cancelled.
    if (btnConfirmar()->isEnabled()) {
        MessageDlg(QStringLiteral("Impossível fechar a Janela com os Dados em Edição."), mtInformation, mbOK);
        return caNone;
    }
    // The question asks about ending the program; Yes gives caFree, and any other answer keeps the
    // window open.
    if (MessageDlg(QStringLiteral("Tem certeza de que deseja encerrar o programa"), mtConfirmation, mbYesNo) == mrYes)
        return caFree;
    return caNone;
}

} // namespace vorlu::forms
