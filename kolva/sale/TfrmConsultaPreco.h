#pragma once
#include "kolva/platform/ui/form.h"
#include "kolva/platform/ui/keyboard.h"
#include "kolva/platform/ui/upper_edit.h"
#include "kolva/sale/consulta_preco.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace kolva {

// The product lookup: search as typed by name, own code or barcode. Opened by the sale screen
// (OrigemConsulta "PDV") Enter in the quantity adds the chosen product to the open sale.
class TfrmConsultaPreco : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmConsultaPreco(QWidget* parent = nullptr);

    // "PDV" while the sale screen's F2 opened the window; emptied whenever it hides.
    QString OrigemConsulta;
    // From now on the lookup only shows prices: no sale takes its product (opened from elsewhere).
    void soPrecos() { OrigemConsulta.clear(); }
    // The price column shows PRECOATACADO (the sale screen's wholesale mode) instead of PRECO.
    bool PrecoAtacado = false;
    sale::ModoConsulta modo() const { return modo_; }
    void setModo(sale::ModoConsulta modo);

    QGroupBox* panelConsulta;
    QLabel* lbProcuraProduto;
    ui::UpperEdit* edProcuraProd;
    QTableView* grdProdutos;
    QLineEdit* edQuantProd;
    QLabel* lbUnidade;
    ui::QwertyPad* teclado;
    QPushButton* btSair;

    void edProcuraProdChange();
    void edQuantProdEnter();
    // The highlighted product; nothing when the list is empty.
    const sale::ProdutoConsulta* produtoAtual() const;

protected:
    void FormShow() override;
    void FormHide() override;
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void move(int delta);
    void limpa();
    sale::ModoConsulta modo_ = sale::ModoConsulta::Nome;
    QVector<sale::ProdutoConsulta> produtos_;
    QStandardItemModel* modelo_;
};

} // namespace kolva
