#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/shell/usuarios.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace kolva {

// "Cadastro de Usuários do Sistema": adds, edits (after the current password) and softly
// deletes the users of senhas.
class TfrmUsuarios : public ui::Form {
    Q_OBJECT
public:
    // Works on `banco` when given, otherwise on the login form's connection.
    explicit TfrmUsuarios(QWidget* parent = nullptr);

    // Writes "Total Cadastrado(a)s: " and the number of listed users into the status bar.
    void MostraTotalCadastrado();

    QTableView* DBGrid1;
    ui::UpperEdit* edNome;
    ui::UpperEdit* edComissao;
    ui::UpperEdit* edDescMax;
    ui::UpperEdit* edLogin;
    QLabel* lbSenha;
    ui::UpperEdit* edSenha;
    QLabel* lbSenhaAtual;
    ui::UpperEdit* edSenhaAtual;
    QComboBox* cbNivel;
    QLabel* imgUsuario;
    QPushButton* btFoto;
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btConfirmar;
    QPushButton* btCancelar;
    QPushButton* btSair;
    QStatusBar* StatusBar1;

    QString Modo; // "INCLUSAO" or "ALTERACAO"
    usuarios::UsuariosModel& model() { return model_; }

    void btNovoClick();
    void btEditarClick();
    void btFotoClick();
    void btConfirmarClick();
    void btExcluirClick();
    void btSairClick();

protected:
    void FormShow() override;

private:
    db::Connection& banco();
    void leLista();
    int linhaAtual() const;
    void linhaMudou();
    void preencheDados(usuarios::DadosUsuario& dados);
    void confirmaInclusao(const usuarios::DadosUsuario& dados);
    // Tells the user of a name or login found taken when writing; true when nothing was written.
    bool avisaRepetido(usuarios::Gravacao r, const QString& caption);
    void confirmaAlteracao(const usuarios::DadosUsuario& dados);

    usuarios::UsuariosModel model_;
    QString arquivoFoto_; // the PNG chosen for the user being edited; forgotten on a new row
    // The user loaded by "Editar": the row that "ALTERACAO" writes.
    int codEditado_ = 0;
    QString nomeEditado_;
    QString loginEditado_;
    bool editadoSemFoto_ = false;
};

} // namespace kolva
