#pragma once

#include "data/Connection.h"
#include "data/DateTime.h"
#include "data/MemoryStream.h"
#include "data/Transaction.h"
#include "forms/paciente/store/PatientStore.h"
#include "toolkit/Form.h"
#include "toolkit/FormGlobal.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace vorlu::controls {
class DateEdit;
class IntegerEdit;
class MaskEdit;
class Memo;
class PickList;
class TextEdit;
} // namespace vorlu::controls

namespace vorlu::photo {
class PhotoView;
}

namespace vorlu::forms {

namespace paciente {
class ColorHolder;
class PhotoOpenDialog;
struct FieldSpec;
} // namespace paciente

// The patient record screen, the program's main and only permanent window. It owns the one
// connection and the one transaction; the patient statements (PatientStore) run on them. Its
// show handler is the start-up handler the program gives it, its close handler the rule that
// ends the program.
//
// Browse mode shows a patient read-only and takes a code to load; edit mode (after "Novo" or
// "Alterar") lets the fields change until "Confirmar" saves or "Cancelar" rolls back. The mode
// lives in the controls themselves: btnConfirmar is enabled exactly in edit mode.
//
// The controls are the screen's own: others may read them and send them input (tests do), but
// only the screen sets them.
class TfrmPaciente : public toolkit::TForm {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("Módulo Secretária - Cadastro e Manutenção de Pacientes");
    // The client area; the outer size follows from the window system's frame.
    static constexpr int kClientWidth = 792;
    static constexpr int kClientHeight = 523;
    // CorInaAtiva: red 240, green 251, blue 255.
    static constexpr unsigned kInactiveColour = 0xF0FBFF;

    TfrmPaciente();
    ~TfrmPaciente() override;

    // Declared in this order so that destruction closes the statements, then rolls back a
    // transaction still active, then detaches.
    data::Connection BancoDeDados;
    data::Transaction Transacao{BancoDeDados};

    // The photo byte buffer.
    data::MemoryStream StreamFoto;
    // The server's timestamp read at start-up, the reference date of every age.
    data::DateTime DataServidor = 0;
    // The code the last "Novo" allocated; "Confirmar" after "Novo" writes that row.
    std::int32_t CodigoNovo = 0;

    // The patient statements with datRegistros and qryAuxiliar.
    paciente::PatientStore& store() { return store_; }

    // What the screen's show handler runs: the program's start-up sequence.
    void setShowHandler(std::function<void()> handler) { showHandler_ = std::move(handler); }

    // The frame drawn along the client area's edges; every other control lies on top of it.
    QWidget* Shape1() const { return Shape1_; }
    paciente::ColorHolder* CorAtiva1() const { return CorAtiva1_; }
    paciente::ColorHolder* CorAtiva2() const { return CorAtiva2_; }
    paciente::ColorHolder* CorInaAtiva() const { return CorInaAtiva_; }

    controls::IntegerEdit* txtCodigo() const { return txtCodigo_; }
    controls::TextEdit* txtNome() const { return txtNome_; }
    controls::PickList* txtSexo() const { return txtSexo_; }
    controls::PickList* txtEtinia() const { return txtEtinia_; }
    controls::DateEdit* txtNascimento() const { return txtNascimento_; }
    controls::IntegerEdit* txtIdade() const { return txtIdade_; }
    controls::IntegerEdit* txtPeso() const { return txtPeso_; }
    controls::TextEdit* txtEndereco() const { return txtEndereco_; }
    controls::PickList* txtCidade() const { return txtCidade_; }
    controls::PickList* txtUF() const { return txtUF_; }
    controls::TextEdit* txtBairro() const { return txtBairro_; }
    controls::MaskEdit* txtCEP() const { return txtCEP_; }
    controls::MaskEdit* txtFone01() const { return txtFone01_; }
    controls::MaskEdit* txtFone02() const { return txtFone02_; }
    controls::MaskEdit* txtFone03() const { return txtFone03_; }
    controls::MaskEdit* txtCelular() const { return txtCelular_; }
    controls::TextEdit* txtEmail() const { return txtEmail_; }
    controls::TextEdit* txtConvenio() const { return txtConvenio_; }
    controls::Memo* txtObsC() const { return txtObsC_; }
    controls::Memo* txtObs() const { return txtObs_; }
    controls::DateEdit* txtInclusao() const { return txtInclusao_; }
    photo::PhotoView* txtFoto() const { return txtFoto_; }

    QPushButton* btnAdicionaFoto() const { return btnAdicionaFoto_; }
    QPushButton* btnRemoveFoto() const { return btnRemoveFoto_; }
    QPushButton* btnNovo() const { return commands_[Novo]; }
    QPushButton* btnAlterar() const { return commands_[Alterar]; }
    QPushButton* btnExcluir() const { return commands_[Excluir]; }
    QPushButton* btnLocalizar() const { return commands_[Localizar]; }
    QPushButton* btnConfirmar() const { return commands_[Confirmar]; }
    QPushButton* btnCancelar() const { return commands_[Cancelar]; }
    QPushButton* btnFechar() const { return commands_[Fechar]; }

    // The label beside a field (the three phones share one); nullptr for the photo view.
    QLabel* labelOf(const QWidget* field) const;
    // The 18 fields the mode switches.
    const QList<QWidget*>& patientFields() const { return patientFields_; }
    // Every control in tab order, from the code field to the colour holders.
    const QList<QWidget*>& tabOrder() const { return tabOrder_; }

    // Loads the patient with the code into every field, the photo included; no row empties them.
    // A load that fails leaves "Alterar" and "Excluir" disabled.
    void Selecionar(std::int32_t code);
    // Empties every field and blanks the photo; changes no mode, colour or button.
    void LimpaCampos();
    // Writes the fields into the row that has the code `target`, commits, and loads the patient
    // again by the code field. A text the database cannot hold is refused before anything runs.
    void Atualizar(std::int32_t target);
    // Allocates the next code, inserts a row holding only it, and loads it; left uncommitted.
    void InserirPaciente();
    // Whole years from the birth date to the reference date.
    static std::int32_t Calcula_Idade(data::DateTime birth, data::DateTime reference);
    // The checks before a save; the first failing one says why and takes the focus to its field.
    bool ValidaDados();

    // Edit mode (true) or browse mode (false).
    void MudaEstadoCampos(bool editing);
    // The command buttons for the mode.
    void CorrigeBotoes(bool editing);
    // Whether a patient row is loaded (datRegistros open on a row).
    bool patientLoaded() const;

    // The photo dialog, remembering the last file while the screen lives.
    paciente::PhotoOpenDialog& dlgOpen() { return *dlgOpen_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    toolkit::TCloseAction FormClose(toolkit::TCloseAction action) override;

private:
    void btnNovoClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void btnLocalizarClick();
    void btnConfirmarClick();
    void btnCancelarClick();
    void btnFecharClick();
    void btnAdicionaFotoClick();
    void btnRemoveFotoClick();
    void datRegistrosAfterOpen();
    void txtNascimentoExit();
    void txtCodigoExit();
    // Enter (whatever the modifiers) loads the typed code; true when the key was used.
    bool txtCodigoKeyDown(QKeyEvent& key);

    void buildFields();
    void buildCommands();
    void buildPhoto();
    void setTabOrder();
    QWidget* createField(const paciente::FieldSpec& entry);
    QLabel* addLabel(const QString& caption, QPoint at);
    // Code field and inclusion date back to their browse-mode settings (after a failed "Novo").
    void restoreBrowseCodeSettings();
    // Refuses a text the database cannot hold before the update statement is built.
    void checkTextsFit();
    // The fields as the record the update writes.
    paciente::PatientRecord fieldsAsRecord() const;
    void showRecord(const paciente::PatientRecord& record);
    QWidget* field(const paciente::FieldSpec& entry) const;

    paciente::PatientStore store_{BancoDeDados, Transacao};
    std::function<void()> showHandler_;
    std::unique_ptr<paciente::PhotoOpenDialog> dlgOpen_;

    QWidget* Shape1_ = nullptr;
    paciente::ColorHolder* CorAtiva1_ = nullptr;
    paciente::ColorHolder* CorAtiva2_ = nullptr;
    paciente::ColorHolder* CorInaAtiva_ = nullptr;

    controls::IntegerEdit* txtCodigo_ = nullptr;
    controls::TextEdit* txtNome_ = nullptr;
    controls::PickList* txtSexo_ = nullptr;
    controls::PickList* txtEtinia_ = nullptr;
    controls::DateEdit* txtNascimento_ = nullptr;
    controls::IntegerEdit* txtIdade_ = nullptr;
    controls::IntegerEdit* txtPeso_ = nullptr;
    controls::TextEdit* txtEndereco_ = nullptr;
    controls::PickList* txtCidade_ = nullptr;
    controls::PickList* txtUF_ = nullptr;
    controls::TextEdit* txtBairro_ = nullptr;
    controls::MaskEdit* txtCEP_ = nullptr;
    controls::MaskEdit* txtFone01_ = nullptr;
    controls::MaskEdit* txtFone02_ = nullptr;
    controls::MaskEdit* txtFone03_ = nullptr;
    controls::MaskEdit* txtCelular_ = nullptr;
    controls::TextEdit* txtEmail_ = nullptr;
    controls::TextEdit* txtConvenio_ = nullptr;
    controls::Memo* txtObsC_ = nullptr;
    controls::Memo* txtObs_ = nullptr;
    controls::DateEdit* txtInclusao_ = nullptr;
    photo::PhotoView* txtFoto_ = nullptr;

    QPushButton* btnAdicionaFoto_ = nullptr;
    QPushButton* btnRemoveFoto_ = nullptr;

    // The command bar, left to right.
    enum Command { Novo, Alterar, Excluir, Localizar, Confirmar, Cancelar, Fechar, kCommandCount };
    std::array<QPushButton*, kCommandCount> commands_{};

    // The table's fields with their controls, in the table's order.
    QList<std::pair<const paciente::FieldSpec*, QWidget*>> fields_;
    QList<QWidget*> patientFields_;
    QList<QWidget*> tabOrder_;
    QList<std::pair<const QWidget*, QLabel*>> labels_;
};

inline toolkit::FormGlobal<TfrmPaciente> frmPaciente;

} // namespace vorlu::forms
