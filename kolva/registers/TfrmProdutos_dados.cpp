// The form pages "Dados Produto" and "Dados Fiscais": fields, the margin rule, loading a
// product into them and reading them back, and the Enter chain.
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/TfrmProdutos.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kolva {

namespace {
const QStringList ItensSTB = {QStringLiteral("T = TRIBUTADO"), QStringLiteral("F = SUBSTITUIÇÃO TRIBUTÁRIA"),
                              QStringLiteral("I = ISENTO"), QStringLiteral("N = NÃO INCIDENCIA"),
                              QStringLiteral("S = TRIBUTADO PARA SERVIÇO")};
const QStringList ItensCSOSN = {
    QStringLiteral("101 - Tributada pelo Simples Nacional com permissão de crédito"),
    QStringLiteral("102 - Tributada pelo Simples Nacional sem permissão de crédito"),
    QStringLiteral("103 - Isenção do ICMS no Simples Nacional para faixa de receita bruta"),
    QStringLiteral(
        "201 - Trib. pelo Simples Nac. com permissão de crédito, cobrança do ICMS por subst. tributária"),
    QStringLiteral(
        "202 - Trib. pelo Simples Nac. sem permissão de crédito e com cobrança do ICMS por subst. trib."),
    QStringLiteral(
        "203 - Isenção do ICMS no Simples Nac. para faixa de receita bruta , cobrança do ICMS por subst. "
        "trib."),
    QStringLiteral("300 - Imune"),
    QStringLiteral("400 - Não tributada pelo Simples Nacional"),
    QStringLiteral(
        "500 - ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação"),
    QStringLiteral("900 - Outros"),
    QString()};

template <typename E> E* edit(QWidget* parent, const char* name, int maxLength) {
    return ui::makeEdit<E>(parent, name, maxLength);
}

ui::NumberEdit* numero(QWidget* parent, const char* name) {
    auto* e = new ui::NumberEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(18);
    return e;
}

QString dinheiro(const QVariant& v) {
    return text::formatFloat(QStringLiteral("#,##0.00"), v.toDouble()); // NULL shows "0,00"
}

// The item that begins with `prefix` + its separator, or -1.
int itemDe(const QComboBox* combo, const QString& valor, int tamanho) {
    if (valor.size() != tamanho) return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemText(i).isEmpty() && combo->itemText(i).left(tamanho) == valor) return i;
    return -1;
}
} // namespace

QWidget* TfrmProdutos::criaDadosProduto() {
    auto* page = new QWidget;
    cboCategProd = new ui::KeyCombo(page);
    cboCategProd->setObjectName(QStringLiteral("cboCategProd"));
    edNome = edit<QLineEdit>(page, "edNome", 35);
    edDescricao = edit<QLineEdit>(page, "edDescricao", 50);
    cboUnidade = new QComboBox(page);
    cboUnidade->setObjectName(QStringLiteral("cboUnidade"));
    cboUnidade->setEditable(true);
    cboUnidade->addItems({QStringLiteral("UN"), QStringLiteral("LT"), QStringLiteral("KG")});
    cboUnidade->lineEdit()->setMaxLength(2);
    edCodBarras = edit<ui::UpperEdit>(page, "edCodBarras", 13);
    btGerarCodigo = ui::makeButton(page, "btGerarCodigo", QStringLiteral("Gerar"));
    edCodPer = edit<ui::UpperEdit>(page, "edCodPer", 13);
    edPrecoCompra = numero(page, "edPrecoCompra");
    edMargemLucro = numero(page, "edMargemLucro");
    edPrecoVenda = numero(page, "edPrecoVenda");
    edPrecoAtacado = numero(page, "edPrecoAtacado");
    edQuant = edit<QLineEdit>(page, "edQuant", 11);
    edQuantMinAtacado = edit<QLineEdit>(page, "edQuantMinAtacado", 15);
    ImageProd = new QLabel(page);
    ImageProd->setObjectName(QStringLiteral("ImageProd"));
    SemFoto = new QLabel(page);
    SemFoto->setObjectName(QStringLiteral("SemFoto"));
    for (QLabel* l : {ImageProd, SemFoto}) {
        l->setFixedSize(140, 140);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
    }
    btCaptura = ui::makeButton(page, "btCaptura", QStringLiteral("Abrir Foto"));

    auto* barras = new QHBoxLayout;
    barras->addWidget(edCodBarras);
    barras->addWidget(btGerarCodigo);
    auto* margem = new QHBoxLayout;
    margem->addWidget(edMargemLucro);
    margem->addWidget(new QLabel(QStringLiteral("%"), page));
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Categoria:"), cboCategProd);
    campos->addRow(QStringLiteral("Nome:"), edNome);
    campos->addRow(QStringLiteral("Descrição:"), edDescricao);
    campos->addRow(QStringLiteral("Unidade:"), cboUnidade);
    campos->addRow(QStringLiteral("Cód. Barras:"), barras);
    campos->addRow(QStringLiteral("Cód. Personal.:"), edCodPer);
    auto* precos = new QFormLayout;
    precos->addRow(QStringLiteral("Preço Compra  R$:"), edPrecoCompra);
    precos->addRow(QStringLiteral("Margem Lucro:"), margem);
    precos->addRow(QStringLiteral("Preço Venda  R$:"), edPrecoVenda);
    precos->addRow(QStringLiteral("Preço Atacado  R$:"), edPrecoAtacado);
    precos->addRow(QStringLiteral("Quant. Min. Estoque:"), edQuant);
    precos->addRow(QStringLiteral("Quant. Min. Atacado:"), edQuantMinAtacado);
    auto* foto = new QVBoxLayout;
    foto->addWidget(ImageProd);
    foto->addWidget(SemFoto);
    foto->addWidget(btCaptura);
    foto->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(campos, 3);
    layout->addLayout(precos, 2);
    layout->addLayout(foto);
    return page;
}

QWidget* TfrmProdutos::criaDadosFiscais() {
    auto* page = new QWidget;
    edICMS = numero(page, "edICMS");
    edNCM = edit<ui::UpperEdit>(page, "edNCM", 10);
    edCodDescricaoNCM = edit<QLineEdit>(page, "edCodDescricaoNCM", 11);
    edCodDescricaoNCM->setReadOnly(true);
    btBuscarNCM = ui::makeButton(page, "btBuscarNCM", QStringLiteral("Localizar NCM"));
    cboSTB = new QComboBox(page);
    cboSTB->setObjectName(QStringLiteral("cboSTB"));
    cboSTB->addItems(ItensSTB);
    edCFOP = edit<ui::UpperEdit>(page, "edCFOP", 10);
    cboCSOSN = new QComboBox(page);
    cboCSOSN->setObjectName(QStringLiteral("cboCSOSN"));
    cboCSOSN->addItems(ItensCSOSN);
    cboCSOSN->setCurrentIndex(-1); // no code until one is chosen
    cboCSOSN->setMinimumContentsLength(30);
    cboCSOSN->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    edCEST = edit<ui::UpperEdit>(page, "edCEST", 10);
    btAbrirCEST = ui::makeButton(page, "btAbrirCEST", QStringLiteral("..."));

    auto* ncm = new QHBoxLayout;
    ncm->addWidget(edNCM);
    ncm->addWidget(edCodDescricaoNCM);
    ncm->addWidget(btBuscarNCM);
    auto* cest = new QHBoxLayout;
    cest->addWidget(edCEST);
    cest->addWidget(btAbrirCEST);
    auto* campos = new QFormLayout(page);
    campos->addRow(QStringLiteral("ICMS:"), edICMS);
    campos->addRow(QStringLiteral("NCM:"), ncm);
    campos->addRow(QStringLiteral("STB:"), cboSTB);
    campos->addRow(QStringLiteral("CFOP:"), edCFOP);
    campos->addRow(QStringLiteral("CSOSN:"), cboCSOSN);
    campos->addRow(QStringLiteral("CEST:"), cest);
    return page;
}

void TfrmProdutos::limpaDados() {
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edNome, edDescricao, edCodBarras, edCodPer, edQuant,
                                                          edQuantMinAtacado, edNCM, edCFOP})
        e->clear();
    QSignalBlocker block(edMargemLucro);
    for (ui::NumberEdit* e : {edICMS, edPrecoCompra, edPrecoVenda, edPrecoAtacado, edMargemLucro})
        e->clearNumber();
    cboSTB->setCurrentIndex(-1);
}

// Loading a product never runs the margin rule: the stored sale price is shown as stored.
void TfrmProdutos::preencheDados(const produtos::ProdutoCarregado& p) {
    QSignalBlocker block(edMargemLucro);
    edNome->setText(p.nome.toString());
    edDescricao->setText(p.descricao.toString());
    edCodBarras->setText(p.codBarras.toString());
    edCodPer->setText(p.codPers.toString());
    edPrecoCompra->setNumber(dinheiro(p.precoCompra));
    edPrecoVenda->setNumber(dinheiro(p.preco));
    edPrecoAtacado->setNumber(dinheiro(p.precoAtacado));
    edMargemLucro->setNumber(dinheiro(p.margem));
    edQuant->setText(p.estoqueMinimo.toString());
    edQuantMinAtacado->setText(p.quantMinAtacado.isNull() ? QString()
                                                          : text::floatToStr(p.quantMinAtacado.toDouble()));
    cboCategProd->setKey(p.codCateg.isNull() ? -1 : p.codCateg.toInt());
    cboUnidade->setCurrentText(p.unidade.toString());
    edICMS->setNumber(dinheiro(p.icms));
    edNCM->setText(p.ncm.toString());
    edCodDescricaoNCM->setText(p.codDescricaoNcm.toString());
    edCFOP->setText(p.cfop.toString());
    edCEST->setText(p.cest.toString());
    cboSTB->setCurrentIndex(itemDe(cboSTB, p.stb.toString(), 1));
    cboCSOSN->setCurrentIndex(itemDe(cboCSOSN, p.csosn.toString(), 3));
}

produtos::DadosProduto TfrmProdutos::dadosDoForm() const {
    produtos::DadosProduto d;
    d.codCateg = cboCategProd->key();
    d.nome = edNome->text();
    d.descricao = edDescricao->text();
    d.unidade = cboUnidade->currentText();
    d.codBarras = edCodBarras->text();
    d.codPers = edCodPer->text();
    d.precoCompra = edPrecoCompra->text();
    d.margem = edMargemLucro->text();
    d.preco = edPrecoVenda->text();
    d.precoAtacado = edPrecoAtacado->text();
    d.estoqueMinimo = edQuant->text();
    d.quantMinAtacado = edQuantMinAtacado->text();
    d.icms = edICMS->text();
    d.ncm = edNCM->text();
    d.codDescricaoNcm = edCodDescricaoNCM->text();
    d.stb = cboSTB->currentText().left(1);
    d.cfop = edCFOP->text();
    d.csosn = cboCSOSN->currentText().left(3);
    d.cest = edCEST->text();
    return d;
}

void TfrmProdutos::edMargemLucroChange() {
    if (const auto preco = produtos::precoComMargem(edPrecoCompra->text(), edMargemLucro->text()))
        edPrecoVenda->setNumber(*preco);
}

// Enter moves along the form; "ICMS:" lies on the fiscal page, so the chain shows that page
// for it and the sales page again after it.
bool TfrmProdutos::proximoCampo(QWidget* atual) {
    const std::vector<QWidget*> cadeia = {cboCategProd,      edNome,         edDescricao,   cboUnidade,
                                          edCodBarras,       edCodPer,       edPrecoCompra, edMargemLucro,
                                          edPrecoVenda,      edPrecoAtacado, edICMS,        edQuant,
                                          edQuantMinAtacado, btCadCli};
    for (size_t i = 0; i + 1 < cadeia.size(); ++i) {
        if (cadeia[i] != atual && !(i == 3 && atual == cboUnidade->lineEdit())) continue;
        QWidget* proximo = cadeia[i + 1];
        PageControl2->setCurrentIndex(proximo == edICMS ? 1 : 0);
        proximo->setFocus();
        return true;
    }
    return false;
}

bool TfrmProdutos::FormKeyDown(QKeyEvent* event) {
    QWidget* foco = focusWidget();
    if (event->key() == Qt::Key_Escape && foco == cboProcuraCategProd) {
        cboProcuraCategProd->setKey(-1);
        controller_.listaPadrao();
        abreLista();
        return true;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    if (foco == edBuscaNCM) {
        btOKNCMClick();
        return true;
    }
    if (foco == edBuscaCEST) {
        btOKCESTClick();
        return true;
    }
    return proximoCampo(foco);
}

} // namespace kolva
