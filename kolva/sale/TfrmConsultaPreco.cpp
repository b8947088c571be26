/*
 * Runs a product price lookup. Each change to the search text queries sale::consultaProdutos in
 * the mode chosen with F1–F3 and refills the grid. produtos_ is kept in step with the grid rows.
 * Up and Down move the selection while focus stays in an edit, Enter moves on to the quantity, and
 * Enter there checks the amount. Only when OrigemConsulta is "PDV" does it add the product to the
 * TfrmPDV sale, handling stock, weight and wholesale rules. FormHide clears OrigemConsulta, so
 * each opening has to set it again.
 */
#include "kolva/sale/TfrmConsultaPreco.h"
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/sale/TfrmPDV.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kolva {

using sale::ModoConsulta;

TfrmConsultaPreco::TfrmConsultaPreco(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmConsultaPreco"));
    setWindowTitle(QStringLiteral("Consulta de Preço"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setKeyPreview(true);

    panelConsulta = new QGroupBox(QStringLiteral("Consulta de Produtos"), this);
    panelConsulta->setObjectName(QStringLiteral("panelConsulta"));
    lbProcuraProduto = new QLabel(QStringLiteral("Nome Produto:"), panelConsulta);
    lbProcuraProduto->setObjectName(QStringLiteral("lbProcuraProduto"));
    edProcuraProd = ui::makeEdit<ui::UpperEdit>(panelConsulta, "edProcuraProd", 50);
    auto* legenda = new QHBoxLayout;
    for (const char* t : {"F1 - Procura Nome", "F2 - Procura Código", "F3 - Procura Código de Barras"}) {
        auto* l = new QLabel(QString::fromUtf8(t), panelConsulta);
        l->setStyleSheet(QStringLiteral("font-weight: bold; color: #1F3A68;"));
        legenda->addWidget(l);
    }
    legenda->addStretch(1);
    // Five columns, one per header below; edProcuraProdChange fills them in that order.
    modelo_ = new QStandardItemModel(0, 5, this);
    modelo_->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Código de Barras"),
                                        QStringLiteral("Nome Produto"), QStringLiteral("Quant. Estoque"),
                                        QStringLiteral("Preço")});
    grdProdutos = ui::makeGrid(panelConsulta, "grdProdutos", modelo_);
    // The grid never takes focus, so arrow keys stay with the edits and FormKeyDown moves the
    // selection.
    grdProdutos->setFocusPolicy(Qt::NoFocus);
    grdProdutos->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdProdutos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grdProdutos->setColumnWidth(0, 90);
    grdProdutos->setColumnWidth(1, 150);
    grdProdutos->setColumnWidth(3, 120);
    grdProdutos->setColumnWidth(4, 100);
    edQuantProd = ui::makeEdit(panelConsulta, "edQuantProd", 15);
    lbUnidade = new QLabel(panelConsulta);
    lbUnidade->setObjectName(QStringLiteral("lbUnidade"));
    teclado = new ui::QwertyPad(panelConsulta);
    btSair = ui::makeButton(panelConsulta, "btSair", QStringLiteral("Sair"));
    btSair->setFocusPolicy(Qt::NoFocus);

    auto* busca = new QGridLayout;
    busca->addWidget(lbProcuraProduto, 0, 0);
    busca->addWidget(edProcuraProd, 0, 1);
    busca->addWidget(new QLabel(QStringLiteral("Quant. Produto:"), panelConsulta), 0, 2);
    busca->addWidget(edQuantProd, 0, 3);
    busca->addWidget(lbUnidade, 0, 4);
    busca->setColumnStretch(1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(teclado, 1);
    rodape->addWidget(btSair, 0, Qt::AlignBottom);
    auto* l = new QVBoxLayout(panelConsulta);
    l->addLayout(legenda);
    l->addLayout(busca);
    l->addWidget(grdProdutos, 1);
    l->addLayout(rodape);
    (new QVBoxLayout(this))->addWidget(panelConsulta);
    // Every keystroke reruns the search against the database.
    connect(edProcuraProd, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { edProcuraProdChange(); }); });
    onClick(btSair, [this] { closeForm(); });
    connect(teclado, &ui::KeyPad::closeRequested, this, [this] { closeForm(); });
    resize(980, 640);
}

void TfrmConsultaPreco::setModo(ModoConsulta modo) {
    modo_ = modo;
    lbProcuraProduto->setText(modo == ModoConsulta::Nome     ? QStringLiteral("Nome Produto:")
                              : modo == ModoConsulta::Codigo ? QStringLiteral("Código Produto:")
                                                             : QStringLiteral("Código de Barras:"));
}

// The list and the grid rows are cleared together, so produtoAtual always maps a grid row to its
// product.
void TfrmConsultaPreco::limpa() {
    produtos_.clear();
    modelo_->removeRows(0, modelo_->rowCount());
}

void TfrmConsultaPreco::FormShow() {
    limpa();
    edProcuraProd->clear();
    App::instance().centreOnMainWindow(*this);
    edProcuraProd->setFocus();
}

// Clearing the origin keeps a later opening from elsewhere from inserting into the sale.
void TfrmConsultaPreco::FormHide() {
    OrigemConsulta.clear();
}

void TfrmConsultaPreco::edProcuraProdChange() {
    const QString texto = edProcuraProd->text();
    limpa();
    if (texto.isEmpty()) return;
    // An empty search stops above with an empty list. PrecoAtacado decides which price column is
    // shown.
    produtos_ = sale::consultaProdutos(App::instance().db(), modo_, texto);
    for (const sale::ProdutoConsulta& p : produtos_) {
        auto celula = [](const QString& t, bool direita = false) {
            auto* i = new QStandardItem(t);
            if (direita) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return i;
        };
        modelo_->appendRow(
            {celula(p.CODPERS), celula(p.COD_BARRAS), celula(p.NOME), celula(text::floatToStr(p.QUANT), true),
             celula(text::formatFloat(QStringLiteral("#,##0.00"), PrecoAtacado ? p.PRECOATACADO : p.PRECO),
                    true)});
    }
    // The unit shown depends on the first product found. A KG product is asked for in grams and
    // divided by 1000 in edQuantProdEnter.
    lbUnidade->setText(!produtos_.isEmpty() && produtos_.first().UNIDADE == QLatin1String("KG")
                           ? QStringLiteral("G")
                           : QStringLiteral("UN"));
    if (!produtos_.isEmpty()) grdProdutos->selectRow(0);
}

const sale::ProdutoConsulta* TfrmConsultaPreco::produtoAtual() const {
    const int r = grdProdutos->currentIndex().row();
    return (r >= 0 && r < produtos_.size()) ? &produtos_[r] : nullptr;
}

void TfrmConsultaPreco::move(int delta) {
    if (produtos_.isEmpty()) return;
    // Clamped to the list: with no current row (-1), Down selects row 0, and Up gives -2, which is
    // bounded to row 0 as well.
    const int r = qBound(0, grdProdutos->currentIndex().row() + delta, int(produtos_.size()) - 1);
    grdProdutos->selectRow(r);
}

bool TfrmConsultaPreco::FormKeyDown(QKeyEvent* event) {
    const int k = event->key();
    if (k == Qt::Key_F1 || k == Qt::Key_F2 || k == Qt::Key_F3) {
        setModo(k == Qt::Key_F1   ? ModoConsulta::Nome
                : k == Qt::Key_F2 ? ModoConsulta::Codigo
                                  : ModoConsulta::Barras);
        // Changing the mode clears the search, which empties the list through edProcuraProdChange.
        edProcuraProd->clear();
        edProcuraProd->setFocus();
        return true;
    }
    if (k == Qt::Key_Escape) {
        closeForm();
        return true;
    }
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    QWidget* foco = focusWidget();
    if (foco == edProcuraProd) {
        if (k == Qt::Key_Down || k == Qt::Key_Up) {
            move(k == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (enter) {
            const sale::ProdutoConsulta* p = produtoAtual();
            // A KG product starts at 0 and any other at 1, selected so that typing replaces it.
            edQuantProd->setText(p && p->UNIDADE == QLatin1String("KG") ? QStringLiteral("0")
                                                                        : QStringLiteral("1"));
            edQuantProd->selectAll();
            edQuantProd->setFocus();
            return true;
        }
    } else if (foco == edQuantProd) {
        if (k == Qt::Key_Down || k == Qt::Key_Up) {
            move(k == Qt::Key_Down ? 1 : -1);
            return true;
        }
        // Left at the very start of an unselected quantity goes back to the search.
        if (k == Qt::Key_Left && edQuantProd->cursorPosition() == 0 && !edQuantProd->hasSelectedText()) {
            edProcuraProd->setFocus();
            return true;
        }
        if (k == Qt::Key_Backspace && edQuantProd->text().isEmpty()) {
            // Backspace goes on erasing the search from its end, one character at a time,
            // whatever selection the arriving focus made.
            edProcuraProd->setFocus();
            edProcuraProd->deselect();
            edProcuraProd->end(false);
            return true;
        }
        if (enter) {
            ui::guarded([this] { edQuantProdEnter(); });
            return true;
        }
    }
    return false;
}

void TfrmConsultaPreco::edQuantProdEnter() {
    ui::Dialogs& d = App::instance().dialogs();
    const sale::ProdutoConsulta* achado = produtoAtual();
    // A code of 0 is treated the same as no product.
    if (!achado || achado->COD == 0) {
        d.information(QStringLiteral("Consulta Produtos"), QStringLiteral("Produto não selecionado"));
        edProcuraProd->clear();
        edQuantProd->clear();
        edProcuraProd->setFocus();
        return;
    }
    const std::optional<text::Currency> digitado = text::parseAmount(edQuantProd->text().trimmed());
    // Unparseable, zero or negative amounts are refused and focus stays on the quantity.
    if (!digitado || !(*digitado > text::Currency())) {
        d.information(QStringLiteral("Consulta Produtos"), QStringLiteral("Quantidade Inválida!"));
        return;
    }
    // Outside the sale screen the lookup only shows prices.
    if (OrigemConsulta != QLatin1String("PDV")) return;
    TfrmPDV* pdv = App::instance().form<TfrmPDV>();
    if (!pdv) return;
    sale::Venda& venda = pdv->venda();
    // The product is read again through the sale; if it is not found, nothing happens.
    const std::optional<sale::Produto> produto = venda.produtoPorCod(achado->COD);
    if (!produto) return;
    const bool peso = produto->UNIDADE == QLatin1String("KG");
    // Grams become kilograms with four decimals: 250 typed gives 0.25.
    const text::Currency q = peso ? (*digitado / text::Currency(1000.0)).roundTo(4) : *digitado;
    // The stock check uses the converted quantity, so 250 g is compared with a stock of, say, 0.3
    // kg.
    if (App::instance().session().ControleEstoque && q > produto->QUANT) {
        d.warning(QStringLiteral("Estoque Produto"),
                  QStringLiteral("Não existe produto em estoque!\rEstoque Atual: ") +
                      text::floatToStr(produto->QUANT));
        edProcuraProd->clear();
        edQuantProd->clear();
        edProcuraProd->setFocus();
        return;
    }
    bool varejo = false;
    // In a wholesale sale, a product with no wholesale price goes in at retail without asking.
    // Below the minimum quantity, retail is used only if the user agrees.
    if (venda.VendaAtacado) {
        if (produto->PRECOATACADO.isZero()) {
            varejo = true;
        } else if (q < produto->QUANTMINATACADO) {
            if (!d.question(
                    QStringLiteral("Venda Atacado"),
                    QStringLiteral("Não foi alcançada a quantidade mínima (") +
                        text::floatToStr(produto->QUANTMINATACADO) +
                        QStringLiteral(
                            " unidades) para venda no atacado!\rDeseja continuar com a venda no varejo?")))
                return;
            varejo = true;
        }
    }
    // The PDV receives text: the converted kilograms for weight, otherwise the typed quantity.
    const QString quantidade = peso ? text::floatToStr(q) : edQuantProd->text().trimmed();
    // Retail is switched on just for this insertion, and the wholesale flag is restored
    // afterwards, on a throw as well.
    if (varejo) venda.VendaAtacado = false;
    const int vendaAntes = venda.VendaAtual;
    bool ok = false;
    try {
        ok = pdv->InserirItem(*produto, produto->COD_BARRAS, quantidade);
    } catch (...) {
        if (varejo) venda.VendaAtacado = true;
        throw;
    }
    // A sale found ended elsewhere has started the sale screen afresh, in retail.
    if (varejo && !(vendaAntes != 0 && venda.VendaAtual == 0)) venda.VendaAtacado = true;
    pdv->mostraEstado();
    // Success closes the lookup. If the product was removed from the sale meanwhile, the search is
    // run again and a new choice is asked for.
    if (ok) {
        closeForm();
    } else if (venda.produtoExcluido()) {
        // The list read again without it; the next product is chosen afresh from the search.
        edProcuraProdChange();
        edQuantProd->clear();
        edProcuraProd->setFocus();
    }
}

} // namespace kolva
