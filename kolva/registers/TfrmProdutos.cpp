#include "kolva/registers/TfrmProdutos.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/after_write.h"
#include "kolva/platform/ui/picture.h"
#include "kolva/platform/ui/widgets.h"
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kolva {

namespace {
// A picture shrunk to the box when larger, keeping its proportions.
void mostraNaCaixa(QLabel* caixa, const QByteArray& imagem) {
    const QPixmap p = ui::pictureFromBlob(imagem);
    if (p.isNull())
        caixa->clear();
    else if (p.width() > caixa->width() || p.height() > caixa->height())
        caixa->setPixmap(p.scaled(caixa->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        caixa->setPixmap(p);
}

std::vector<ui::GridColumn> colunasLista() {
    using C = ui::GridColumn;
    const QString dinheiro = QStringLiteral("#,##0.00");
    return {C::text("COD_BARRAS", "Cód. Barras"),
            C::text("CODPERS", "Cod. Pers."),
            C::text("NOME", "Nome"),
            C::text("DESCRICAO", "Descricão"),
            C::number("PRECOCOMPRA", "P. Compra", dinheiro),
            C::number("MARGEMLUCRO", "Margem", QStringLiteral("#,##0.00 %")),
            C::number("PRECO", "P. Venda", dinheiro),
            C::text("ESTOQUEMINIMO", "Qtd. Min."),
            C::number("QUANT", "Quant. Estq.", dinheiro),
            C::text("UNIDADE", "Unidade"),
            C::number("ICMS", "ICMS", dinheiro)};
}

std::vector<ui::GridColumn> colunasLinks() {
    using C = ui::GridColumn;
    return {C::text("NOME", "Fornecedor"), C::text("FONE", "Fone"), C::text("FONE2", "Fone2"),
            C::text("CNPJ", "C.N.P.J")};
}
} // namespace

TfrmProdutos::TfrmProdutos(QWidget* parent)
    : ui::Form(parent), controller_(App::instance().db()), lista_(colunasLista()), links_(colunasLinks()),
      ibpt_({ui::GridColumn::text("NCM", "NCM"), ui::GridColumn::text("DESCRICAO", "Descrição"),
             ui::GridColumn::number("NACIONAL", "Aliq. Nac.", QStringLiteral("#,##0.00"))}),
      cest_({ui::GridColumn::text("CEST", "CEST"), ui::GridColumn::text("NCM", "NCM"),
             ui::GridColumn::text("DESCRICAO", "Descrição")}) {
    setObjectName(QStringLiteral("frmProdutos"));
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setKeyPreview(true);
    resize(1000, 700);

    spdImprimir = ui::makeButton(this, "spdImprimir", QStringLiteral("Imprimir Estoque"));
    spdImprimir->setMinimumWidth(spdImprimir->sizeHint().width() + 16);
    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btEditar = ui::makeButton(this, "btEditar", QStringLiteral("Editar"));
    btExcluir = ui::makeButton(this, "btExcluir", QStringLiteral("Excluir"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {spdImprimir, btNovo, btEditar, btExcluir, btSair})
        barra->addWidget(b);
    barra->addStretch();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* produtos = new QWidget;
    PageControl2 = new QTabWidget(produtos);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->addTab(criaDadosProduto(), QStringLiteral("Dados Produto"));
    PageControl2->addTab(criaDadosFiscais(), QStringLiteral("Dados Fiscais"));
    btCadCli = ui::makeButton(produtos, "btCadCli", QStringLiteral("Confirmar Inclusão"));
    btCancelar = ui::makeButton(produtos, "btCancelar", QStringLiteral("Cancelar"));
    auto* confirmacao = new QHBoxLayout;
    confirmacao->addStretch();
    confirmacao->addWidget(btCadCli);
    confirmacao->addWidget(btCancelar);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(PageControl2, 1);
    esquerda->addLayout(confirmacao);
    auto* paginaProdutos = new QHBoxLayout(produtos);
    paginaProdutos->addLayout(esquerda, 3);
    paginaProdutos->addWidget(criaBusca(), 1);
    PageControl1->addTab(produtos, QStringLiteral("Produtos"));
    PageControl1->addTab(criaFornecedores(), QStringLiteral("Fornecedores"));

    auto* grupoLista = new QGroupBox(QStringLiteral("Lista de Produtos Cadastrados"), this);
    gridProdutos = ui::makeGrid(grupoLista, "gridProdutos", &lista_);
    gridProdutos->horizontalHeader()->setSectionsClickable(true);
    ajustaColunasLista();
    (new QVBoxLayout(grupoLista))->addWidget(gridProdutos);

    StatusBar1 = ui::makeStatusBar(this);

    auto* root = new QVBoxLayout(this);
    root->addLayout(barra);
    root->addWidget(PageControl1);
    root->addWidget(grupoLista, 1);
    root->addWidget(StatusBar1);

    criaSeletores();
    criaImpressao();
    ligaSinais();
    ligaFerramentas();
    criaEtiqueta();
}

db::Connection& TfrmProdutos::banco() {
    return App::instance().db();
}

void TfrmProdutos::ligaSinais() {
    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btCancelar, [this] { btNovoClick(); });
    onClick(btEditar, [this] { btEditarClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btSair, [this] { btSairClick(); });
    onClick(btCadCli, [this] { btCadCliClick(); });
    onClick(btCaptura, [this] { btCapturaClick(); });
    for (QRadioButton* rb : {rbNome, rbCodPers, rbCodBarras})
        onClick(rb, [this] { rbNomeClick(); });
    connect(edBuscaNome, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { edBuscaNomeChange(); }); });
    connect(edMargemLucro, &QLineEdit::textChanged, this,
            [this] { ui::guarded([this] { edMargemLucroChange(); }); });
    connect(cboProcuraCategProd, qOverload<int>(&QComboBox::activated), this,
            [this] { ui::guarded([this] { cboProcuraCategProdExit(); }); });
    connect(gridProdutos->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { ui::guarded([this, col] { gridProdutosButtonClick(col); }); });
    connect(gridProdutos, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { gridProdutosClickCell(i.row()); }); });
    connect(gridProdutos, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { btEditarClick(); }); });
    edCodBarras->installEventFilter(this);
    cboProcuraCategProd->installEventFilter(this);
}

bool TfrmProdutos::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == edCodBarras) ui::guarded([this] { edCodBarrasExit(); });
        if (watched == cboProcuraCategProd && !cboProcuraCategProd->view()->isVisible())
            ui::guarded([this] { cboProcuraCategProdExit(); });
    }
    return ui::Form::eventFilter(watched, event);
}

void TfrmProdutos::TotalProdutos() {
    StatusBar1->showMessage(QStringLiteral("Produtos Cadastrados: ") + QString::number(lista_.rowCount()));
}

int TfrmProdutos::linhaAtual() const {
    const QModelIndex i = gridProdutos->currentIndex();
    return i.isValid() && i.row() < lista_.rowCount() ? i.row() : -1;
}

void TfrmProdutos::mostraLinha(int row) {
    if (row >= 0) gridProdutos->setCurrentIndex(lista_.index(row, colNome));
}

void TfrmProdutos::abreLista() {
    lista_.load(banco(), controller_.listaSql(), controller_.listaParams());
    if (lista_.rowCount() > 0) mostraLinha(0);
}

// After a write's failure: the list as stored, the form and the search as typed.
void TfrmProdutos::releLista() {
    ui::reloadInPlace(gridProdutos, lista_,
                      [this] { lista_.load(banco(), controller_.listaSql(), controller_.listaParams()); });
    TotalProdutos();
}

void TfrmProdutos::FormShow() {
    controller_.listaPadrao();
    abreLista();
    logotipo_ = produtos::logotipo(banco());
    mostraNaCaixa(SemFoto, logotipo_);
    cboProcuraCategProd->load(banco(), "select COD, NOME from categprod where del='N' order by NOME",
                              QStringLiteral("COD"), QStringLiteral("NOME"));
    cboProcuraCategProd->setKey(-1);
    rbNome->setChecked(true);
    cboUnidade->setCurrentIndex(0);
    btNovoClick();
}

void TfrmProdutos::FormHide() {
    lista_.clear();
    links_.clear();
}

void TfrmProdutos::btNovoClick() {
    panelQuantImpressao->hide();
    panelImpressora->hide();
    panelNCM->hide();
    panelCEST->hide();
    controller_.novo();
    controller_.clicou(0);
    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(0);
    cboFornecedor->clear();
    links_.clear();
    {
        QSignalBlocker block(edBuscaNome);
        edBuscaNome->clear();
    }
    limpaDados();
    btCadCli->setText(QStringLiteral("Confirmar Inclusão"));
    TotalProdutos();
    cboCategProd->load(banco(), "select COD, NOME from categprod order by NOME", QStringLiteral("COD"),
                       QStringLiteral("NOME"));
    mostraFoto({});
    if (cboCategProd->key() >= 0)
        edNome->setFocus();
    else
        cboCategProd->setFocus();
}

void TfrmProdutos::btEditarClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    const produtos::ProdutoCarregado p = controller_.editar(lista_.key(row));
    if (p.cod == 0) return;
    preencheDados(p);
    btCadCli->setText(QStringLiteral("Confirmar Alteração"));
    mostraFoto(p.image);
}

void TfrmProdutos::btCadCliClick() {
    auto& d = ui::dialogs();
    const produtos::DadosProduto dados = dadosDoForm();
    const auto recusa = [&](const produtos::Mensagem& m) {
        if (m.aviso())
            d.warning(m.titulo, m.texto);
        else
            d.message(m.texto);
        if (m.focoCodBarras) {
            PageControl2->setCurrentIndex(0);
            edCodBarras->setFocus();
        }
    };
    if (const auto m = controller_.verifica(dados)) return recusa(*m);
    if (!d.confirm(controller_.pergunta())) return;
    produtos::ProdutosController::Resultado r;
    if (!ui::writeOrReread([&] { r = controller_.grava(dados); }, [this] { releLista(); })) return;
    if (r.recusa) {
        recusa(*r.recusa);
        if (r.recusa->produtoExcluido) {
            abreLista();
            btNovoClick();
        }
        return;
    }
    abreLista();
    d.message(r.sucesso);
    btNovoClick();
    mostraLinha(lista_.rowOfKey(r.cod));
}

void TfrmProdutos::btExcluirClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    const int cod = lista_.key(row);
    const QString nome = lista_.value(row, QStringLiteral("NOME")).toString();
    if (!ui::dialogs().confirm(QStringLiteral("Deseja Realmente Excluir o(a) Produto ") + nome +
                               QStringLiteral("?")))
        return;
    if (!ui::writeOrReread([&] { produtos::excluiProduto(banco(), cod); }, [this] { releLista(); })) return;
    abreLista();
    ui::dialogs().message(QStringLiteral("Produto Deletado com Sucesso"));
    btNovoClick();
}

void TfrmProdutos::btSairClick() {
    closeForm();
}

void TfrmProdutos::btCapturaClick() {
    const QString arquivo =
        ui::dialogs().openFileName(this, QStringLiteral("Abrir Foto"), QStringLiteral("PNG (*.png)"));
    if (!arquivo.isEmpty()) controller_.escolheFoto(arquivo);
    if (controller_.arquivoFoto().isEmpty()) return;
    QFile f(controller_.arquivoFoto());
    mostraFoto(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    ImageProd->show();
    SemFoto->hide();
}

// The product's picture, or the shop's logo when it has none.
void TfrmProdutos::mostraFoto(const QByteArray& imagem) {
    mostraNaCaixa(ImageProd, imagem);
    ImageProd->setVisible(!imagem.isEmpty());
    SemFoto->setVisible(imagem.isEmpty());
}

} // namespace kolva
