/*
 * Builds and runs the customer register window: a button bar, a person-type choice, three searches
 * over the customer list, and tabbed pages for the customer's data, account block, addresses and
 * special prices, plus an export panel that starts hidden. btNovoClick is the reset point: it
 * reloads the list, clears every edit and returns to include mode, and it runs on show, on cancel
 * and after each save or delete. Double-clicking a row or pressing Editar copies that row into the
 * edits and sets Modo, codCarregado_ and foneCarregado_. btCadCliClick reads that state to choose
 * between clientes::inclui and clientes::altera. F11 and F12 trigger confirm and cancel from
 * anywhere in the form.
 */
#include "kolva/registers/TfrmClientes.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/picture.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmClientesFones.h"
#include "kolva/registers/ui_mascaras.h"
#include "kolva/shell/TfrmInicial.h"
#include <QBuffer>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kolva {

namespace {
// Modo holds one of these two values, and btCadCliClick compares against them to pick its branch.
const QString ModoIncluir = QStringLiteral("INCLUIR");
const QString ModoAlterar = QStringLiteral("ALTERAR");
const QString CaptionIncluir = QStringLiteral("(F11) Confirmar Inclusão");
// If the recorded text of the birth-date edit equals this blank pattern, btCadCliClick treats the
// date as not given and does not parse it.
const QString DataVazia = QStringLiteral("  /  /    ");

// The order must match ColunaLista (colCod through colCadastro), because the constructor sizes
// grid columns by those enum values; reordering here would size the wrong columns.
std::vector<ui::GridColumn> colunas() {
    using C = ui::GridColumn;
    return {C::text("COD", "Cód."),
            C::text("NOME", "Nome"),
            C::text("PESSOA", "Pessoa"),
            C::text("CPF", "Cpf"),
            C::text("RG", "Rg"),
            C::text("CNPJ", "Cnpj"),
            C::text("IE", "IE"),
            C::text("EMAIL", "E-Mail"),
            C::text("DATA_CADASTRO", "Data de Cadastro"),
            C::number("MONETARIO", "Monetário", "#,##0.00"),
            C::number("LIMITECREDITO", "Limite de Crédito", "#,##0.00")};
}

std::vector<ui::GridColumn> colunasEnderecos() {
    using C = ui::GridColumn;
    return {C::text("END", "Endereço"),  C::text("NUM", "Num."),      C::text("COMPL", "Complemento"),
            C::text("BAIRRO", "Bairro"), C::text("CIDADE", "Cidade"), C::text("UF", "UF"),
            C::text("CEP", "CEP")};
}

std::vector<ui::GridColumn> colunasProdutos() {
    using C = ui::GridColumn;
    return {C::text("NOME", "Produto"), C::number("PRECO", "Valor", "#,##0.00")};
}

// Only the VALOR column is marked editable, and it is handed clientes::ValorProdutoClienteSql; the
// product name stays read-only.
std::vector<ui::GridColumn> colunasPrecos() {
    using C = ui::GridColumn;
    return {C::text("NOME", "Produto"),
            C::number("VALOR", "Valor", "#,##0.00").editable(clientes::ValorProdutoClienteSql)};
}

// Blanks and control characters off both ends.
QString aparaTudo(const QString& s) {
    // Drops every character with code 32 or less from both ends, so line breaks and tabs go as
    // well as spaces; "  obs\r\n\t" becomes "obs", and an all-blank text becomes empty because a
    // reaches b.
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}
} // namespace

// Each of the four models gets its column list here, before any widget uses it, because makeGrid
// binds gridClientes to lista_ immediately.
TfrmClientes::TfrmClientes(QWidget* parent)
    : ui::Form(parent), lista_(colunas()), enderecos_(colunasEnderecos()), produtos_(colunasProdutos()),
      precos_(colunasPrecos()) {
    setObjectName(QStringLiteral("frmClientes"));
    setWindowTitle(QStringLiteral("Cadastro Clientes"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setKeyPreview(true);
    resize(1300, 700);

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btEditar = ui::makeButton(this, "btEditar", QStringLiteral("Editar"));
    btExcluir = ui::makeButton(this, "btExcluir", QStringLiteral("Excluir"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    btExportar = ui::makeButton(this, "btExportar", QStringLiteral("Exportar"));
    btExportar->setToolTip(QStringLiteral("Imprimir Relatório"));
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btSair, btExportar})
        barra->addWidget(b);
    barra->addStretch();

    auto* tipo = new QGroupBox(QStringLiteral("Tipo de Cliente"), this);
    rbFisica = new QRadioButton(QStringLiteral("Fisica"), tipo);
    rbFisica->setObjectName(QStringLiteral("rbFisica"));
    rbJuridica = new QRadioButton(QStringLiteral("Jurídica"), tipo);
    rbJuridica->setObjectName(QStringLiteral("rbJuridica"));
    // Physical person is the starting type; rbFisicaClick at the end of the constructor then sets
    // the matching edit visibility.
    rbFisica->setChecked(true);
    auto* lt = new QHBoxLayout(tipo);
    lt->addWidget(rbFisica);
    lt->addWidget(rbJuridica);

    auto* busca = new QGroupBox(QStringLiteral("Buscar Cliente"), this);
    edCodigo = ui::makeEdit(busca, "edCodigo", 11);
    edBuscaNome = ui::makeEdit<ui::UpperEdit>(busca, "edBuscaNome", 45);
    edBuscaCpf = ui::makeEdit(busca, "edBuscaCpf", 20);
    lbBuscaCpf = new QLabel(QStringLiteral("CPF:"), busca);
    auto* lb = new QHBoxLayout(busca);
    lb->addWidget(new QLabel(QStringLiteral("Código:"), busca));
    lb->addWidget(edCodigo);
    lb->addWidget(new QLabel(QStringLiteral("Nome:"), busca));
    lb->addWidget(edBuscaNome, 2);
    lb->addWidget(lbBuscaCpf);
    lb->addWidget(edBuscaCpf, 1);

    auto* grupoLista = new QGroupBox(QStringLiteral("Lista de Clientes Cadastrados"), this);
    gridClientes = ui::makeGrid(grupoLista, "gridClientes", &lista_);
    // Column indexes come from ColunaLista, which follows the order of colunas().
    gridClientes->setColumnWidth(colCod, 50);
    gridClientes->setColumnWidth(colNome, 220);
    // The documents whole, in their longest written forms, and every caption whole.
    ui::fitColumn(gridClientes, colCpf, QStringLiteral("000.000.000-00"));
    ui::fitColumn(gridClientes, colRg, QStringLiteral("00.000.000-00"));
    ui::fitColumn(gridClientes, colCnpj, QStringLiteral("00.000.000/0000-00"));
    ui::fitColumn(gridClientes, colIE, QStringLiteral("000.000.000.000"));
    // From colEmail to the last column, including the two money columns, there is no sample text,
    // so only the caption sets the width.
    for (int c = colEmail; c < lista_.columnCount(); ++c)
        ui::fitColumn(gridClientes, c, QString());
    (new QVBoxLayout(grupoLista))->addWidget(gridClientes);
    StatusBar1 = ui::makeStatusBar(this);

    // Dados Cliente.
    auto* dados = new QWidget;
    lbDoc1 = new QLabel(QStringLiteral("CPF:"), dados);
    lbDoc2 = new QLabel(QStringLiteral("RG:"), dados);
    edCpf = ui::makeEdit(dados, "edCpf", 14);
    ui::mascara(edCpf, ui::MascaraCpf);
    edRg = ui::makeEdit<ui::UpperEdit>(dados, "edRg", 20);
    edCnpj = ui::makeEdit(dados, "edCnpj", 18);
    ui::mascara(edCnpj, ui::MascaraCnpj);
    edIE = ui::makeEdit<ui::UpperEdit>(dados, "edIE", 20);
    edNome = ui::makeEdit<ui::UpperEdit>(dados, "edNome", 45);
    edDataNasc = ui::makeEdit(dados, "edDataNasc", 10);
    ui::mascara(edDataNasc, ui::MascaraData);
    edDDD = ui::makeEdit(dados, "edDDD", 9);
    edFone = ui::makeEdit(dados, "edFone", 11);
    edLimiteCredito = ui::makeEdit(dados, "edLimiteCredito", 20);
    edEmail = ui::makeEdit(dados, "edEmail", 45);
    ui::minusculas(edEmail);
    memoObs = new QPlainTextEdit(dados);
    memoObs->setObjectName(QStringLiteral("memoObs"));
    memoObs->setTabChangesFocus(true);
    SemFoto = new QLabel(dados);
    SemFoto->setObjectName(QStringLiteral("SemFoto"));
    FotoCliente = new QLabel(dados);
    FotoCliente->setObjectName(QStringLiteral("FotoCliente"));
    // Both labels are 88 by 88 with scaled contents, so any picture is stretched to the same
    // square as the placeholder.
    for (QLabel* l : {SemFoto, FotoCliente}) {
        l->setFixedSize(88, 88);
        l->setScaledContents(true);
        l->setFrameShape(QFrame::Box);
    }
    // SemFoto always shows the placeholder, and FotoCliente shows a real picture; mostraFoto and
    // btCapturaClick keep exactly one of the two visible.
    ui::showPicture(SemFoto, fotoPadrao());
    FotoCliente->hide();
    btCaptura = ui::makeButton(dados, "btCaptura", QStringLiteral("Abrir Foto"));
    btCaptura->setToolTip(QStringLiteral("Carregar Foto"));
    btTelefones = ui::makeButton(dados, "btTelefones", QStringLiteral("Lista de Fones"));
    // The caption changes to "Confirmar Alteração" when a customer is loaded, and btNovoClick
    // restores this include caption.
    btCadCli = ui::makeButton(dados, "btCadCli", CaptionIncluir);
    btCancelar = ui::makeButton(dados, "btCancelar", QStringLiteral("(F12) Cancelar Operação"));

    auto* g = new QGridLayout(dados);
    // CPF and CNPJ share cell (0,1), and RG and IE share (0,3); rbFisicaClick and rbJuridicaClick
    // hide one pair so only one pair occupies those cells at a time.
    g->addWidget(lbDoc1, 0, 0);
    g->addWidget(edCpf, 0, 1);
    g->addWidget(edCnpj, 0, 1);
    g->addWidget(lbDoc2, 0, 2);
    g->addWidget(edRg, 0, 3);
    g->addWidget(edIE, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Nome:"), dados), 1, 0);
    g->addWidget(edNome, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Data Nasc.:"), dados), 2, 0);
    g->addWidget(edDataNasc, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Fone:"), dados), 2, 2);
    auto* fone = new QHBoxLayout;
    edDDD->setMaximumWidth(50);
    fone->addWidget(edDDD);
    fone->addWidget(edFone);
    g->addLayout(fone, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Limite de Crédito:"), dados), 3, 0);
    g->addWidget(edLimiteCredito, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("E-mail:"), dados), 3, 2);
    g->addWidget(edEmail, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("OBS:"), dados), 4, 0, Qt::AlignTop);
    g->addWidget(memoObs, 4, 1, 1, 3);
    auto* foto = new QVBoxLayout;
    foto->addWidget(SemFoto);
    foto->addWidget(FotoCliente);
    foto->addWidget(btCaptura);
    foto->addWidget(new QLabel(QStringLiteral("Tam. 88x88 (png)"), dados));
    foto->addWidget(btTelefones);
    foto->addStretch();
    g->addLayout(foto, 0, 4, 5, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btCadCli);
    botoes->addWidget(btCancelar);
    g->addLayout(botoes, 5, 0, 1, 5);

    // Outros dados.
    auto* outros = new QWidget;
    cbContaBloqueada = new QCheckBox(QStringLiteral("Conta Bloqueada"), outros);
    cbContaBloqueada->setObjectName(QStringLiteral("cbContaBloqueada"));
    memoMotivo = new QPlainTextEdit(outros);
    memoMotivo->setObjectName(QStringLiteral("memoMotivo"));
    // This second confirm button lets the user save from the Outros dados page; at 319 it is wired
    // to the same btCadCliClick as btCadCli.
    btCadCli2 = ui::makeButton(outros, "btCadCli2", CaptionIncluir);
    btCancelar2 = ui::makeButton(outros, "btCancelar2", QStringLiteral("(F12) Cancelar Operação"));
    auto* lo = new QVBoxLayout(outros);
    lo->addWidget(cbContaBloqueada);
    lo->addWidget(new QLabel(QStringLiteral("Motivo:"), outros));
    lo->addWidget(memoMotivo, 1);
    auto* botoes2 = new QHBoxLayout;
    botoes2->addStretch();
    botoes2->addWidget(btCadCli2);
    botoes2->addWidget(btCancelar2);
    lo->addLayout(botoes2);

    pageClientes = new QTabWidget(this);
    pageClientes->setObjectName(QStringLiteral("pageClientes"));
    pageClientes->addTab(dados, QStringLiteral("Dados Cliente"));
    pageClientes->addTab(outros, QStringLiteral("Outros dados"));
    pageClientes->addTab(criaPaginaEnderecos(), QStringLiteral("Endereços"));
    pageClientes->addTab(criaPaginaPrecos(), QStringLiteral("Valor diferenciado produtos"));

    panelExport = new QGroupBox(QStringLiteral("Exportar para:"), this);
    panelExport->setObjectName(QStringLiteral("panelExport"));
    btExportExcel = ui::makeButton(panelExport, "btExportExcel", QStringLiteral("Excel"));
    btExportPDF = ui::makeButton(panelExport, "btExportPDF", QStringLiteral("PDF"));
    btFecharExport = ui::makeButton(panelExport, "AdvOfficeImage2", QStringLiteral("X"));
    btFecharExport->setFixedWidth(24);
    auto* le = new QHBoxLayout(panelExport);
    le->addWidget(btExportExcel);
    le->addWidget(btExportPDF);
    le->addWidget(btFecharExport);
    // The panel sits in the top bar but stays hidden until something shows it; btNovoClick and the
    // X button hide it again.
    panelExport->hide();
    barra->addWidget(panelExport);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(tipo);
    esquerda->addWidget(busca);
    esquerda->addWidget(grupoLista, 1);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda, 1);
    corpo->addWidget(pageClientes, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(barra);
    root->addLayout(corpo, 1);
    root->addWidget(StatusBar1);

    // Starting in include mode matches the captions set above, before FormShow runs btNovoClick.
    Modo = ModoIncluir;
    onClick(btNovo, [this] { btNovoClick(); });
    // Editar does exactly what a double-click on the grid does, loading the current row.
    onClick(btEditar, [this] { gridClientesDblClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btSair, [this] { btSairClick(); });
    onClick(btExportar, [this] { btExportarClick(); });
    onClick(btFecharExport, [this] { panelExport->hide(); });
    for (QPushButton* b : {btCadCli, btCadCli2})
        onClick(b, [this] { btCadCliClick(); });
    // Cancelling is a full reset through btNovoClick, so any edits in progress are dropped and
    // Modo goes back to include.
    for (QPushButton* b : {btCancelar, btCancelar2})
        onClick(b, [this] { btNovoClick(); });
    onClick(btCaptura, [this] { btCapturaClick(); });
    onClick(btTelefones, [this] { btTelefonesClick(); });
    connect(rbFisica, &QRadioButton::clicked, this, [this] { rbFisicaClick(); });
    connect(rbJuridica, &QRadioButton::clicked, this, [this] { rbJuridicaClick(); });
    connect(gridClientes, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { ui::guarded([this, i] { gridClientesClickCell(i.row()); }); });
    connect(gridClientes, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { gridClientesDblClick(); }); });
    // Each search reacts to every text change, including text set by code.
    connect(edCodigo, &QLineEdit::textChanged, this, [this] { edCodigoChange(); });
    connect(edBuscaNome, &QLineEdit::textChanged, this, [this] { edBuscaNomeChange(); });
    connect(edBuscaCpf, &QLineEdit::textChanged, this, [this] { edBuscaCpfChange(); });
    // textEdited fires only for typing, not for setText, so the reformatting inside edFoneKeyUp
    // does not trigger itself again.
    connect(edFone, &QLineEdit::textEdited, this, [this] { edFoneKeyUp(); });

    // Enter chain of the customer pages.
    const auto enter = [this](QLineEdit* de, QWidget* para) {
        connect(de, &QLineEdit::returnPressed, this, [para] { para->setFocus(); });
    };
    enter(edCpf, edRg);
    enter(edRg, edNome);
    enter(edCnpj, edIE);
    enter(edIE, edNome);
    enter(edNome, edDataNasc);
    enter(edDataNasc, edFone);
    enter(edDDD, edLimiteCredito);
    enter(edFone, edLimiteCredito);
    enter(edLimiteCredito, edEmail);
    ligaEnderecos();
    // This runs last so the document edits, labels and tab order start in the physical-person
    // layout.
    rbFisicaClick();
}

// Built once on first call as a function-local static: a light grey square with a darker head
// circle and a larger shoulder circle that runs off the bottom edge (50 + 60 > 88), encoded as
// PNG. The same bytes are shown in SemFoto and stored for customers saved without a picture.
QByteArray TfrmClientes::fotoPadrao() {
    static const QByteArray png = [] {
        QImage img(88, 88, QImage::Format_RGB32);
        img.fill(QColor(230, 230, 230));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(160, 160, 160));
        p.drawEllipse(QRectF(29, 14, 30, 30));
        p.drawEllipse(QRectF(14, 50, 60, 60));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

// Returns -1 when the grid has no valid current index or when that index lies past the model's
// rows, for example after the list reloads with fewer rows.
int TfrmClientes::linhaAtual() const {
    const QModelIndex i = gridClientes->currentIndex();
    return i.isValid() && i.row() < lista_.rowCount() ? i.row() : -1;
}

// The code comes from lista_.key for the current row, and it is 0 when no row is current.
int TfrmClientes::codAtual() const {
    const int row = linhaAtual();
    return row < 0 ? 0 : lista_.key(row);
}

// Negative rows are ignored, so callers can pass a failed search result as is; the selection goes
// to the NOME cell of the row.
void TfrmClientes::mostraLinha(int row) {
    if (row >= 0) gridClientes->setCurrentIndex(lista_.index(row, colNome));
}

// Empty bytes mean no picture, so the placeholder label is shown and FotoCliente is hidden.
void TfrmClientes::mostraFoto(const QByteArray& foto) {
    const bool tem = !foto.isEmpty();
    if (tem) ui::showPicture(FotoCliente, foto);
    FotoCliente->setVisible(tem);
    SemFoto->setVisible(!tem);
}

// The value comes from TfrmInicial's QueryConfig when that form exists and its query is open;
// otherwise it is read from the config table, and it is empty when that table has no row.
QString TfrmClientes::dddPadrao() const {
    if (auto* inicial = App::instance().form<TfrmInicial>(); inicial && inicial->QueryConfig.isOpen())
        return inicial->QueryConfig.str(QStringLiteral("DDDPADRAO"));
    db::Query q(App::instance().db(), "select DDDPADRAO from config");
    q.exec();
    return q.isEmpty() ? QString() : q.str(QStringLiteral("DDDPADRAO"));
}

// Every time the form is shown it starts clean in include mode with a freshly loaded list.
void TfrmClientes::FormShow() {
    btNovoClick();
}

// The four models are emptied on hide; the customer list loads again on the next show through
// btNovoClick.
void TfrmClientes::FormHide() {
    lista_.clear();
    enderecos_.clear();
    precos_.clear();
    produtos_.clear();
}

void TfrmClientes::TotalClientes() {
    StatusBar1->showMessage(QStringLiteral("Clientes Cadastrados: ") + QString::number(lista_.rowCount()));
}

// Order matters: the list is reloaded before row 0 is selected, and codListas_ is set to 0
// together with clearing the address and price models, so the next double-click reloads them for
// whichever customer is chosen.
void TfrmClientes::btNovoClick() {
    panelExport->hide();
    gridClientes->show();
    pageClientes->setCurrentIndex(0);
    lista_.load(App::instance().db(), clientes::ListaSql);
    mostraLinha(lista_.rowCount() > 0 ? 0 : -1);
    codListas_ = 0;
    enderecos_.clear();
    produtos_.clear();
    precos_.clear();
    for (QLineEdit* e : {edCodigo, static_cast<QLineEdit*>(edBuscaNome), edBuscaCpf, edCpf,
                         static_cast<QLineEdit*>(edRg), edCnpj, static_cast<QLineEdit*>(edIE),
                         static_cast<QLineEdit*>(edNome), edDataNasc, edFone, edEmail, edLimiteCredito})
        e->clear();
    memoObs->clear();
    memoMotivo->clear();
    limpaEnderecos();
    edProcuraProduto->clear();
    cbContaBloqueada->setChecked(false);
    fotoEscolhida_.clear();
    mostraFoto({});
    // The DDD is prefilled with the configured default instead of being left blank like the other
    // edits.
    edDDD->setText(dddPadrao());
    btCadCli->setText(CaptionIncluir);
    btCadCli2->setText(CaptionIncluir);
    // Resetting codEnderecoCarregado_ and the address caption returns the address page to include
    // mode along with the customer.
    btConfirmaEndereco->setText(CaptionIncluir);
    codEnderecoCarregado_ = 0;
    Modo = ModoIncluir;
    codCarregado_ = 0;
    foneCarregado_ = {};
    TotalClientes();
    // The person-type radio is not reset, so focus goes to the document edit of the type still
    // chosen.
    if (rbFisica->isChecked())
        edCpf->setFocus();
    else
        edCnpj->setFocus();
}

// Shows CPF and RG, hides CNPJ and IE, and rebuilds the tab order through the visible pair so Tab
// skips the hidden edits.
void TfrmClientes::rbFisicaClick() {
    rbFisica->setChecked(true);
    edCpf->show();
    edRg->show();
    edCnpj->hide();
    edIE->hide();
    setTabOrder(edCpf, edRg);
    setTabOrder(edRg, edNome);
    lbDoc1->setText(QStringLiteral("CPF:"));
    lbDoc2->setText(QStringLiteral("RG:"));
    lbBuscaCpf->setText(QStringLiteral("CPF:"));
    edBuscaCpf->show();
    edCpf->setFocus();
}

// The mirror of rbFisicaClick; it also hides the document search edit, so in this mode the list
// can be searched only by code and name.
void TfrmClientes::rbJuridicaClick() {
    rbJuridica->setChecked(true);
    edCnpj->show();
    edIE->show();
    edCpf->hide();
    edRg->hide();
    setTabOrder(edCnpj, edIE);
    setTabOrder(edIE, edNome);
    lbDoc1->setText(QStringLiteral("CNPJ:"));
    lbDoc2->setText(QStringLiteral("IE:"));
    lbBuscaCpf->setText(QStringLiteral("CNPJ:"));
    edBuscaCpf->hide();
    edCnpj->setFocus();
}

// Empty text does nothing, and a search with no match leaves the current selection where it was.
void TfrmClientes::edCodigoChange() {
    if (!edCodigo->text().isEmpty()) {
        const int row = lista_.findPrefix(QStringLiteral("COD"), edCodigo->text());
        if (row >= 0) mostraLinha(row);
    }
}

void TfrmClientes::edBuscaNomeChange() {
    if (!edBuscaNome->text().isEmpty()) {
        const int row = lista_.findPrefix(QStringLiteral("NOME"), edBuscaNome->text());
        if (row >= 0) mostraLinha(row);
    }
}

void TfrmClientes::edBuscaCpfChange() {
    if (!edBuscaCpf->text().isEmpty()) {
        const int row = lista_.findPrefix(QStringLiteral("CPF"), edBuscaCpf->text());
        if (row >= 0) mostraLinha(row);
    }
}

// The text is rewritten only when clientes::mascaraFone changes it, and the cursor is always moved
// to the end, so typing continues after the mask.
void TfrmClientes::edFoneKeyUp() {
    const QString t = clientes::mascaraFone(edFone->text());
    if (t != edFone->text()) edFone->setText(t);
    edFone->setCursorPosition(static_cast<int>(edFone->text().size()));
}

// Does nothing without a current row. Otherwise it switches to ALTERAR with the row's key in
// codCarregado_ before filling the edits from the row's fields by name.
void TfrmClientes::gridClientesDblClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    auto& banco = App::instance().db();
    const auto v = [&](const char* f) { return lista_.value(row, QString::fromLatin1(f)); };
    Modo = ModoAlterar;
    codCarregado_ = lista_.key(row);
    const QString pessoa = v("PESSOA").toString();
    // A PESSOA value matching neither constant leaves the current type and layout unchanged.
    if (pessoa == clientes::Fisica)
        rbFisicaClick();
    else if (pessoa == clientes::Juridica)
        rbJuridicaClick();
    ui::poeTexto(edCpf, v("CPF").toString());
    edRg->setText(v("RG").toString());
    ui::poeTexto(edCnpj, v("CNPJ").toString());
    edIE->setText(v("IE").toString());
    edNome->setText(v("NOME").toString());
    const QDate nasc = v("DATANASC").toDate();
    // An empty or invalid stored date clears the edit, which btCadCliClick then reads as the blank
    // pattern.
    if (nasc.isValid())
        edDataNasc->setText(text::formatDate(nasc));
    else
        edDataNasc->clear();
    edEmail->setText(v("EMAIL").toString());
    memoObs->setPlainText(v("OBS").toString());
    edLimiteCredito->setText(
        text::formatFloat(QStringLiteral("##,###,##0.00"), text::Currency(v("LIMITECREDITO").toDouble())));
    // The picture and first phone are read from the database, not from the list; foneCarregado_ is
    // kept so btCadCliClick can tell an unchanged phone apart and reuse its COD.
    mostraFoto(clientes::foto(banco, codCarregado_));
    foneCarregado_ = clientes::primeiroFone(banco, codCarregado_);
    edDDD->setText(foneCarregado_.DDD);
    edFone->setText(foneCarregado_.FONE);
    cbContaBloqueada->setChecked(v("CONTABLOQ").toString() == QLatin1String("S"));
    memoMotivo->setPlainText(v("MOTIVOBLOQ").toString());
    btCadCli->setText(QStringLiteral("Confirmar Alteração"));
    btCadCli2->setText(QStringLiteral("Confirmar Alteração"));
    // The addresses and special prices reload only when a different customer is loaded; loading
    // the same customer again keeps the lists.
    if (codListas_ != codCarregado_) carregaListas(codCarregado_);
}

// A cancelled dialog returns early. Only the file path is kept in fotoEscolhida_; the bytes are
// read again from disk at save time.
void TfrmClientes::btCapturaClick() {
    const QString arquivo =
        ui::dialogs().openFileName(this, QStringLiteral("Abrir Foto"), QStringLiteral("PNG (*.png)"));
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::dialogs().warning(QStringLiteral("Cadastro"), QStringLiteral("Não foi possível abrir a foto!"));
        return;
    }
    const QByteArray bytes = f.readAll();
    fotoEscolhida_ = arquivo;
    ui::showPicture(FotoCliente, bytes);
    FotoCliente->show();
    SemFoto->hide();
}

// Checks run in a fixed order, each stopping at the first failure: name present, birth date valid,
// credit limit parsed, and credit limit within the range of the LIMITECREDITO column. Only after
// these does it build the record and branch on Modo.
void TfrmClientes::btCadCliClick() {
    auto& d = ui::dialogs();
    auto& banco = App::instance().db();
    const QString cadastro = QStringLiteral("Cadastro");
    if (edNome->text().isEmpty()) {
        d.warning(cadastro, QStringLiteral("Preencher o campo NOME!"));
        return;
    }
    clientes::Cliente c;
    const QString dataTexto = ui::textoGravado(edDataNasc);
    if (dataTexto != DataVazia) {
        c.DATANASC = text::parseDate(dataTexto);
        // The date is parsed only when it differs from the blank pattern; a partly typed date such
        // as "31/02/20  " fails here and sends focus back to the edit.
        if (!c.DATANASC) {
            d.warning(cadastro, QStringLiteral("Data de Nascimento Inválida!"));
            pageClientes->setCurrentIndex(0);
            edDataNasc->setFocus();
            return;
        }
    }
    const auto limite = clientes::limiteCredito(edLimiteCredito->text());
    if (!limite) {
        d.warning(cadastro, QStringLiteral("Limite de crédito inválido!"));
        pageClientes->setCurrentIndex(0);
        edLimiteCredito->setFocus();
        return;
    }
    // outOfColumnRange yields a message only when the limit does not fit the LIMITECREDITO column,
    // and that message is shown as is.
    if (const auto fora =
            db::outOfColumnRange(banco, QStringLiteral("clientes"), QStringLiteral("LIMITECREDITO"), *limite,
                                 QStringLiteral("Limite de Crédito"))) {
        d.warning(cadastro, *fora);
        pageClientes->setCurrentIndex(0);
        edLimiteCredito->setFocus();
        return;
    }
    c.PESSOA = rbFisica->isChecked() ? clientes::Fisica : clientes::Juridica;
    c.CPF = ui::textoGravado(edCpf);
    c.RG = edRg->text();
    c.CNPJ = ui::textoGravado(edCnpj);
    c.IE = edIE->text();
    c.NOME = edNome->text();
    c.EMAIL = edEmail->text();
    // Only OBS is trimmed; MOTIVOBLOQ is stored exactly as typed.
    c.OBS = aparaTudo(memoObs->toPlainText());
    c.LIMITECREDITO = *limite;
    c.CONTABLOQ = cbContaBloqueada->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    c.MOTIVOBLOQ = memoMotivo->toPlainText();
    // A picture chosen but unreadable at save time aborts the whole save. If no picture was
    // chosen, FOTOCLIENTE stays unset here.
    if (!fotoEscolhida_.isEmpty()) {
        QFile f(fotoEscolhida_);
        if (!f.open(QIODevice::ReadOnly)) {
            d.warning(cadastro, QStringLiteral("Não foi possível abrir a foto!"));
            return;
        }
        c.FOTOCLIENTE = f.readAll();
    }
    const QString fone = edFone->text();
    // Inclusion: a duplicate phone is refused before the confirmation question, and the
    // placeholder picture fills in for a missing one.
    if (Modo == ModoIncluir) {
        if (!fone.isEmpty() && clientes::foneExiste(banco, fone)) {
            d.warning(cadastro, QStringLiteral("TELEFONE existente no banco de dados!"));
            return;
        }
        if (!d.question(QStringLiteral("Cadastro de Cliente"),
                        QStringLiteral("Deseja Confirmar a Inclusão?")))
            return;
        if (!c.FOTOCLIENTE) c.FOTOCLIENTE = fotoPadrao();
        std::optional<clientes::Endereco> endereco;
        // An address is saved with the customer only when the street edit on the address page is
        // filled; the new phone gets COD 0.
        if (!edEndereco->text().isEmpty())
            endereco = clientes::Endereco{
                edEndereco->text(), edComplemento->text(), edBairro->text(), edNumero->text(),
                edUF->text(),       edCidade->text(),      edCEP->text(),    memoReferencia->toPlainText()};
        std::optional<clientes::Fone> novoFone;
        if (!fone.isEmpty()) novoFone = clientes::Fone{0, edDDD->text(), fone};
        clientes::inclui(banco, c, App::instance().clock().now().date(), endereco, novoFone);
        d.information(QStringLiteral("Cadastro Clientes"), QStringLiteral("Cliente cadastrado com sucesso!"));
        btNovoClick();
        return;
    }
    // Any other Modo, or ALTERAR without a loaded customer, makes the button do nothing.
    if (Modo != ModoAlterar || codCarregado_ <= 0) return;
    // The duplicate check is skipped when the phone equals the loaded one, so a customer's own
    // number is not refused: loaded "99887766" and still "99887766" means no lookup.
    if (fone != foneCarregado_.FONE && !fone.isEmpty() && clientes::foneExiste(banco, fone)) {
        d.warning(QStringLiteral("Alteração de Cadastro"),
                  QStringLiteral("TELEFONE existente no banco de dados!"));
        return;
    }
    if (!d.confirm(QStringLiteral("Deseja Confirmar a Alteração?"))) return;
    std::optional<clientes::Fone> novoFone;
    // The loaded phone's COD is passed so altera can target that phone; an empty phone edit passes
    // no phone at all.
    if (!fone.isEmpty()) novoFone = clientes::Fone{foneCarregado_.COD, edDDD->text(), fone};
    clientes::altera(banco, codCarregado_, c, novoFone);
    d.information(QStringLiteral("Cadastro Clientes"), QStringLiteral("Cliente editado com sucesso!"));
    btNovoClick();
}

void TfrmClientes::btExcluirClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    const int cod = lista_.key(row);
    // A negative MONETARIO balance blocks deletion; for example -15.50 is refused, while 0 or a
    // positive balance goes on to the confirmation.
    if (lista_.value(row, QStringLiteral("MONETARIO")).toDouble() < 0) {
        ui::dialogs().information(
            QStringLiteral("Exclusão de Cliente"),
            QStringLiteral("Cliente não pode ser excluído pois existem débitos em seu nome!"));
        return;
    }
    const QString nome = lista_.value(row, QStringLiteral("NOME")).toString();
    if (!ui::dialogs().confirm(QStringLiteral("Deseja Realmente Excluir o(a) Cliente ") + nome + u'?'))
        return;
    clientes::exclui(App::instance().db(), cod);
    ui::dialogs().message(QStringLiteral("Deletado com Sucesso"));
    btNovoClick();
}

void TfrmClientes::btSairClick() {
    closeForm();
}

// Uses the list's current row, not codCarregado_, so the phones shown can belong to a customer
// other than the one being edited.
void TfrmClientes::btTelefonesClick() {
    const int cod = codAtual();
    if (cod <= 0) return;
    if (auto* fones = App::instance().form<TfrmClientesFones>()) fones->mostra(cod);
}

// F11 and F12 return true so the key is consumed after running confirm or cancel; every other key
// returns false.
bool TfrmClientes::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11) {
        ui::guarded([this] { btCadCliClick(); });
        return true;
    }
    if (event->key() == Qt::Key_F12) {
        ui::guarded([this] { btNovoClick(); });
        return true;
    }
    return false;
}

} // namespace kolva
