/*
 * Maintains product categories through a grid of all categories with an active column, a search
 * box, and one name field shared by inclusion and renaming. The Modo string, together with
 * codCarregado_ and nomeCarregado_, records which of the two the name field serves. btNovoClick
 * returns the form to inclusion and reloads, while a grid click loads a category for renaming.
 * btConfCategClick checks the name against existing ones both before and after the confirmation,
 * then includes or renames.
 */
#include "kolva/registers/TfrmCategoriaProdutos.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/categorias.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kolva {

namespace {
const QString ModoIncluir = QStringLiteral("INCLUIR");
const QString ModoAlterar = QStringLiteral("ALTERAR");

// The active column is a check column over DEL with the two values N and S, and NOME is the
// visible name.
std::vector<ui::GridColumn> colunas() {
    return {ui::GridColumn::check(QStringLiteral("DEL"), QStringLiteral("Ativo"), QStringLiteral("N"),
                                  QStringLiteral("S")),
            ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Nome"))};
}
} // namespace

TfrmCategoriaProdutos::TfrmCategoriaProdutos(QWidget* parent) : ui::Form(parent), lista_(colunas()) {
    setObjectName(QStringLiteral("frmCategoriaProdutos"));
    setWindowTitle(QStringLiteral("Categoria de Produtos"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(560, 520);

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btEditar = ui::makeButton(this, "btEditar", QStringLiteral("Editar"));
    btExcluir = ui::makeButton(this, "btExcluir", QStringLiteral("Excluir"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btSair})
        barra->addWidget(b);
    barra->addStretch();

    auto* busca = new QGroupBox(QStringLiteral("Busca Categoria"), this);
    edBuscaNome = ui::makeEdit<ui::UpperEdit>(busca, "edBuscaNome", 40);
    (new QHBoxLayout(busca))->addWidget(edBuscaNome);

    auto* dados = new QGroupBox(QStringLiteral("Dados Categoria"), this);
    edNome = ui::makeEdit<ui::UpperEdit>(dados, "edNome", 40);
    btConfCateg = ui::makeButton(dados, "btConfCateg", QStringLiteral("Confirmar Inclusão"));
    btCancelar = ui::makeButton(dados, "btCancelar", QStringLiteral("Cancelar"));
    auto* linhaDados = new QHBoxLayout(dados);
    linhaDados->addWidget(edNome, 1);
    linhaDados->addWidget(btConfCateg);
    linhaDados->addWidget(btCancelar);

    auto* grupoLista = new QGroupBox(QStringLiteral("Lista de Categoria de Produtos"), this);
    gridProdutos = ui::makeGrid(grupoLista, "gridProdutos", &lista_);
    gridProdutos->horizontalHeader()->setSectionResizeMode(colNome, QHeaderView::Stretch);
    gridProdutos->setColumnWidth(colAtivo, 50);
    (new QVBoxLayout(grupoLista))->addWidget(gridProdutos);

    StatusBar1 = ui::makeStatusBar(this);

    auto* root = new QVBoxLayout(this);
    root->addLayout(barra);
    root->addWidget(busca);
    root->addWidget(dados);
    root->addWidget(grupoLista, 1);
    root->addWidget(StatusBar1);

    // The form starts in inclusion mode before FormShow calls btNovoClick.
    Modo = ModoIncluir;
    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btCancelar, [this] { btNovoClick(); });
    onClick(btConfCateg, [this] { btConfCategClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btSair, [this] { btSairClick(); });
    connect(gridProdutos, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { gridProdutosClickCell(i.row()); }); });
    // The search runs on each edit the user makes in the box, not on changes made from code.
    connect(edBuscaNome, &QLineEdit::textEdited, this,
            [this] { ui::guarded([this] { edBuscaNomeKeyUp(); }); });
    // Enter moves from the search box to the name, and Enter in the name presses the confirm
    // button.
    connect(edBuscaNome, &QLineEdit::returnPressed, this, [this] { edNome->setFocus(); });
    connect(edNome, &QLineEdit::returnPressed, this, [this] { btConfCateg->click(); });
}

db::Connection& TfrmCategoriaProdutos::banco() {
    return App::instance().db();
}

int TfrmCategoriaProdutos::linhaAtual() const {
    const QModelIndex i = gridProdutos->currentIndex();
    return i.isValid() && i.row() < lista_.rowCount() ? i.row() : -1;
}

void TfrmCategoriaProdutos::mostraLinha(int row) {
    // A negative row leaves the selection where it is.
    if (row >= 0) gridProdutos->setCurrentIndex(lista_.index(row, colNome));
}

void TfrmCategoriaProdutos::FormShow() {
    btNovoClick();
}

void TfrmCategoriaProdutos::FormHide() {
    lista_.clear();
}

void TfrmCategoriaProdutos::btNovoClick() {
    Modo = ModoIncluir;
    codCarregado_ = 0;
    // Clearing the loaded key and name ends any pending rename.
    nomeCarregado_.clear();
    lista_.load(banco(), categorias::ListaSql);
    // After each reload the first row is selected when the list is not empty.
    if (lista_.rowCount() > 0) mostraLinha(0);
    StatusBar1->showMessage(QStringLiteral("Total Cadastrado(a)s: ") + QString::number(lista_.rowCount()));
    edNome->clear();
    edNome->setFocus();
    btConfCateg->setText(QStringLiteral("Confirmar Inclusão"));
}

void TfrmCategoriaProdutos::edBuscaNomeKeyUp() {
    // The selection follows the search text; the name field and the mode are not touched.
    mostraLinha(lista_.findPrefix(QStringLiteral("NOME"), edBuscaNome->text()));
}

// Every click switches the clicked category between active and deleted and loads it.
void TfrmCategoriaProdutos::gridProdutosClickCell(int row) {
    if (row < 0 || row >= lista_.rowCount()) return;
    // Key and name are read before the reload, because reloading may change which record sits at
    // row.
    const int cod = lista_.key(row);
    categorias::alternaAtivo(banco(), cod);
    const QString nome = lista_.value(row, QStringLiteral("NOME")).toString();
    lista_.load(banco(), categorias::ListaSql);
    // rowOfKey selects the same category again after the reload.
    mostraLinha(lista_.rowOfKey(cod));
    Modo = ModoAlterar;
    codCarregado_ = cod;
    nomeCarregado_ = nome;
    edNome->setText(nome);
    btConfCateg->setText(QStringLiteral("Confirmar Alteração"));
}

void TfrmCategoriaProdutos::btConfCategClick() {
    const QString nome = edNome->text();
    auto& d = ui::dialogs();
    if (nome.isEmpty()) {
        d.warning(QStringLiteral("Cadastro"), QStringLiteral("Preencher o campo NOME!"));
        return;
    }
    // For inclusion the name is checked before asking, and the insert's own result is checked
    // again, so a duplicate reported by incluiCategoria is still shown.
    if (Modo == ModoIncluir) {
        if (categorias::nomeExiste(banco(), nome)) {
            d.warning(QStringLiteral("Cadastro"), QStringLiteral("NOME existente no banco de dados!"));
            return;
        }
        if (!d.confirm(QStringLiteral("Deseja Confirmar a Inclusão?"))) return;
        if (categorias::incluiCategoria(banco(), nome) == categorias::Resultado::NomeExistente) {
            d.warning(QStringLiteral("Cadastro"), QStringLiteral("NOME existente no banco de dados!"));
            return;
        }
        d.message(QStringLiteral("Categoria Inclusa com Sucesso"));
        btNovoClick();
    } else if (Modo == ModoAlterar && codCarregado_ > 0) {
        // An unchanged name skips the lookup; otherwise nomeExiste is asked about the new name
        // with the loaded key passed in.
        if (nome != nomeCarregado_ && categorias::nomeExiste(banco(), nome, codCarregado_)) {
            d.warning(QStringLiteral("Alteração de Cadastro"),
                      QStringLiteral("NOME existente no banco de dados!"));
            return;
        }
        if (!d.confirm(QStringLiteral("Deseja Confirmar a Alteração?"))) return;
        if (categorias::renomeiaCategoria(banco(), codCarregado_, nome) ==
            categorias::Resultado::NomeExistente) {
            d.warning(QStringLiteral("Alteração de Cadastro"),
                      QStringLiteral("NOME existente no banco de dados!"));
            return;
        }
        d.message(QStringLiteral("Categoria Alterada com Sucesso"));
        btNovoClick();
    }
}

void TfrmCategoriaProdutos::btExcluirClick() {
    const int row = linhaAtual();
    // With no valid current row there is nothing to delete.
    if (row < 0) return;
    const int cod = lista_.key(row);
    if (!ui::dialogs().question(QStringLiteral("Cadastro"), QStringLiteral("Deseja Confirmar a Exclusão?")))
        return;
    categorias::excluiCategoria(banco(), cod);
    ui::dialogs().message(QStringLiteral("Deletado com Sucesso"));
    // Reloading through btNovoClick also drops any category that was loaded for renaming.
    btNovoClick();
}

void TfrmCategoriaProdutos::btSairClick() {
    closeForm();
}

} // namespace kolva
