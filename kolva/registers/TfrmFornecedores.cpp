/*
 * Builds the supplier register window and runs its insert, edit and delete cycle against the
 * database. The constructor lays out the edits, the search box and a grid bound to lista_, then
 * wires the buttons and the search edits. btNovoClick is the reset point: it reloads lista_ from
 * fornecedores::ListaSql, clears every edit and puts Modo back to "INCLUIR". A double click or
 * Editar copies the current row into the edits and into carregado_, keeps its key in codCarregado_
 * and sets Modo to "ALTERAR"; btConfirmarClick then compares the edited values with carregado_ to
 * decide which uniqueness queries to run. Inserts, changes and deletes each end by calling
 * btNovoClick.
 */
#include "kolva/registers/TfrmFornecedores.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/cep.h"
#include "kolva/registers/documentos.h"
#include "kolva/registers/ui_mascaras.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolva {

namespace {
// btConfirmarClick compares Modo against these two strings to pick the insert or the change
// branch; any other value makes it do nothing.
const QString ModoIncluir = QStringLiteral("INCLUIR");
const QString ModoAlterar = QStringLiteral("ALTERAR");

// Field names here are what value() and findPrefix look up. The list order gives the grid columns,
// so NOME, the second entry, is column 1, where mostraLinha puts the current index. IE and UF get
// empty headers.
std::vector<ui::GridColumn> colunas() {
    using C = ui::GridColumn;
    return {C::text("COD", "Cód."),
            C::text("NOME", "Nome"),
            C::text("CNPJ", "Cnpj"),
            C::text("IE", ""),
            C::text("END", "Endereço"),
            C::text("COMPL", "Complemento"),
            C::text("NUM", "Número"),
            C::text("BAIRRO", "Bairro"),
            C::text("CEP", "Cep"),
            C::text("CIDADE", "Cidade"),
            C::text("UF", ""),
            C::text("FONE", "Telefone"),
            C::text("FONE2", "Telefone 2"),
            C::text("CEL", "Celular"),
            C::text("EMAIL", "E-Mail"),
            C::text("EMAIL2", "E-Mail 2"),
            C::text("DATA_CADASTRO", "Data de Cadastro"),
            C::text("DEL", "Ativo?")};
}
} // namespace

TfrmFornecedores::TfrmFornecedores(QWidget* parent) : ui::Form(parent), lista_(colunas()) {
    setObjectName(QStringLiteral("frmFornecedores"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedores"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(1000, 660);

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btEditar = ui::makeButton(this, "btEditar", QStringLiteral("Editar"));
    btExcluir = ui::makeButton(this, "btExcluir", QStringLiteral("Excluir"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btSair})
        barra->addWidget(b);
    barra->addStretch();

    auto* dados = new QGroupBox(QStringLiteral("Dados do Cliente"), this);
    // 32767 equals QLineEdit's default maximum length, so the mask, not a length cap, bounds what
    // can be typed here; the same holds for edCep, edFone and edFone2.
    edCnpj = ui::makeEdit(dados, "edCnpj", 32767);
    // A masked edit's displayText carries the mask's separators; dosEdits and btConsultaCepClick
    // strip them with textoMascara before validating or storing.
    ui::mascara(edCnpj, ui::MascaraCnpj);
    edIE = ui::makeEdit<ui::UpperEdit>(dados, "edIE", 20);
    edNome = ui::makeEdit<ui::UpperEdit>(dados, "edNome", 45);
    edEnd = ui::makeEdit<ui::UpperEdit>(dados, "edEnd", 45);
    edNum = ui::makeEdit<ui::UpperEdit>(dados, "edNum", 60);
    edCompl = ui::makeEdit<ui::UpperEdit>(dados, "edCompl", 60);
    edBairro = ui::makeEdit<ui::UpperEdit>(dados, "edBairro", 30);
    edCidade = ui::makeEdit<ui::UpperEdit>(dados, "edCidade", 60);
    edCep = ui::makeEdit(dados, "edCep", 32767);
    ui::mascara(edCep, ui::MascaraCep);
    btConsultaCep = ui::makeButton(dados, "btConsultaCep", QStringLiteral("Consultar CEP"));
    edUF = ui::makeEdit<ui::UpperEdit>(dados, "edUF", 2);
    edUF->setMaximumWidth(60);
    edFone = ui::makeEdit(dados, "edFone", 32767);
    ui::mascara(edFone, ui::MascaraFoneFornecedor);
    edFone2 = ui::makeEdit(dados, "edFone2", 32767);
    ui::mascara(edFone2, ui::MascaraFoneFornecedor);
    edEmail = ui::makeEdit(dados, "edEmail", 45);
    ui::minusculas(edEmail);

    auto* g = new QGridLayout(dados);
    // Puts the label in column col and the widget in col + 1; span lets Nome, End and Email
    // stretch across the right-hand pair of columns.
    const auto add = [&](int row, int col, const QString& rotulo, QWidget* w, int span = 1) {
        g->addWidget(new QLabel(rotulo, dados), row, col);
        g->addWidget(w, row, col + 1, 1, span);
    };
    add(0, 0, QStringLiteral("CNPJ:"), edCnpj);
    add(0, 2, QStringLiteral("IE:"), edIE);
    add(1, 0, QStringLiteral("Nome:"), edNome, 3);
    add(2, 0, QStringLiteral("End:"), edEnd, 3);
    add(3, 0, QStringLiteral("Núm:"), edNum);
    add(3, 2, QStringLiteral("Comp.:"), edCompl);
    add(4, 0, QStringLiteral("Bairro:"), edBairro);
    add(4, 2, QStringLiteral("Cidade:"), edCidade);
    add(5, 0, QStringLiteral("Cep:"), edCep);
    // The CEP button takes column 2 with no label, so the UF label falls in column 3 and its edit
    // in column 4.
    g->addWidget(btConsultaCep, 5, 2);
    add(5, 3, QStringLiteral("UF:"), edUF);
    add(6, 0, QStringLiteral("Fone:"), edFone);
    add(6, 2, QStringLiteral("Fone2:"), edFone2);
    add(7, 0, QStringLiteral("Email:"), edEmail, 3);

    auto* busca = new QGroupBox(QStringLiteral("Buscar Fornecedor"), this);
    edBuscaEmpresa = ui::makeEdit<ui::UpperEdit>(busca, "edBuscaEmpresa", 45);
    edBuscaCnpj = ui::makeEdit(busca, "edBuscaCnpj", 20);
    auto* fb = new QFormLayout(busca);
    fb->addRow(QStringLiteral("Empresa:"), edBuscaEmpresa);
    fb->addRow(QStringLiteral("CNPJ:"), edBuscaCnpj);
    btConfirmar = ui::makeButton(this, "btConfirmar", QStringLiteral("Confirmar Inclusão"));
    btCancelar = ui::makeButton(this, "btCancelar", QStringLiteral("Cancelar"));
    auto* lado = new QVBoxLayout;
    lado->addWidget(busca);
    lado->addStretch();
    lado->addWidget(btConfirmar);
    lado->addWidget(btCancelar);
    auto* topo = new QHBoxLayout;
    topo->addWidget(dados, 3);
    topo->addLayout(lado, 1);

    auto* grupoLista = new QGroupBox(QStringLiteral("Lista de Fornecedores Cadastrados"), this);
    gridFornecedores = ui::makeGrid(grupoLista, "gridFornecedores", &lista_);
    (new QVBoxLayout(grupoLista))->addWidget(gridFornecedores);

    StatusBar1 = ui::makeStatusBar(this);

    auto* root = new QVBoxLayout(this);
    root->addLayout(barra);
    root->addLayout(topo);
    root->addWidget(grupoLista, 1);
    root->addWidget(StatusBar1);

    Modo = ModoIncluir;
    onClick(btNovo, [this] { btNovoClick(); });
    // Editar reuses the double-click handler, so it loads whichever row is current, and does
    // nothing when none is.
    onClick(btEditar, [this] { gridFornecedoresDblClick(); });
    onClick(btExcluir, [this] { btExcluirClick(); });
    onClick(btSair, [this] { btSairClick(); });
    onClick(btConfirmar, [this] { btConfirmarClick(); });
    onClick(btConsultaCep, [this] { btConsultaCepClick(); });
    connect(gridFornecedores, &QAbstractItemView::doubleClicked, this,
            [this] { ui::guarded([this] { gridFornecedoresDblClick(); }); });
    // textEdited fires only on user typing, not on setText or clear, so clearing these boxes in
    // btNovoClick starts no search.
    connect(edBuscaEmpresa, &QLineEdit::textEdited, this,
            [this] { ui::guarded([this] { edBuscaEmpresaKeyUp(); }); });
    connect(edBuscaCnpj, &QLineEdit::textEdited, this,
            [this] { ui::guarded([this] { edBuscaCnpjKeyUp(); }); });
}

// Every show starts in insert mode with a freshly loaded list.
void TfrmFornecedores::FormShow() {
    btNovoClick();
}

// The list is emptied on hide; FormShow reloads it on the next show.
void TfrmFornecedores::FormHide() {
    lista_.clear();
}

// Yields -1 when there is no current index or when it points past the loaded rows, for example
// after FormHide cleared the list.
int TfrmFornecedores::linhaAtual() const {
    const QModelIndex i = gridFornecedores->currentIndex();
    return i.isValid() && i.row() < lista_.rowCount() ? i.row() : -1;
}

// A negative row leaves the grid's current index untouched.
void TfrmFornecedores::mostraLinha(int row) {
    if (row >= 0) gridFornecedores->setCurrentIndex(lista_.index(row, 1));
}

void TfrmFornecedores::TotalFornecedores() {
    StatusBar1->showMessage(QStringLiteral("Fornecedores Cadastrados: ") +
                            QString::number(lista_.rowCount()));
}

void TfrmFornecedores::btNovoClick() {
    Modo = ModoIncluir;
    codCarregado_ = 0;
    // Resetting carregado_ keeps a later change from being compared with a supplier loaded
    // earlier.
    carregado_ = {};
    lista_.load(App::instance().db(), fornecedores::ListaSql);
    mostraLinha(lista_.rowCount() > 0 ? 0 : -1);
    edBuscaEmpresa->clear();
    edBuscaCnpj->clear();
    // The casts give the initializer list one element type, since UpperEdit and QLineEdit pointers
    // are mixed.
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(edCnpj), static_cast<QLineEdit*>(edIE), static_cast<QLineEdit*>(edNome),
          static_cast<QLineEdit*>(edEnd), static_cast<QLineEdit*>(edNum), static_cast<QLineEdit*>(edCompl),
          static_cast<QLineEdit*>(edBairro), static_cast<QLineEdit*>(edCidade), edCep,
          static_cast<QLineEdit*>(edUF), edFone, edFone2, edEmail})
        e->clear();
    btConfirmar->setText(QStringLiteral("Confirmar Inclusão"));
    TotalFornecedores();
    edCnpj->setFocus();
}

void TfrmFornecedores::edBuscaEmpresaKeyUp() {
    // Runs on each keystroke and moves the grid to the row whose NOME starts with the text typed.
    mostraLinha(lista_.findPrefix(QStringLiteral("NOME"), edBuscaEmpresa->text()));
}

void TfrmFornecedores::edBuscaCnpjKeyUp() {
    mostraLinha(lista_.findPrefix(QStringLiteral("CNPJ"), edBuscaCnpj->text()));
}

void TfrmFornecedores::gridFornecedoresDblClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    const auto v = [&](const char* f) { return lista_.value(row, QString::fromLatin1(f)).toString(); };
    Modo = ModoAlterar;
    // The row's key is what altera writes to and what existeOutro excludes when it looks for
    // clashes.
    codCarregado_ = lista_.key(row);
    // Field order must match the Fornecedor aggregate and dosEdits, or values land in the wrong
    // members and every comparison in btConfirmarClick goes wrong.
    carregado_ = {v("CNPJ"), v("IE"),     v("NOME"), v("END"),  v("COMPL"), v("BAIRRO"), v("NUM"),
                  v("UF"),   v("CIDADE"), v("CEP"),  v("FONE"), v("FONE2"), v("EMAIL")};
    // Masked edits are filled through poeTexto rather than setText.
    ui::poeTexto(edCnpj, carregado_.CNPJ);
    edIE->setText(carregado_.IE);
    edNome->setText(carregado_.NOME);
    edEnd->setText(carregado_.END);
    edCompl->setText(carregado_.COMPL);
    edBairro->setText(carregado_.BAIRRO);
    edNum->setText(carregado_.NUM);
    edCidade->setText(carregado_.CIDADE);
    edUF->setText(carregado_.UF);
    ui::poeTexto(edCep, carregado_.CEP);
    ui::poeTexto(edFone, carregado_.FONE);
    ui::poeTexto(edFone2, carregado_.FONE2);
    edEmail->setText(carregado_.EMAIL);
    btConfirmar->setText(QStringLiteral("Confirmar Alteração"));
}

// CNPJ, CEP and both phones are read from displayText and stripped of mask separators, so they
// compare equal with the stored values copied into carregado_.
fornecedores::Fornecedor TfrmFornecedores::dosEdits() const {
    return {documentos::textoMascara(edCnpj->displayText()),
            edIE->text(),
            edNome->text(),
            edEnd->text(),
            edCompl->text(),
            edBairro->text(),
            edNum->text(),
            edUF->text(),
            edCidade->text(),
            documentos::textoMascara(edCep->displayText()),
            documentos::textoMascara(edFone->displayText()),
            documentos::textoMascara(edFone2->displayText()),
            edEmail->text()};
}

void TfrmFornecedores::btConfirmarClick() {
    auto& d = ui::dialogs();
    auto& banco = App::instance().db();
    const fornecedores::Fornecedor f = dosEdits();
    // Checks run in a fixed order: name first, then the CNPJ, and only then the mode-specific
    // steps, so an insert is never attempted with either of them invalid.
    if (f.NOME.isEmpty()) {
        d.warning(QStringLiteral("Cadastro"), QStringLiteral("Preencher o campo NOME!"));
        return;
    }
    // validaCnpj returns an empty string when the CNPJ passes; otherwise the text it returns is
    // shown as the warning.
    const QString erroCnpj = documentos::validaCnpj(f.CNPJ);
    if (!erroCnpj.isEmpty()) {
        d.warning(QStringLiteral("Consulta CPF"), erroCnpj);
        edCnpj->setFocus();
        return;
    }
    if (Modo == ModoIncluir) {
        if (!d.confirm(QStringLiteral("Deseja Confirmar a Inclusão?"))) return;
        fornecedores::inclui(banco, f);
        d.message(QStringLiteral("Cadastro Realizado com Sucesso"));
        btNovoClick();
        return;
    }
    // Without change mode and a loaded key (codCarregado_ > 0) the click ends here with no
    // message.
    if (Modo != ModoAlterar || codCarregado_ <= 0) return;
    const QString titulo = QStringLiteral("Alteração de Cadastro");
    // Each query runs only when the field differs from its stored value, so saving a supplier with
    // just a new phone runs none of the three, and a record never clashes with itself.
    if (f.NOME != carregado_.NOME &&
        fornecedores::existeOutro(banco, QStringLiteral("NOME"), f.NOME, codCarregado_)) {
        d.warning(titulo, QStringLiteral("NOME existente no banco de dados!"));
        return;
    }
    if (f.CNPJ != carregado_.CNPJ &&
        fornecedores::existeOutro(banco, QStringLiteral("CNPJ"), f.CNPJ, codCarregado_)) {
        d.warning(titulo, QStringLiteral("CNPJ existente no banco de dados!"));
        return;
    }
    // An e-mail cleared is no clash with the other suppliers that have none.
    if (f.EMAIL != carregado_.EMAIL && !f.EMAIL.isEmpty() &&
        fornecedores::existeOutro(banco, QStringLiteral("EMAIL"), f.EMAIL, codCarregado_)) {
        d.warning(titulo, QStringLiteral("E-Mail existente no banco de dados!"));
        return;
    }
    if (!d.confirm(QStringLiteral("Deseja Confirmar a Alteração?"))) return;
    fornecedores::altera(banco, codCarregado_, f);
    d.message(QStringLiteral("Dados Atualizados com Sucesso"));
    btNovoClick();
}

void TfrmFornecedores::btExcluirClick() {
    const int row = linhaAtual();
    if (row < 0) return;
    // The key picks the record to delete; the name only goes into the confirmation text.
    const int cod = lista_.key(row);
    const QString nome = lista_.value(row, QStringLiteral("NOME")).toString();
    if (!ui::dialogs().confirm(QStringLiteral("Deseja Realmente Excluir o(a) Fornecedor ") + nome + u'?'))
        return;
    fornecedores::exclui(App::instance().db(), cod);
    ui::dialogs().message(QStringLiteral("Deletado com Sucesso"));
    btNovoClick();
}

void TfrmFornecedores::btSairClick() {
    closeForm();
}

void TfrmFornecedores::btConsultaCepClick() {
    // The CEP is validated unmasked, but the digits sent are cut from the masked text: the first
    // five characters plus three from position 6, so "12345-678" becomes "12345678".
    const QString texto = edCep->displayText();
    const QString erro = documentos::validaCep(documentos::textoMascara(texto));
    if (!erro.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Consulta CEP"), erro);
        return;
    }
    const QString digitos = texto.left(5) + texto.mid(6, 3);
    const auto e = cep::consultaWebService(App::instance().settings(), digitos);
    // An empty result means the lookup failed; the edits are left as they were.
    if (!e) {
        ui::dialogs().warning(QStringLiteral("Consulta CEP"), cep::FalhaConsulta);
        return;
    }
    // Only street, district, city and state are overwritten, in upper case; number and complement
    // keep what was typed.
    edEnd->setText(e->logradouro.toUpper());
    edBairro->setText(e->bairro.toUpper());
    edCidade->setText(e->cidade.toUpper());
    edUF->setText(e->uf.toUpper());
}

} // namespace kolva
