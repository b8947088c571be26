// Tools of the products window: barcode generation and padding, the suppliers tab, and the
// NCM and CEST pickers.
#include "kolva/platform/ui/after_write.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmProdutos.h"
#include "kolva/registers/produtos_fornecedores.h"
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kolva {

// Builds the suppliers tab; its grid shows links_ and its right-click menu holds the single action
// "Excluir Fornecedor". The page is returned without a parent, so the caller's layout or tab
// widget must take ownership.
QWidget* TfrmProdutos::criaFornecedores() {
    auto* page = new QWidget;
    cboFornecedor = new ui::KeyCombo(page);
    cboFornecedor->setObjectName(QStringLiteral("cboFornecedor"));
    AdvGlowButton1 = ui::makeButton(page, "AdvGlowButton1", QStringLiteral("Confirmar Inclusão"));
    grdServicos = ui::makeGrid(page, "grdServicos", &links_);
    grdServicos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // ActionsContextMenu makes the right-click menu list the grid's own actions, here MenuItem2.
    grdServicos->setContextMenuPolicy(Qt::ActionsContextMenu);
    MenuItem2 = new QAction(QStringLiteral("Excluir Fornecedor"), grdServicos);
    MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    grdServicos->addAction(MenuItem2);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Fornecedor:"), page));
    linha->addWidget(cboFornecedor, 1);
    linha->addWidget(AdvGlowButton1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(linha);
    layout->addWidget(grdServicos, 1);
    return page;
}

namespace {
// Builds a hidden picker: radios and search box on top, the grid over model in the middle, OK and
// Cancel at the bottom. The new widgets are handed back through the reference parameters, which
// fills the caller's fields.
QGroupBox* seletor(QWidget* parent, const QString& titulo, const char* nome, QLineEdit*& busca,
                   QTableView*& grid, ui::RowTableModel* model, QPushButton*& ok, QPushButton*& cancel,
                   std::initializer_list<QRadioButton*> radios) {
    auto* panel = new QGroupBox(titulo, parent);
    panel->setObjectName(QString::fromLatin1(nome));
    panel->setAutoFillBackground(true);
    busca = ui::makeEdit<QLineEdit>(panel, "edBusca", 100);
    grid = ui::makeGrid(panel, "grid", model);
    grid->horizontalHeader()->setStretchLastSection(true);
    ok = ui::makeButton(panel, "btOK", QStringLiteral("OK"));
    cancel = ui::makeButton(panel, "btCancel", QStringLiteral("Cancel"));
    auto* topo = new QHBoxLayout;
    for (QRadioButton* rb : radios) {
        // The radios are created without a parent; reparenting here makes the panel own them.
        rb->setParent(panel);
        topo->addWidget(rb);
    }
    topo->addWidget(busca, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancel);
    auto* layout = new QVBoxLayout(panel);
    layout->addLayout(topo);
    layout->addWidget(grid, 1);
    layout->addLayout(botoes);
    panel->hide();
    return panel;
}
} // namespace

// The NCM and CEST pickers share seletor's layout; the first radio of each is checked, so a search
// starts by code.
void TfrmProdutos::criaSeletores() {
    rbNCM = new QRadioButton(QStringLiteral("NCM"));
    rbDescricaoNCM = new QRadioButton(QStringLiteral("Descrição"));
    panelNCM = seletor(this, QStringLiteral("Lista de NCM's da IBPT"), "panelNCM", edBuscaNCM, GridNCM,
                       &ibpt_, btOKNCM, btCancelNCM, {rbNCM, rbDescricaoNCM});
    rbCEST = new QRadioButton(QStringLiteral("CEST"));
    rbNCMCest = new QRadioButton(QStringLiteral("NCM"));
    rbDescricaoCEST = new QRadioButton(QStringLiteral("Descrição"));
    panelCEST = seletor(this, QStringLiteral("Lista de CEST's"), "panelCEST", edBuscaCEST, GridCEST, &cest_,
                        btOKCEST, btCancelCEST, {rbCEST, rbNCMCest, rbDescricaoCEST});
    // Undoes seletor's last-column stretch for NCM only, stretching column 1 instead.
    GridNCM->horizontalHeader()->setStretchLastSection(false);
    GridNCM->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    GridNCM->setWordWrap(false);
    rbNCM->setChecked(true);
    rbCEST->setChecked(true);
}

// Uses widgets made by criaFornecedores and criaSeletores, so it must run after both.
void TfrmProdutos::ligaFerramentas() {
    onClick(btGerarCodigo, [this] { btGerarCodigoClick(); });
    onClick(AdvGlowButton1, [this] { AdvGlowButton1Click(); });
    connect(grdServicos, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { grdServicosDblClickCell(i.row()); }); });
    connect(MenuItem2, &QAction::triggered, this, [this] {
        ui::guarded([this] {
            // The menu removes the current row; with no current index it passes -1 and
            // grdServicosDblClickCell returns at once.
            grdServicosDblClickCell(grdServicos->currentIndex().isValid() ? grdServicos->currentIndex().row()
                                                                          : -1);
        });
    });
    onClick(btBuscarNCM, [this] { btBuscarNCMClick(); });
    onClick(btOKNCM, [this] { btOKNCMClick(); });
    onClick(btCancelNCM, [this] { btCancelNCMClick(); });
    connect(GridNCM, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { btOKNCMClick(); }); });
    connect(edBuscaNCM, &QLineEdit::textEdited, this, [this] { ui::guarded([this] { edBuscaNCMKeyUp(); }); });
    onClick(btAbrirCEST, [this] { btAbrirCESTClick(); });
    onClick(btOKCEST, [this] { btOKCESTClick(); });
    onClick(btCancelCEST, [this] { btCancelCESTClick(); });
    connect(GridCEST, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { btOKCESTClick(); }); });
    connect(edBuscaCEST, &QLineEdit::textEdited, this,
            [this] { ui::guarded([this] { edBuscaCESTKeyUp(); }); });
}

// The next product's key ("Gerar" does not write anything).
void TfrmProdutos::btGerarCodigoClick() {
    // Built from the prefix "789" and the value proximoCod reads from the database at the moment
    // of the click.
    edCodBarras->setText(produtos::GeraCodBarras(QStringLiteral("789"), produtos::proximoCod(banco())));
}

void TfrmProdutos::edCodBarrasExit() {
    // An empty field is accepted as is; otherwise completaCodBarras returns either the completed
    // code, which replaces the text, or nothing, and the typed text stays with a message.
    if (edCodBarras->text().isEmpty()) return;
    if (const auto codigo = produtos::completaCodBarras(edCodBarras->text()))
        edCodBarras->setText(*codigo);
    else
        ui::dialogs().message(QStringLiteral("Código de Barras Inválido"));
}

void TfrmProdutos::AdvGlowButton1Click() {
    auto& d = ui::dialogs();
    // codClicado is set by the list click; zero or less means no product has been chosen yet.
    if (controller_.codClicado() <= 0) {
        d.message(QStringLiteral("Escolha o produto na lista antes de incluir o fornecedor."));
        return;
    }
    // A negative key means no supplier is selected in the combo.
    if (cboFornecedor->key() < 0) {
        d.message(QStringLiteral("Escolha um fornecedor!"));
        return;
    }
    const int codProd = controller_.codClicado();
    produtos::Vinculo v{};
    // When writeOrReread returns false the method stops with no message; the second lambda is the
    // reread it is handed.
    if (!ui::writeOrReread([&] { v = produtos::adicionaFornecedor(banco(), codProd, cboFornecedor->key()); },
                           [this] { releFornecedores(); }))
        return;
    // A duplicate pair is only reported; the grid and the combo are left as they are.
    if (v == produtos::Vinculo::Duplicado) {
        d.message(QStringLiteral("Fornecedor já cadastrado para esse produto!"));
        return;
    }
    releFornecedores();
    // The combo is cleared after success, so a second click without a new choice stops at the
    // message above.
    cboFornecedor->setKey(-1);
    d.message(QStringLiteral("Fornecedor cadastrado com sucesso!"));
}

void TfrmProdutos::grdServicosDblClickCell(int row) {
    if (row < 0 || row >= links_.rowCount()) return;
    // The link row's key, not the supplier's code, is what removeFornecedor receives.
    const int codLink = links_.key(row);
    const QString nome = links_.value(row, QStringLiteral("NOME")).toString();
    if (!ui::dialogs().confirm(QStringLiteral("Deseja Realmente Excluir o(a) fornecedor ") + nome +
                               QStringLiteral("?")))
        return;
    if (!ui::writeOrReread([&] { produtos::removeFornecedor(banco(), codLink); },
                           [this] { releFornecedores(); }))
        return;
    releFornecedores();
    ui::dialogs().message(QStringLiteral("Fornecedor Deletado com Sucesso"));
}

// The suppliers of the product last clicked in the list.
void TfrmProdutos::releFornecedores() {
    // The query uses codClicado, so it reloads the suppliers of the last product clicked, even if
    // the list cursor has since moved.
    ui::reloadInPlace(grdServicos, links_, [this] {
        links_.load(banco(), produtos::LinksSql, {{QStringLiteral("CodProd"), controller_.codClicado()}});
    });
}

void TfrmProdutos::mostraSeletor(QGroupBox* panel, QLineEdit* busca) {
    // The picker covers exactly the area of PageControl1.
    panel->setGeometry(PageControl1->geometry());
    panel->show();
    panel->raise();
    busca->clear();
    busca->setFocus();
}

void TfrmProdutos::btBuscarNCMClick() {
    try {
        // A DbError is taken as a missing IBPT table: an information box is shown and the picker
        // stays hidden.
        ibpt_.load(banco(), "select NCM, EX, DESCRICAO, NACIONAL from IBPT order by NCM");
    } catch (const db::DbError&) {
        ui::dialogs().information(QStringLiteral("Consulta IBPT"),
                                  QStringLiteral("Tabela IBPT inexistente!"));
        return;
    }
    // The first row is made current, so OK without a search still picks a row.
    if (ibpt_.rowCount() > 0) GridNCM->setCurrentIndex(ibpt_.index(0, 0));
    mostraSeletor(panelNCM, edBuscaNCM);
}

void TfrmProdutos::edBuscaNCMKeyUp() {
    const QString texto = edBuscaNCM->text();
    // The NCM radio needs an exact match; the description radio finds a row whose DESCRICAO starts
    // with the text. No match leaves the current row where it was.
    const int row = rbNCM->isChecked() ? ibpt_.findEqual(QStringLiteral("NCM"), texto)
                                       : ibpt_.findPrefix(QStringLiteral("DESCRICAO"), texto);
    if (row >= 0) GridNCM->setCurrentIndex(ibpt_.index(row, 0));
}

void TfrmProdutos::btOKNCMClick() {
    // Hidden first, so the panel closes even when no row is current.
    panelNCM->hide();
    const QModelIndex i = GridNCM->currentIndex();
    if (!i.isValid()) return;
    edNCM->setText(ibpt_.value(i.row(), QStringLiteral("NCM")).toString());
    // The EX column of the chosen row fills edCodDescricaoNCM.
    edCodDescricaoNCM->setText(ibpt_.value(i.row(), QStringLiteral("EX")).toString());
}

void TfrmProdutos::btCancelNCMClick() {
    panelNCM->hide();
}

void TfrmProdutos::btAbrirCESTClick() {
    try {
        // As with NCM, a DbError is shown as a missing table and the picker is not opened.
        cest_.load(banco(), "select CEST, NCM, DESCRICAO from cest order by CEST asc");
    } catch (const db::DbError&) {
        ui::dialogs().information(QStringLiteral("Consulta CEST"),
                                  QStringLiteral("Tabela CEST inexistente!"));
        return;
    }
    if (cest_.rowCount() > 0) GridCEST->setCurrentIndex(cest_.index(0, 0));
    mostraSeletor(panelCEST, edBuscaCEST);
}

void TfrmProdutos::edBuscaCESTKeyUp() {
    const QString texto = edBuscaCEST->text();
    const int row = rbCEST->isChecked()      ? cest_.findEqual(QStringLiteral("CEST"), texto)
                    : rbNCMCest->isChecked() ? cest_.findEqual(QStringLiteral("NCM"), texto)
                                             : cest_.findPrefix(QStringLiteral("DESCRICAO"), texto);
    if (row >= 0) GridCEST->setCurrentIndex(cest_.index(row, 0));
}

void TfrmProdutos::btOKCESTClick() {
    panelCEST->hide();
    const QModelIndex i = GridCEST->currentIndex();
    // Only the CEST code is copied back; the row's NCM is not.
    if (i.isValid()) edCEST->setText(cest_.value(i.row(), QStringLiteral("CEST")).toString());
}

void TfrmProdutos::btCancelCESTClick() {
    panelCEST->hide();
}

} // namespace kolva
