// The list panel: search box with its three columns, category filter, header sort, and the
// click that shows a product's picture and loads its suppliers.
#include "kolva/platform/ui/picture.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmProdutos.h"
#include "kolva/registers/produtos_fornecedores.h"
#include <QFormLayout>
#include <QVBoxLayout>

namespace kolva {

QWidget* TfrmProdutos::criaBusca() {
    auto* grupo = new QGroupBox(QStringLiteral("Busca de Produtos"));
    cboProcuraCategProd = new ui::KeyCombo(grupo);
    cboProcuraCategProd->setObjectName(QStringLiteral("cboProcuraCategProd"));
    rbNome = new QRadioButton(QStringLiteral("Nome:"), grupo);
    rbNome->setObjectName(QStringLiteral("rbNome"));
    rbCodPers = new QRadioButton(QStringLiteral("Cód. Personal.:"), grupo);
    rbCodPers->setObjectName(QStringLiteral("rbCodPers"));
    rbCodBarras = new QRadioButton(QStringLiteral("Cód. Barras:"), grupo);
    rbCodBarras->setObjectName(QStringLiteral("rbCodBarras"));
    edBuscaNome = ui::makeEdit<QLineEdit>(grupo, "edBuscaNome", 50);

    auto* layout = new QVBoxLayout(grupo);
    layout->addWidget(new QLabel(QStringLiteral("Categ. Produtos:"), grupo));
    layout->addWidget(cboProcuraCategProd);
    layout->addWidget(new QLabel(QStringLiteral("ESC -> Todas as categorias"), grupo));
    for (QRadioButton* rb : {rbNome, rbCodPers, rbCodBarras})
        layout->addWidget(rb);
    layout->addWidget(edBuscaNome);
    layout->addStretch();
    return grupo;
}

// The list's columns: the name wide, the barcode whole up to 14 digits (GTIN-14).
void TfrmProdutos::ajustaColunasLista() {
    gridProdutos->setColumnWidth(colNome, 260);
    ui::fitColumn(gridProdutos, colCodBarras, QString(14, QLatin1Char('0')));
}

// Moves the list to the first product whose column begins with the text; the rows searched
// are those in memory. An empty text leaves the list where it is.
void TfrmProdutos::edBuscaNomeChange() {
    const QString texto = rbCodBarras->isChecked() ? edBuscaNome->text().trimmed() : edBuscaNome->text();
    if (texto.isEmpty()) return;
    const QString campo = rbCodBarras->isChecked() ? QStringLiteral("COD_BARRAS")
                          : rbCodPers->isChecked() ? QStringLiteral("CODPERS")
                                                   : QStringLiteral("NOME");
    mostraLinha(lista_.findPrefix(campo, texto));
    if (rbCodBarras->isChecked() && texto.size() == 13) {
        edBuscaNome->clear();
        edBuscaNome->setFocus();
    }
}

void TfrmProdutos::rbNomeClick() {
    edBuscaNome->clear();
    edBuscaNome->setFocus();
}

void TfrmProdutos::cboProcuraCategProdExit() {
    controller_.listaPadrao(cboProcuraCategProd->key());
    abreLista();
}

void TfrmProdutos::gridProdutosButtonClick(int column) {
    using O = produtos::ProdutosController::Ordem;
    O ordem;
    switch (column) {
    case colCodPers:
        ordem = O::CodPers;
        break;
    case colNome:
        ordem = O::Nome;
        break;
    case colDescricao:
        ordem = O::Descricao;
        break;
    case colPrecoCompra:
        ordem = O::PrecoCompra;
        break;
    case colMargem:
        ordem = O::Margem;
        break;
    case colPreco:
        ordem = O::Preco;
        break;
    default:
        return;
    }
    controller_.listaOrdenada(ordem);
    abreLista();
}

// The clicked product: its picture (read by COD) and its suppliers, which it now owns.
void TfrmProdutos::gridProdutosClickCell(int row) {
    if (row < 0 || row >= lista_.rowCount()) return;
    const int cod = lista_.key(row);
    const produtos::ProdutoCarregado p = produtos::leProduto(banco(), cod);
    mostraFoto(p.image);
    cboFornecedor->load(banco(), produtos::FornecedoresSql, QStringLiteral("COD"), QStringLiteral("NOME"));
    links_.load(banco(), produtos::LinksSql, {{QStringLiteral("CodProd"), cod}});
    controller_.clicou(cod);
}

} // namespace kolva
