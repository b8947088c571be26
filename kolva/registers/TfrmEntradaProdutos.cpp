/*
 * Runs the product entry window. The left list holds the products, and the right grid holds
 * pending entry lines whose quantity and prices are written back to entradaprod while CONFIRMADO =
 * 'N'. A line is added by double-click, by Enter in the search box, or by scanner keys gathered in
 * buffer_ while no control has the focus. Every write goes through writeOrReread or
 * writeCellOrReread, whose failure path calls releListas to read the lists again in place.
 * btConfirmarClick checks quantities and then calls entrada::confirma. The "Entradas Realizadas"
 * panel floats over the window and lists one day's entries chosen in cboData.
 */
#include "kolva/registers/TfrmEntradaProdutos.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/after_write.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmImportarXML.h"
#include "kolva/registers/entrada_produtos.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kolva {

namespace {
// Quantities and prices are checked before they are written: a quantity that is not a number
// becomes 0, a negative one is refused (0 is written, with the message); a price must be a
// number from 0 up. A number too big for its column is refused with a message, nothing written.
class ListaPendentes : public ui::RowTableModel {
public:
    using ui::RowTableModel::RowTableModel;
    // Only EditRole is checked; other roles go straight to the base model.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole) return ui::RowTableModel::setData(index, value, role);
        QString t = value.toString().trimmed();
        // Dots are stripped before parsing, so "1.234,50" is parsed as "1234,50".
        t.remove(QLatin1Char('.'));
        const auto numero = text::parseAmount(t);
        const bool negativo = numero && *numero < text::Currency();
        ui::Dialogs& d = App::instance().dialogs();
        if (index.column() == TfrmEntradaProdutos::colQuant) {
            // Not a number: 0, without a word. Negative: 0, and the cell is refused with the message.
            if (!numero) return ui::RowTableModel::setData(index, QStringLiteral("0"), role);
            if (negativo) {
                ui::RowTableModel::setData(index, QStringLiteral("0"), role);
                d.information(entrada::TituloEntrada, QStringLiteral("A quantidade não pode ser negativa"));
                return false;
            }
        } else if (!numero) {
            d.warning(entrada::TituloEntrada, QStringLiteral("Preço inválido!"));
            return false;
        } else if (negativo) {
            d.warning(entrada::TituloEntrada, QStringLiteral("O preço não pode ser negativo"));
            return false;
        }
        // Range check against the entradaprod column behind this grid column, for quantities and
        // prices alike; the message text comes from outOfColumnRange.
        if (const auto fora =
                db::outOfColumnRange(App::instance().db(), QStringLiteral("entradaprod"),
                                     column(index.column()).field, *numero, column(index.column()).header)) {
            d.warning(entrada::TituloEntrada, *fora);
            return false;
        }
        // The value as typed, not the stripped text, goes on to the base model.
        return ui::RowTableModel::setData(index, value, role);
    }
};

// Product list columns; colProdNome is stretched in the constructor.
std::vector<ui::GridColumn> colunasProdutos() {
    return {ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Produto")),
            ui::GridColumn::number(QStringLiteral("QUANT"), QStringLiteral("Quant."),
                                   QStringLiteral("#,##0.00"))};
}
// A pending line confirmed or removed at another station meanwhile takes no edit, and says so.
// After a refusal or a failure the lists are read again once the grid's edit is over.
std::function<bool(int, const QVariant&)> gravaPendente(TfrmEntradaProdutos* janela, db::Sql sql) {
    // Each editable pending column gets a writer that runs its own UPDATE for the line's COD.
    // Because of the CONFIRMADO = 'N' guard, a line confirmed elsewhere matches no row. rele
    // serves both as the queued reread and as writeCellOrReread's failure path.
    return [janela, sql = std::move(sql)](int cod, const QVariant& valor) {
        const auto rele = [janela] { janela->releListas(); };
        return ui::writeCellOrReread(
            janela,
            [&] {
                // Runs inside writeCellOrReread; only a true result from execOneOrNone counts as
                // written.
                db::Query q(App::instance().db(), sql);
                q.bind(QStringLiteral("VALOR"), valor).bind(QStringLiteral("COD"), cod);
                if (q.execOneOrNone()) return true;
                App::instance().dialogs().warning(
                    entrada::TituloEntrada, QStringLiteral("Esta linha já foi confirmada ou excluída em "
                                                           "outra estação. Nada foi gravado."));
                QMetaObject::invokeMethod(
                    janela, [rele] { ui::guarded(rele); }, Qt::QueuedConnection);
                return false;
            },
            rele);
    };
}
// Column order must agree with colCod, colNome and colQuant, which the constructor and
// ListaPendentes::setData use to find these columns.
std::vector<ui::GridColumn> colunasPendentes(TfrmEntradaProdutos* janela) {
    const QString fmt = QStringLiteral("#,##0.00");
    return {
        ui::GridColumn::text(QStringLiteral("CODPERS"), QStringLiteral("Cód.")),
        ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Produto")),
        ui::GridColumn::number(QStringLiteral("QUANT"), QStringLiteral("Quant."), fmt)
            .editable(gravaPendente(
                janela, "update entradaprod set QUANT=:VALOR where (COD=:COD) and (CONFIRMADO='N')"))
            .emptyStoresZero(),
        ui::GridColumn::number(QStringLiteral("PRECOCOMPRA"), QStringLiteral("Preço Compra"), fmt)
            .editable(gravaPendente(
                janela, "update entradaprod set PRECOCOMPRA=:VALOR where (COD=:COD) and (CONFIRMADO='N')")),
        ui::GridColumn::number(QStringLiteral("PRECOVENDA"), QStringLiteral("Preço Venda"), fmt)
            .editable(gravaPendente(
                janela, "update entradaprod set PRECOVENDA=:VALOR where (COD=:COD) and (CONFIRMADO='N')"))};
}
// Columns of the "Entradas Realizadas" day list.
std::vector<ui::GridColumn> colunasEntradas() {
    return {ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Produto")),
            ui::GridColumn::number(QStringLiteral("QuantEntrada"), QStringLiteral("Quant."),
                                   QStringLiteral("#,##0.00"))};
}
} // namespace

TfrmEntradaProdutos::TfrmEntradaProdutos(QWidget* parent)
    : ui::Form(parent), produtos_(colunasProdutos()),
      pendentes_(new ListaPendentes(colunasPendentes(this), this)), entradas_(colunasEntradas()) {
    setObjectName(QStringLiteral("frmEntradaProdutos"));
    setWindowTitle(QStringLiteral("Entrada de Produtos"));
    setKeyPreview(true);
    resize(1000, 620);

    grpProduto = new QGroupBox(QStringLiteral("Dados do Produto"), this);
    txtLocalizar = ui::makeEdit<ui::UpperEdit>(grpProduto, "txtLocalizar", 100);
    grdServicos = ui::makeGrid(grpProduto, "grdServicos", &produtos_);
    grdServicos->horizontalHeader()->setSectionResizeMode(colProdNome, QHeaderView::Stretch);
    auto* layoutProduto = new QVBoxLayout(grpProduto);
    layoutProduto->addWidget(new QLabel(QStringLiteral("Localizar:"), grpProduto));
    layoutProduto->addWidget(txtLocalizar);
    layoutProduto->addWidget(grdServicos, 1);

    auto* grpEntrada = new QGroupBox(QStringLiteral("Dados Entrada"), this);
    grdConfimaEntrada = ui::makeGrid(grpEntrada, "grdConfimaEntrada", pendentes_);
    ui::setCellBoxCaption(grdConfimaEntrada, entrada::TituloEntrada);
    // Editing starts on a key press or a click on an already selected cell, never on double-click,
    // because double-click deletes the line (grdConfimaEntradaDblClickCell).
    grdConfimaEntrada->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                       QAbstractItemView::SelectedClicked);
    // Single-cell selection keeps one quantity or price cell current, which quantidadeVaziaZera
    // checks by column.
    grdConfimaEntrada->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdConfimaEntrada->horizontalHeader()->setSectionResizeMode(colNome, QHeaderView::Stretch);
    grdConfimaEntrada->setColumnWidth(colCod, 60);
    (new QVBoxLayout(grpEntrada))->addWidget(grdConfimaEntrada);

    btEntradasRealizadas =
        ui::makeButton(this, "btEntradasRealizadas", QStringLiteral("   Entradas Realizadas"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btConfirmar = ui::makeButton(this, "btConfirmar", QStringLiteral("Confirmar Operação"));
    btCancelar = ui::makeButton(this, "btCancelar", QStringLiteral("Cancelar Operação"));
    btImportarXMLArquivo = ui::makeButton(this, "btImportarXMLArquivo", QStringLiteral("   Importar XML"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btEntradasRealizadas, btImportarXMLArquivo})
        botoes->addWidget(b);
    botoes->addStretch();
    for (QPushButton* b : {btNovo, btConfirmar, btCancelar, btSair})
        botoes->addWidget(b);
    // Tab: the search, the two lists, then the buttons of the operation before the others.
    QWidget* antes = grdConfimaEntrada;
    for (QWidget* b : {btNovo, btConfirmar, btCancelar, btSair, btEntradasRealizadas, btImportarXMLArquivo}) {
        setTabOrder(antes, b);
        antes = b;
    }

    auto* listas = new QHBoxLayout;
    listas->addWidget(grpProduto, 2);
    listas->addWidget(grpEntrada, 3);
    auto* root = new QVBoxLayout(this);
    root->addLayout(listas, 1);
    root->addLayout(botoes);

    // A hidden child outside the layout: btEntradasRealizadasClick sizes it by hand and raises it
    // over the lists.
    panelEntradas = new QGroupBox(QStringLiteral("Entradas Realizadas"), this);
    panelEntradas->setObjectName(QStringLiteral("panelEntradas"));
    panelEntradas->setAutoFillBackground(true);
    cboData = new QDateEdit(panelEntradas);
    cboData->setObjectName(QStringLiteral("cboData"));
    cboData->setCalendarPopup(true);
    cboData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    grdEntradas = ui::makeGrid(panelEntradas, "grdEntradas", &entradas_);
    grdEntradas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    btSairEntradas = ui::makeButton(panelEntradas, "btSairEntradas", QStringLiteral("Fechar"));
    auto* linhaData = new QHBoxLayout;
    linhaData->addWidget(new QLabel(QStringLiteral("Data:"), panelEntradas));
    linhaData->addWidget(cboData);
    linhaData->addStretch();
    linhaData->addWidget(btSairEntradas);
    auto* layoutEntradas = new QVBoxLayout(panelEntradas);
    layoutEntradas->addLayout(linhaData);
    layoutEntradas->addWidget(grdEntradas, 1);
    panelEntradas->hide();

    onClick(btNovo, [this] { btNovoClick(); });
    // Cancel and Fechar do the same as Novo: hide the panel, reload both lists and clear the
    // search.
    onClick(btCancelar, [this] { btNovoClick(); });
    onClick(btSairEntradas, [this] { btNovoClick(); });
    onClick(btSair, [this] { btSairClick(); });
    onClick(btConfirmar, [this] { btConfirmarClick(); });
    onClick(btEntradasRealizadas, [this] { btEntradasRealizadasClick(); });
    onClick(btImportarXMLArquivo, [this] { btImportarXMLArquivoClick(); });
    connect(txtLocalizar, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { txtLocalizarChange(); }); });
    connect(txtLocalizar, &QLineEdit::returnPressed, this,
            [this] { ui::guarded([this] { txtLocalizarKeyPress(); }); });
    connect(grdServicos, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { grdServicosDblClickCell(i.row()); }); });
    connect(grdConfimaEntrada, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        ui::guarded([this, i] { grdConfimaEntradaDblClickCell(i.row()); });
    });
    // Every date change asks for a reload, and cboDataCloseUp ignores it while the panel is
    // hidden.
    connect(cboData, &QDateEdit::dateChanged, this, [this] { ui::guarded([this] { cboDataCloseUp(); }); });
}

db::Connection& TfrmEntradaProdutos::banco() {
    return App::instance().db();
}

void TfrmEntradaProdutos::FormShow() {
    // The day list is emptied first, so the panel does not reopen showing rows from an earlier
    // visit.
    entradas_.clear();
    ui::guarded([this] { btNovoClick(); });
}

void TfrmEntradaProdutos::btNovoClick() {
    panelEntradas->hide();
    produtos_.load(banco(), entrada::ProdutosSql);
    abrePendentes();
    txtLocalizar->clear();
    txtLocalizar->setFocus();
}

void TfrmEntradaProdutos::btSairClick() {
    closeForm();
}

void TfrmEntradaProdutos::abrePendentes() {
    pendentes_->load(banco(), entrada::PendentesSql);
}

// -1 when the product grid has no valid current row; adiciona treats that as nothing to add and
// reports success.
int TfrmEntradaProdutos::produtoAtual() const {
    const QModelIndex i = grdServicos->currentIndex();
    return i.isValid() && i.row() < produtos_.rowCount() ? i.row() : -1;
}

void TfrmEntradaProdutos::mostraProduto(int row) {
    if (row >= 0) grdServicos->setCurrentIndex(produtos_.index(row, colProdNome));
}

// False when the line could not be written (told, and the lists read again).
bool TfrmEntradaProdutos::adiciona(int row) {
    if (row < 0 || row >= produtos_.rowCount()) return true; // an empty list adds nothing
    return ui::writeOrReread(
        [&] {
            // The new line carries the product's key, the clock's current time and the session
            // login.
            entrada::adicionaLinha(banco(), produtos_.key(row), App::instance().clock().now(),
                                   App::instance().session().login());
        },
        [this] { releListas(); });
}

// After a write's box: the lists as stored, standing where they stood; "Localizar:" as typed.
void TfrmEntradaProdutos::releListas() {
    ui::reloadInPlace(grdServicos, produtos_, [this] { produtos_.load(banco(), entrada::ProdutosSql); });
    ui::reloadInPlace(grdConfimaEntrada, *pendentes_, [this] { abrePendentes(); });
    // Reloads the day list only when the panel is open.
    cboDataCloseUp();
}

// The list follows the name typed (exact case: the edit types capitals).
void TfrmEntradaProdutos::txtLocalizarChange() {
    // An empty search keeps the current row. Otherwise the first product in list order whose NOME
    // begins with the text becomes current; for example, "ARR" stops on the first name starting
    // "ARR".
    const QString texto = txtLocalizar->text();
    if (texto.isEmpty()) return;
    const int campo = produtos_.fieldIndex(QStringLiteral("NOME"));
    for (int r = 0; r < produtos_.rowCount(); ++r)
        if (produtos_.fieldValue(r, campo).toString().startsWith(texto)) {
            mostraProduto(r);
            return;
        }
}

void TfrmEntradaProdutos::txtLocalizarKeyPress() {
    const QString texto = txtLocalizar->text();
    // The last 13 characters are taken as the barcode, so a 14-character text such as
    // "X7891234567890" is looked up as "7891234567890".
    const QString codigo = texto.right(13);
    // An unknown code adds whatever product is current, usually the one the name search stopped
    // on. A failed write returns before the pending list is read again.
    if (!entrada::barrasExiste(banco(), codigo)) {
        if (!adiciona(produtoAtual())) return;
    } else {
        const int row = produtos_.findEqual(QStringLiteral("COD_BARRAS"), codigo);
        mostraProduto(row);
        // A known code moves the list to its product, but adds it only when the stored code equals
        // the whole text. So "X7891234567890" shows the product and adds nothing.
        if (row >= 0 && produtos_.value(row, QStringLiteral("COD_BARRAS")).toString() == texto &&
            !adiciona(row))
            return;
    }
    abrePendentes();
}

// Arrow Down and Arrow Up move the product list; a freshly opened list stands on its first row.
bool TfrmEntradaProdutos::txtLocalizarKeyDown(int key) {
    if (key != Qt::Key_Down && key != Qt::Key_Up) return false;
    const int n = produtos_.rowCount();
    if (n == 0) return true;
    // No current row counts as row 0. With 5 rows, Down then goes to row 1 and Up to row 0; both
    // are clamped to the list's ends.
    const int atual = qMax(produtoAtual(), 0);
    mostraProduto(key == Qt::Key_Down ? qMin(atual + 1, n - 1) : qMax(atual - 1, 0));
    return true;
}

void TfrmEntradaProdutos::barrasDigitado() {
    // A blank buffer does nothing. An invalid one is reported with its last 13 characters and goes
    // no further.
    if (buffer_.trimmed().isEmpty()) return;
    const std::optional<QString> codigo = entrada::barrasDoBuffer(buffer_);
    if (!codigo) {
        App::instance().dialogs().warning(
            entrada::TituloEntrada, QStringLiteral("Código de barras inválido: %1").arg(buffer_.right(13)));
        return;
    }
    // The buffer is replaced by the extracted code, then the same add-or-show rule as Enter in the
    // search box applies, comparing with buffer_.
    buffer_ = *codigo;
    if (!entrada::barrasExiste(banco(), buffer_)) {
        if (!adiciona(produtoAtual())) return;
    } else {
        const int row = produtos_.findEqual(QStringLiteral("COD_BARRAS"), buffer_);
        mostraProduto(row);
        if (row >= 0 && produtos_.value(row, QStringLiteral("COD_BARRAS")).toString() == buffer_ &&
            !adiciona(row))
            return;
    }
    abrePendentes();
}

// Keys typed while no control of the window has the focus are a scanner's: gathered until
// Enter. Edits, lists and buttons keep their keys (Tab moves on, Space and Enter press a button).
bool TfrmEntradaProdutos::FormKeyDown(QKeyEvent* event) {
    // The checks run in order: the search box (arrows), then Enter in the pending grid, then any
    // other focused control keeps its key. Only with no focus, or the focus on the window itself,
    // are keys gathered. Returning true consumes the key.
    QWidget* foco = focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (foco == txtLocalizar) return txtLocalizarKeyDown(event->key());
    if (foco == grdConfimaEntrada && enter) return quantidadeVaziaZera();
    if (foco && foco != this) return false;
    if (enter) {
        barrasDigitado();
        return true;
    }
    // Keys without text, such as Shift or the function keys, are passed on and never buffered.
    if (event->text().isEmpty()) return false;
    buffer_ += event->text();
    return true;
}

// Enter on a pending line's empty quantity (its cell not being edited) is that cell's edit done:
// the quantity becomes 0.
bool TfrmEntradaProdutos::quantidadeVaziaZera() {
    const QModelIndex celula = grdConfimaEntrada->currentIndex();
    // Applies only when the current cell is in the quantity column and its edit text is empty;
    // false leaves Enter to the grid.
    if (!celula.isValid() || celula.column() != colQuant || !celula.data(Qt::EditRole).toString().isEmpty())
        return false;
    // Goes through ListaPendentes::setData, so the 0 is checked and written like a typed value.
    pendentes_->setData(celula, QStringLiteral("0"), Qt::EditRole);
    return true;
}

void TfrmEntradaProdutos::grdServicosDblClickCell(int row) {
    // The pending list is read again only after a successful add.
    if (adiciona(row)) abrePendentes();
}

void TfrmEntradaProdutos::grdConfimaEntradaDblClickCell(int row) {
    if (row < 0 || row >= pendentes_->rowCount()) return;
    bool excluida = false;
    // excluiLinha returns false when no line was removed. The pending list is read again either
    // way, and then the note explains the line is already gone.
    if (!ui::writeOrReread([&] { excluida = entrada::excluiLinha(banco(), pendentes_->key(row)); },
                           [this] { releListas(); }))
        return;
    abrePendentes();
    if (!excluida)
        App::instance().dialogs().information(
            entrada::TituloEntrada,
            QStringLiteral("Esta linha já foi confirmada ou excluída em outra estação."));
}

void TfrmEntradaProdutos::btConfirmarClick() {
    ui::Dialogs& d = App::instance().dialogs();
    const QString semQuantidade = QStringLiteral("Existe(m) produto(s) sem a quantidade de entrada!");
    // Checked before asking. confirma can still report SemQuantidade, and then the pending list is
    // read again and the same warning shown, without resetting the window.
    if (entrada::haLinhaSemQuantidade(banco())) {
        d.warning(entrada::TituloEntrada, semQuantidade);
        return;
    }
    if (!d.question(QStringLiteral("Entrada de Produtos"), QStringLiteral("Confirma entrada de produtos?")))
        return;
    entrada::Confirmacao c;
    if (!ui::writeOrReread([&] { c = entrada::confirma(banco()); }, [this] { releListas(); })) return;
    if (c.resultado == entrada::Resultado::SemQuantidade) {
        abrePendentes();
        d.warning(entrada::TituloEntrada, semQuantidade);
        return;
    }
    d.information(entrada::TituloEntrada, QStringLiteral("Entrada Registrada com Sucesso"));
    // A successful confirmation resets the window as Novo does.
    btNovoClick();
}

void TfrmEntradaProdutos::btEntradasRealizadasClick() {
    // The panel covers the middle half of the width, 40 px below the top to 60 px above the
    // bottom. A 1000 px wide window gives x from 250 to 750.
    panelEntradas->setGeometry(rect().adjusted(width() / 4, 40, -width() / 4, -60));
    panelEntradas->show();
    panelEntradas->raise();
    const QDate hoje = App::instance().clock().now().date();
    // Setting the date it already holds emits no dateChanged, so that case reloads directly.
    if (cboData->date() == hoje)
        cboDataCloseUp();
    else
        cboData->setDate(hoje); // reloads through dateChanged
}

void TfrmEntradaProdutos::cboDataCloseUp() {
    if (!panelEntradas->isVisible()) return;
    const QDate dia = cboData->date();
    // The day's bounds from inicioDoDia and fimDoDia are bound as Dataini and Datafim.
    entradas_.load(banco(), entrada::EntradasSql,
                   {{QStringLiteral("Dataini"), entrada::inicioDoDia(dia)},
                    {QStringLiteral("Datafim"), entrada::fimDoDia(dia)}});
}

void TfrmEntradaProdutos::btImportarXMLArquivoClick() {
    // Nothing happens when form returns null. Otherwise the minimized and maximized flags are
    // cleared, so the import window comes back at normal size.
    if (auto* xml = App::instance().form<TfrmImportarXML>()) {
        xml->setWindowState(xml->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        xml->showForm();
    }
}

} // namespace kolva
