/*
 * Lets the user stage new sale prices: the grid lists products by category and search, and each
 * value typed in the Remarcação column is checked by ListaRemarcacao and written at once to
 * produtos.REMARCAR by gravaRemarcar. The category combo sets categoria_, which chooses which of
 * three queries abreLista runs, while the search box only moves the cursor among the rows already
 * loaded. Confirma and Cancela ask first, then call remarcacao::confirma or remarcacao::cancela
 * and reopen the list. Each showing of the form runs btNovoClick, which reloads the categories and
 * the list.
 */
#include "kolva/registers/TfrmRemarcacao.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/after_write.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/remarcacao.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kolva {

namespace {
// Title of every dialog of this form and of the grid's cell box.
const QString Titulo = QStringLiteral("Remarcação de Produtos");

// A staged value must be an amount that fits its column; anything else is refused with a message,
// not written.
class ListaRemarcacao : public ui::RowTableModel {
public:
    using ui::RowTableModel::RowTableModel;
    // Only edits of the REMARCAR column are checked; other columns and roles go straight to the
    // base model.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (index.column() == TfrmRemarcacao::colRemarcar && role == Qt::EditRole) {
            QString t = value.toString().trimmed();
            // Dots are removed before parsing, so "1.234,50" reaches parseAmount as "1234,50".
            t.remove(QLatin1Char('.'));
            const auto valor = text::parseAmount(t);
            if (!valor) {
                App::instance().dialogs().warning(Titulo, QStringLiteral("Valor inválido!"));
                return false;
            }
            // outOfColumnRange checks the amount against the REMARCAR column of produtos; a
            // returned text is the warning, and no value means the amount fits.
            if (const auto fora =
                    db::outOfColumnRange(App::instance().db(), QStringLiteral("produtos"),
                                         QStringLiteral("REMARCAR"), *valor, QStringLiteral("Remarcação"))) {
                App::instance().dialogs().warning(Titulo, *fora);
                return false;
            }
        }
        return ui::RowTableModel::setData(index, value, role);
    }
};

// A staged value that could not be written: told, and the list read again once the edit is over.
std::function<bool(int, const QVariant&)> gravaRemarcar(TfrmRemarcacao* janela) {
    // Receives the row's COD and the new value; the update touches only REMARCAR, and the write
    // lambda returns true once exec returns.
    return [janela](int cod, const QVariant& valor) {
        return ui::writeCellOrReread(
            janela,
            [&] {
                db::Query(App::instance().db(), "update produtos set REMARCAR=:VALOR where COD=:COD")
                    .bind(QStringLiteral("VALOR"), valor)
                    .bind(QStringLiteral("COD"), cod)
                    .exec();
                return true;
            },
            [janela] { janela->releLista(); });
    };
}

// Only the last column is editable; ListaRemarcacao tests index.column() against colRemarcar, so
// that constant must match REMARCAR's position here.
std::vector<ui::GridColumn> colunas(TfrmRemarcacao* janela) {
    return {ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Produto")),
            ui::GridColumn::text(QStringLiteral("COD_BARRAS"), QStringLiteral("Cód. Barras")),
            ui::GridColumn::text(QStringLiteral("CODPERS"), QStringLiteral("Cod. Pers.")),
            ui::GridColumn::number(QStringLiteral("PRECO"), QStringLiteral("Preço Venda"),
                                   QStringLiteral("R$ #,##0.00")),
            ui::GridColumn::number(QStringLiteral("REMARCAR"), QStringLiteral("Remarcação"),
                                   QStringLiteral("R$ #,##0.00"))
                .editable(gravaRemarcar(janela))};
}
} // namespace

TfrmRemarcacao::TfrmRemarcacao(QWidget* parent)
    : ui::Form(parent), lista_(new ListaRemarcacao(colunas(this), this)) {
    setObjectName(QStringLiteral("frmRemarcacao"));
    setWindowTitle(QStringLiteral("Remarcação de Preços"));
    resize(900, 600);

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    barra->addWidget(btNovo);
    barra->addWidget(btSair);
    barra->addStretch();

    auto* busca = new QGroupBox(QStringLiteral("Busca de Produtos"), this);
    cboProcuraCategProd = new ui::KeyCombo(busca);
    cboProcuraCategProd->setObjectName(QStringLiteral("cboProcuraCategProd"));
    // The form filters the combo's key events, so Escape can reset the category in eventFilter.
    cboProcuraCategProd->installEventFilter(this);
    rbNome = new QRadioButton(QStringLiteral("Nome:"), busca);
    rbNome->setObjectName(QStringLiteral("rbNome"));
    rbCodPers = new QRadioButton(QStringLiteral("Cód. Personal.:"), busca);
    rbCodPers->setObjectName(QStringLiteral("rbCodPers"));
    rbCodBarras = new QRadioButton(QStringLiteral("Cód. Barras:"), busca);
    rbCodBarras->setObjectName(QStringLiteral("rbCodBarras"));
    edBuscaNome = ui::makeEdit<QLineEdit>(busca, "edBuscaNome", 50);
    auto* linhaCateg = new QHBoxLayout;
    linhaCateg->addWidget(new QLabel(QStringLiteral("Categ. Produtos:"), busca));
    linhaCateg->addWidget(cboProcuraCategProd, 1);
    linhaCateg->addWidget(new QLabel(QStringLiteral("ESC -> Todas as categorias"), busca));
    auto* linhaBusca = new QHBoxLayout;
    for (QRadioButton* rb : {rbNome, rbCodPers, rbCodBarras})
        linhaBusca->addWidget(rb);
    linhaBusca->addWidget(edBuscaNome, 1);
    auto* layoutBusca = new QVBoxLayout(busca);
    layoutBusca->addLayout(linhaCateg);
    layoutBusca->addLayout(linhaBusca);

    grdServicos = ui::makeGrid(this, "grdServicos", lista_);
    ui::setCellBoxCaption(grdServicos, Titulo);
    // AnyKeyPressed lets typing on a cell start an edit without a double-click; SelectItems keeps
    // the selection to a single cell.
    grdServicos->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    grdServicos->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdServicos->horizontalHeader()->setSectionResizeMode(colNome, QHeaderView::Stretch);
    grdServicos->setColumnWidth(colCodBarras, 130);
    grdServicos->setColumnWidth(colPreco, 110);
    grdServicos->setColumnWidth(colRemarcar, 110);

    btCadCli = ui::makeButton(this, "btCadCli", QStringLiteral("Confirma Remarcação"));
    AdvGlowButton3 = ui::makeButton(this, "AdvGlowButton3", QStringLiteral("Cancela Remarcação"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btCadCli);
    botoes->addWidget(AdvGlowButton3);

    auto* root = new QVBoxLayout(this);
    root->addLayout(barra);
    root->addWidget(busca);
    root->addWidget(grdServicos, 1);
    root->addLayout(botoes);

    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btSair, [this] { btSairClick(); });
    onClick(btCadCli, [this] { btCadCliClick(); });
    onClick(AdvGlowButton3, [this] { AdvGlowButton3Click(); });
    // All three radios share rbNomeClick, which clears and focuses the search field.
    for (QRadioButton* rb : {rbNome, rbCodPers, rbCodBarras})
        onClick(rb, [this] { rbNomeClick(); });
    connect(edBuscaNome, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { edBuscaNomeChange(); }); });
    // activated is emitted when the user picks an item, not by setCurrentIndex from code.
    connect(cboProcuraCategProd, QOverload<int>::of(&QComboBox::activated), this,
            [this] { ui::guarded([this] { cboProcuraCategProdCloseUp(); }); });
}

db::Connection& TfrmRemarcacao::banco() {
    return App::instance().db();
}

void TfrmRemarcacao::FormShow() {
    // Each showing resets the form the way Novo does.
    ui::guarded([this] { btNovoClick(); });
}

void TfrmRemarcacao::abreLista() {
    // categoria_ picks the query: -2 the initial list, -1 every category, and any other value that
    // category through CODCATEG.
    if (categoria_ == -2)
        lista_->load(banco(), remarcacao::ListaInicialSql);
    else if (categoria_ == -1)
        lista_->load(banco(), remarcacao::ListaTodasSql);
    else
        lista_->load(banco(), remarcacao::ListaCategoriaSql, {{QStringLiteral("CODCATEG"), categoria_}});
}

void TfrmRemarcacao::releLista() {
    // The same load as abreLista wrapped in reloadInPlace; this is the reread that gravaRemarcar
    // and the write buttons hand over.
    ui::reloadInPlace(grdServicos, *lista_, [this] { abreLista(); });
}

void TfrmRemarcacao::btNovoClick() {
    // The categories are read again on every Novo.
    cboProcuraCategProd->load(banco(), "select COD, NOME from categprod order by NOME", QStringLiteral("COD"),
                              QStringLiteral("NOME"));
    abreLista();
    rbNome->setChecked(true);
    edBuscaNome->clear();
    edBuscaNome->setFocus();
    cboProcuraCategProd->setKey(-1);
}

void TfrmRemarcacao::btSairClick() {
    closeForm();
}

void TfrmRemarcacao::rbNomeClick() {
    edBuscaNome->clear();
    edBuscaNome->setFocus();
}

void TfrmRemarcacao::edBuscaNomeChange() {
    const QString texto = rbCodBarras->isChecked() ? edBuscaNome->text().trimmed() : edBuscaNome->text();
    // Empty text leaves the cursor on its current cell.
    if (texto.isEmpty()) return;
    const QString campo = rbCodBarras->isChecked() ? QStringLiteral("COD_BARRAS")
                          : rbCodPers->isChecked() ? QStringLiteral("CODPERS")
                                                   : QStringLiteral("NOME");
    const int row = lista_->findPrefix(campo, texto);
    // The cursor lands on the row's Remarcação cell, the only editable one, not on the name
    // column.
    if (row >= 0) grdServicos->setCurrentIndex(lista_->index(row, colRemarcar));
    // A 13-character barcode empties the field, so the next scan starts from blank while the
    // matched cell stays current.
    if (rbCodBarras->isChecked() && texto.size() == 13) {
        edBuscaNome->clear();
        edBuscaNome->setFocus();
    }
}

void TfrmRemarcacao::cboProcuraCategProdCloseUp() {
    // Any negative key becomes -1, the all-categories list.
    categoria_ = cboProcuraCategProd->key() < 0 ? -1 : cboProcuraCategProd->key();
    abreLista();
}

bool TfrmRemarcacao::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cboProcuraCategProd && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        ui::guarded([this] {
            cboProcuraCategProd->setKey(-1);
            categoria_ = -1;
            abreLista();
        });
        // Returning true consumes Escape, so the combo never sees it.
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

void TfrmRemarcacao::btCadCliClick() {
    if (!App::instance().dialogs().question(Titulo, QStringLiteral("Confirma remarcação de produtos?")))
        return;
    // On false the method stops with no success message; the lambda given here rereads the list.
    if (!ui::writeOrReread([this] { remarcacao::confirma(banco()); }, [this] { releLista(); })) return;
    abreLista();
    App::instance().dialogs().information(Titulo, QStringLiteral("Remarcação realizada com sucesso"));
}

void TfrmRemarcacao::AdvGlowButton3Click() {
    if (!App::instance().dialogs().question(Titulo,
                                            QStringLiteral("Confirma cancelamento de todas as remarcações?")))
        return;
    // Same steps as confirming, but through remarcacao::cancela.
    if (!ui::writeOrReread([this] { remarcacao::cancela(banco()); }, [this] { releLista(); })) return;
    abreLista();
    App::instance().dialogs().information(Titulo, QStringLiteral("Remarcação cancelada com sucesso"));
}

} // namespace kolva
