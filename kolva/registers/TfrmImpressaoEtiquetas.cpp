#include "kolva/registers/TfrmImpressaoEtiquetas.h"
#include "kolva/app/app.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/registers/etiquetas.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace kolva {

namespace {
const db::Sql ListaSql = "select COD, SEL, CODPERS, COD_BARRAS, NOME, QUANTIMPR from produtos "
                         "where (TIPO='P') AND (DEL='N') order by NOME ASC";

// The quantity column takes whole numbers from 0 up; anything else is refused before it is
// written.
class ListaEtiquetas : public ui::RowTableModel {
public:
    using ui::RowTableModel::RowTableModel;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (index.column() == TfrmImpressaoEtiquetas::colQuant && role == Qt::EditRole) {
            bool ok = false;
            const int n = value.toString().trimmed().toInt(&ok);
            if (!ok || n < 0) {
                App::instance().dialogs().warning(etiquetas::TituloEtiquetas,
                                                  QStringLiteral("Quantidade inválida!"));
                return false;
            }
            return ui::RowTableModel::setData(index, QString::number(n), role);
        }
        return ui::RowTableModel::setData(index, value, role);
    }
};

std::vector<ui::GridColumn> colunas() {
    return {ui::GridColumn::check(QStringLiteral("SEL"), QString(), QStringLiteral("S"), QStringLiteral("N"))
                .editable("update produtos set SEL=:VALOR where COD=:COD"),
            ui::GridColumn::text(QStringLiteral("CODPERS"), QStringLiteral("Código")),
            ui::GridColumn::text(QStringLiteral("COD_BARRAS"), QStringLiteral("Cód. Barras")),
            ui::GridColumn::text(QStringLiteral("NOME"), QStringLiteral("Nome")),
            ui::GridColumn::number(QStringLiteral("QUANTIMPR"), QStringLiteral("Quant."), QStringLiteral("0"))
                .editable("update produtos set QUANTIMPR=:VALOR where COD=:COD")};
}
} // namespace

TfrmImpressaoEtiquetas::TfrmImpressaoEtiquetas(QWidget* parent)
    : ui::Form(parent), lista_(new ListaEtiquetas(colunas(), this)) {
    setObjectName(QStringLiteral("frmImpressaoEtiquetas"));
    setWindowTitle(etiquetas::TituloEtiquetas);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(760, 560);

    btNovo = ui::makeButton(this, "btNovo", QStringLiteral("Novo"));
    btSair = ui::makeButton(this, "btSair", QStringLiteral("Sair"));
    auto* barra = new QHBoxLayout;
    barra->addWidget(btNovo);
    barra->addWidget(btSair);
    barra->addStretch();

    auto* opcoes = new QGroupBox(QStringLiteral("Opções Impressão"), this);
    edQuant = ui::makeEdit<QLineEdit>(opcoes, "edQuant", 3);
    edQuant->setText(QString::number(etiquetas::PorLinha));
    edQuant->setReadOnly(true);
    edQuant->setMaximumWidth(60);
    btImprimir = ui::makeButton(opcoes, "btImprimir", QStringLiteral("Imprimir Etiquetas"));
    auto* linhaOpcoes = new QHBoxLayout(opcoes);
    linhaOpcoes->addWidget(new QLabel(QStringLiteral("Quantidade por linha:"), opcoes));
    linhaOpcoes->addWidget(edQuant);
    linhaOpcoes->addStretch();
    linhaOpcoes->addWidget(btImprimir);

    auto* procura = new QGroupBox(QStringLiteral("Procura Produtos"), this);
    edBusca = ui::makeEdit<QLineEdit>(procura, "edBusca", 50);
    rbCodBarras = new QRadioButton(QStringLiteral("Cód. Barras"), procura);
    rbCodPers = new QRadioButton(QStringLiteral("Cód. Personalizado"), procura);
    rbNome = new QRadioButton(QStringLiteral("Nome"), procura);
    rbNome->setChecked(true);
    auto* linhaProcura = new QHBoxLayout(procura);
    linhaProcura->addWidget(edBusca, 1);
    for (QRadioButton* rb : {rbCodBarras, rbCodPers, rbNome})
        linhaProcura->addWidget(rb);

    grdTipos = ui::makeGrid(this, "grdTipos", lista_);
    grdTipos->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    grdTipos->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdTipos->setColumnWidth(colSel, 30);
    grdTipos->setColumnWidth(colCodigo, 80);
    grdTipos->setColumnWidth(colCodBarras, 130);
    grdTipos->horizontalHeader()->setSectionResizeMode(colNome, QHeaderView::Stretch);
    grdTipos->setColumnWidth(colQuant, 70);

    auto* root = new QVBoxLayout(this);
    root->addLayout(barra);
    root->addWidget(opcoes);
    root->addWidget(grdTipos, 1);
    root->addWidget(procura);

    onClick(btNovo, [this] { btNovoClick(); });
    onClick(btImprimir, [this] { ImprimeEtiquetes(); });
    onClick(btSair, [this] { closeForm(); });
}

db::Connection& TfrmImpressaoEtiquetas::banco() {
    return App::instance().db();
}

void TfrmImpressaoEtiquetas::FormShow() {
    ui::guarded([this] { btNovoClick(); });
}

void TfrmImpressaoEtiquetas::btNovoClick() {
    // A clearing that failed (a lost write, a row held too long) is told, and the list still
    // opens with what the table holds.
    ui::guarded([this] { etiquetas::limpaSelecao(banco()); });
    lista_->load(banco(), ListaSql);
}

void TfrmImpressaoEtiquetas::ImprimeEtiquetes() {
    const etiquetas::ResultadoLote r = etiquetas::imprimeLote(banco(), etiquetas::lojaDaConfig(banco()));
    if (!r.erro.isEmpty()) {
        // The selection stays as it is, so the batch can be sent again.
        const int linhas = (r.etiquetas + etiquetas::PorLinha - 1) / etiquetas::PorLinha;
        App::instance().dialogs().warning(etiquetas::TituloEtiquetas,
                                          r.erro +
                                              QStringLiteral("\nForam impressas %1 de %2 linhas; a seleção "
                                                             "foi mantida.")
                                                  .arg(r.linhasEnviadas)
                                                  .arg(linhas));
        return;
    }
    lista_->load(banco(), ListaSql);
}

} // namespace kolva
