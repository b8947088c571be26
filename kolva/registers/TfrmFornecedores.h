#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/registers/fornecedores.h"
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace kolva {

// "Cadastro de Fornecedores": live suppliers with name and CNPJ searches, insert, edit of the
// loaded supplier with the uniqueness tests, soft delete, CNPJ check and the CEP web service.
class TfrmFornecedores : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmFornecedores(QWidget* parent = nullptr);

    QPushButton *btNovo, *btEditar, *btExcluir, *btSair;
    QLineEdit *edCnpj, *edCep, *edFone, *edFone2, *edEmail;
    ui::UpperEdit *edIE, *edNome, *edEnd, *edNum, *edCompl, *edBairro, *edCidade, *edUF;
    QPushButton* btConsultaCep;
    ui::UpperEdit* edBuscaEmpresa;
    QLineEdit* edBuscaCnpj;
    QPushButton *btConfirmar, *btCancelar;
    QTableView* gridFornecedores;
    QStatusBar* StatusBar1;

    QString Modo; // "INCLUIR" or "ALTERAR"
    ui::RowTableModel& lista() { return lista_; }
    int codCarregado() const { return codCarregado_; }

    void btNovoClick();
    void gridFornecedoresDblClick();
    void btConfirmarClick();
    void btExcluirClick();
    void btSairClick();
    void edBuscaEmpresaKeyUp();
    void edBuscaCnpjKeyUp();
    void btConsultaCepClick();
    void TotalFornecedores();

protected:
    void FormShow() override;
    void FormHide() override;

private:
    int linhaAtual() const;
    void mostraLinha(int row);
    fornecedores::Fornecedor dosEdits() const;

    ui::RowTableModel lista_;
    int codCarregado_ = 0;
    fornecedores::Fornecedor carregado_; // stored values of the loaded supplier
};

} // namespace kolva
