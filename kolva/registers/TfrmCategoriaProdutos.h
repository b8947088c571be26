#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/platform/ui/upper_edit.h"
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace kolva {

// Product categories: the whole list with its "Ativo" boxes, adding and renaming by name,
// a click switching a category between active and deleted.
class TfrmCategoriaProdutos : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmCategoriaProdutos(QWidget* parent = nullptr);

    enum Coluna { colAtivo, colNome };

    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btSair;
    ui::UpperEdit* edBuscaNome;
    ui::UpperEdit* edNome;
    QPushButton* btConfCateg;
    QPushButton* btCancelar;
    QTableView* gridProdutos;
    QStatusBar* StatusBar1;

    QString Modo; // "INCLUIR" or "ALTERAR"
    ui::RowTableModel& lista() { return lista_; }

    void btNovoClick();
    void btConfCategClick();
    void btExcluirClick();
    void btSairClick();
    void gridProdutosClickCell(int row);
    void edBuscaNomeKeyUp();

protected:
    void FormShow() override;
    void FormHide() override;

private:
    db::Connection& banco();
    int linhaAtual() const;
    void mostraLinha(int row);

    ui::RowTableModel lista_;
    int codCarregado_ = 0; // the category that "ALTERAR" renames
    QString nomeCarregado_;
};

} // namespace kolva
