#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/platform/ui/upper_edit.h"
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

namespace kolva {

// "Entrada de Produtos": products picked by name, scan or double click into the pending lines
// shared by every station; quantities and prices typed in place; the confirm raises the stock.
class TfrmEntradaProdutos : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmEntradaProdutos(QWidget* parent = nullptr);

    enum ColunaProduto { colProdNome, colProdQuant };
    enum ColunaPendente { colCod, colNome, colQuant, colPrecoCompra, colPrecoVenda };

    QGroupBox* grpProduto; // "Dados do Produto"
    ui::UpperEdit* txtLocalizar;
    QTableView* grdServicos;
    QTableView* grdConfimaEntrada;
    QPushButton *btEntradasRealizadas, *btSair, *btNovo, *btConfirmar, *btCancelar, *btImportarXMLArquivo;
    QGroupBox* panelEntradas; // "Entradas Realizadas"
    QDateEdit* cboData;
    QTableView* grdEntradas;
    QPushButton* btSairEntradas;

    ui::RowTableModel& produtos() { return produtos_; }
    ui::RowTableModel& pendentes() { return *pendentes_; }
    ui::RowTableModel& entradas() { return entradas_; }
    const QString& bufferBarras() const { return buffer_; }

    void btNovoClick();
    void btSairClick();
    void btConfirmarClick();
    void txtLocalizarChange();
    void txtLocalizarKeyPress();
    bool txtLocalizarKeyDown(int key);
    void grdServicosDblClickCell(int row);
    void grdConfimaEntradaDblClickCell(int row);
    void btEntradasRealizadasClick();
    void cboDataCloseUp();
    void btImportarXMLArquivoClick();
    // Reads the lists again as stored (after a write's box), leaving the typing as it is.
    void releListas();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    db::Connection& banco();
    int produtoAtual() const;
    void mostraProduto(int row);
    bool adiciona(int row);
    void abrePendentes();
    void barrasDigitado();
    bool quantidadeVaziaZera();

    ui::RowTableModel produtos_;
    ui::RowTableModel* pendentes_;
    ui::RowTableModel entradas_;
    QString buffer_; // keys typed while no control has the focus (a scanner)
};

} // namespace kolva
