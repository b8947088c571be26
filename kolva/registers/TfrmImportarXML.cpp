/*
 * Shows the contents of an NF-e XML file in read-only fields and a product grid. The user picks a
 * file through btImportarXMLArquivo; ImportarXML opens it, hands its bytes to nfe::leNota and,
 * when reading succeeds, mostra copies the note and supplier values into the edits in campos()
 * order and fills one grid row per item. FormCreate empties the grid and sets its headers; it runs
 * at construction and again before each fill, so every import replaces the rows of the previous
 * one.
 */
#include "kolva/registers/TfrmImportarXML.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/nfe_xml.h"
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kolva {

namespace {
const QString Titulo = QStringLiteral("Importação de NFe XML");

// Each field is added as a labelled row of the given form and made read-only, so the values shown
// are only changed by an import.
QLineEdit* campo(QWidget* parent, QFormLayout* form, const char* nome, const QString& rotulo) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    form->addRow(rotulo, e);
    return e;
}
} // namespace

TfrmImportarXML::TfrmImportarXML(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("frmImportarXML"));
    setWindowTitle(Titulo);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(1240, 640);

    auto* nota = new QGroupBox(QStringLiteral("Dados da NFe"), this);
    auto* fNota = new QFormLayout;
    edNatOp = campo(nota, fNota, "edNatOp", QStringLiteral("Natureza de Operação"));
    edNumero = campo(nota, fNota, "edNumero", QStringLiteral("Número"));
    edSerie = campo(nota, fNota, "edSerie", QStringLiteral("Série"));
    edChave = campo(nota, fNota, "edChave", QStringLiteral("Chave de Acesso a NFe"));
    edDataEmissao = campo(nota, fNota, "edDataEmissao", QStringLiteral("Data de Emissão"));
    btImportarXMLArquivo =
        ui::makeButton(nota, "btImportarXMLArquivo", QStringLiteral("Importar XML (Arquivo)"));
    btImportarXMLSite = ui::makeButton(nota, "btImportarXMLSite", QStringLiteral("Importar XML (Site)"));
    auto* botoes = new QVBoxLayout;
    botoes->addWidget(btImportarXMLArquivo);
    botoes->addWidget(btImportarXMLSite);
    botoes->addStretch();
    auto* lNota = new QHBoxLayout(nota);
    lNota->addLayout(fNota, 1);
    lNota->addLayout(botoes);

    auto* forn = new QGroupBox(QStringLiteral("Dados do Fornecedor"), this);
    auto* fEsq = new QFormLayout;
    auto* fDir = new QFormLayout;
    edCNPJ = campo(forn, fEsq, "edCNPJ", QStringLiteral("CPF/CNPJ"));
    edRazaoSocial = campo(forn, fEsq, "edRazaoSocial", QStringLiteral("Razão Social"));
    edFantasia = campo(forn, fEsq, "edFantasia", QStringLiteral("Fantasia"));
    edEndereco = campo(forn, fEsq, "edEndereco", QStringLiteral("Endereço"));
    edNumeroEnd = campo(forn, fEsq, "edNumeroEnd", QStringLiteral("Número"));
    edBairro = campo(forn, fDir, "edBairro", QStringLiteral("Bairro"));
    edCidade = campo(forn, fDir, "edCidade", QStringLiteral("Cidade"));
    edCep = campo(forn, fDir, "edCep", QStringLiteral("Cep"));
    edUF = campo(forn, fDir, "edUF", QStringLiteral("UF"));
    auto* lForn = new QHBoxLayout(forn);
    lForn->addLayout(fEsq, 1);
    lForn->addLayout(fDir, 1);

    auto* produtos = new QGroupBox(QStringLiteral("Produtos"), this);
    // Eight columns: column 0 is narrow and unlabelled, while the item values go into columns 1 to
    // 7.
    grdProdutos = new QTableWidget(0, 8, produtos);
    grdProdutos->setObjectName(QStringLiteral("grdProdutos"));
    grdProdutos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdProdutos->verticalHeader()->hide();
    grdProdutos->setColumnWidth(0, 12);
    grdProdutos->setColumnWidth(1, 110);
    grdProdutos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    (new QVBoxLayout(produtos))->addWidget(grdProdutos);

    auto* root = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(nota, 1);
    topo->addWidget(forn, 1);
    root->addLayout(topo);
    root->addWidget(produtos, 1);

    onClick(btImportarXMLArquivo, [this] { btImportarXMLArquivoClick(); });
    // "Importar XML (Site)" has no action.
    FormCreate();
}

void TfrmImportarXML::FormCreate() {
    grdProdutos->setRowCount(0);
    grdProdutos->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Cód. Prod."), QStringLiteral("Descrição Produto / Serviço"),
         QStringLiteral("Unid."), QStringLiteral("Quant."), QStringLiteral("V. Unit."),
         QStringLiteral("V. Total"), QStringLiteral("ICMS")});
}

// This order must match the value list built in mostra, which pairs the two lists by index.
QList<QLineEdit*> TfrmImportarXML::campos() const {
    return {edNatOp,    edNumero,   edSerie,     edChave,  edDataEmissao, edCNPJ, edRazaoSocial,
            edFantasia, edEndereco, edNumeroEnd, edBairro, edCidade,      edCep,  edUF};
}

void TfrmImportarXML::btImportarXMLArquivoClick() {
    ImportarXML(QString());
}

void TfrmImportarXML::ImportarXML(QString arquivo) {
    ui::Dialogs& d = App::instance().dialogs();
    // An empty path opens a file dialog; cancelling it returns with the display unchanged.
    if (arquivo.isEmpty()) arquivo = d.openFileName(this, Titulo, QStringLiteral("XML (*.xml)"));
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        d.warning(Titulo, QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(arquivo));
        return;
    }
    const nfe::Leitura l = nfe::leNota(f.readAll());
    if (!l.ok) {
        // A read error leaves the fields and rows of the previous import on screen.
        d.error(Titulo, l.erro); // the display keeps what it showed
        return;
    }
    // The fields are filled even when no infNFe data was found, and the warning follows
    // afterwards.
    mostra(l.nota);
    if (!l.temNota) d.warning(Titulo, QStringLiteral("O arquivo não contém os dados de uma NF-e (infNFe)."));
}

void TfrmImportarXML::mostra(const nfe::Nota& n) {
    // Fourteen values in the same order as campos(); the cursor is moved to position 0 so long
    // values show from their start.
    const QStringList valores = {n.natOp,  n.numero,      n.serie,    n.chave,    n.emissao,
                                 n.cnpj,   n.razaoSocial, n.fantasia, n.endereco, n.numeroEndereco,
                                 n.bairro, n.cidade,      n.cep,      n.uf};
    const QList<QLineEdit*> edits = campos();
    for (int i = 0; i < edits.size(); ++i) {
        edits[i]->setText(valores[i]);
        edits[i]->setCursorPosition(0);
    }
    FormCreate();
    // Row count follows the item count; each item's value(c) for c from 0 to 6 goes into column c
    // + 1, leaving column 0 empty.
    grdProdutos->setRowCount(static_cast<int>(n.itens.size()));
    for (int r = 0; r < n.itens.size(); ++r)
        for (int c = 0; c < 7; ++c)
            grdProdutos->setItem(r, c + 1, new QTableWidgetItem(n.itens[r].value(c)));
}

} // namespace kolva
