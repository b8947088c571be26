#include "kolva/reports/TfrmRelEstoqueMinimo.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/sale/caixa_totais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kolva {

using namespace reports;

namespace {

// Each combo starts with a blank entry whose data is a null QVariant, meaning no filter. After it,
// each row of the query adds NOME as text and COD as data.
void fillLookup(QComboBox* box, const db::Sql& sql) {
    box->clear();
    box->addItem(QString(), QVariant());
    db::Query q(App::instance().db(), sql);
    q.exec();
    for (q.first(); !q.eof(); q.next())
        box->addItem(q.str("NOME"), q.value("COD"));
}

} // namespace

TfrmRelEstoqueMinimo::TfrmRelEstoqueMinimo(QWidget* parent) : ReportFrame(parent) {
    setWindowTitle(QStringLiteral("Relatório de Estoque Mínimo"));
    // No period: the files carry the day they are made.
    for (QWidget* w : {static_cast<QWidget*>(cboDataIni), static_cast<QWidget*>(cboDataFim)})
        w->hide();
    // The labels are found by their exact caption text, so they are only hidden while the base
    // frame uses these captions.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == QLatin1String("Data Inicial:") || l->text() == QLatin1String("Data Final:"))
            l->hide();

    cboFornecedor = new QComboBox(body());
    cboFornecedor->setObjectName(QStringLiteral("cboFornecedor"));
    cboCategoria = new QComboBox(body());
    cboCategoria->setObjectName(QStringLiteral("cboCategoria"));
    for (QComboBox* b : {cboFornecedor, cboCategoria})
        b->setMinimumWidth(220);
    chkTodos = new QCheckBox(QStringLiteral("Todos os produtos com fornecedor"), body());
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor:"), body()));
    filtros->addWidget(cboFornecedor);
    filtros->addWidget(new QLabel(QStringLiteral("Categoria:"), body()));
    filtros->addWidget(cboCategoria);
    filtros->addWidget(chkTodos);
    filtros->addStretch();

    // Four columns, matching the four items each row builds in Visualizar.
    model_ = new QStandardItemModel(0, 4, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Fornecedor"),
                                       QStringLiteral("Quant. Estoque"), QStringLiteral("Etoque Mínimo")});
    grdMov = ui::makeGrid(body(), "grdMov", model_);
    grdMov->setColumnWidth(0, 300);
    grdMov->setColumnWidth(1, 220);
    grdMov->horizontalHeader()->setStretchLastSection(true);
    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(filtros);
    box->addWidget(grdMov, 1);
    resize(900, 560);
}

// With no period of its own, the report gives today to the base frame as both its first and last
// day.
QDate TfrmRelEstoqueMinimo::periodIni() const {
    return App::instance().clock().today();
}

void TfrmRelEstoqueMinimo::Novo() {
    model_->removeRows(0, model_->rowCount());
    rows_.reset();
    // Both lists are reloaded on each Novo, so any earlier selection is lost.
    fillLookup(cboFornecedor, "select COD,NOME from fornecedores;");
    fillLookup(cboCategoria, "select COD,NOME from categprod;");
}

void TfrmRelEstoqueMinimo::Visualizar() {
    // The blank entry's empty text becomes a null filter. A supplier or category whose NOME is
    // empty is also treated as no filter.
    const QVariant forn = cboFornecedor->currentText().isEmpty() ? QVariant() : cboFornecedor->currentData();
    const QVariant categ = cboCategoria->currentText().isEmpty() ? QVariant() : cboCategoria->currentData();
    rows_ = lerEstoqueMinimo(App::instance().db(), chkTodos->isChecked(), forn, categ);
    model_->removeRows(0, model_->rowCount());
    // Column indices are found once, before the loop, by name.
    const int nome = rows_->column("NOME"), fornNome = rows_->column("NOMEFORN"),
              quant = rows_->column("QUANT"), min = rows_->column("ESTOQUEMINIMO");
    for (int r = 0; r < rows_->rowCount(); ++r) {
        QList<QStandardItem*> row{new QStandardItem(rows_->value(r, nome).toString()),
                                  new QStandardItem(rows_->value(r, fornNome).toString()),
                                  new QStandardItem(text::floatToStr(sale::moneyOf(rows_->value(r, quant)))),
                                  new QStandardItem(rows_->value(r, min).toString())};
        row[2]->setTextAlignment(Qt::AlignCenter);
        row[3]->setTextAlignment(Qt::AlignCenter);
        model_->appendRow(row);
    }
}

std::unique_ptr<PageReport> TfrmRelEstoqueMinimo::pageReport() {
    return estoqueMinimoPageReport(rows_.get(), logo());
}

void TfrmRelEstoqueMinimo::GeraCupomTermico() {
    auto* termica = App::instance().form<TfrmRelatorioTermicoGeral>();
    // No receipt is made without the thermal form or before a reading.
    if (!termica || !rows_) return;
    // The callback dereferences rows_, which the check above guarantees is set at this point.
    termica->GeraRelatorio(ThermalReport::EstoqueMinimo, [this](const ThermalReportFrame& f) {
        return estoqueMinimoThermalBody(f, *rows_);
    });
}

} // namespace kolva
