/*
 * Reads the stock entry lines of the chosen days with lerEntradaProdutos and copies them into a
 * six-column grid. The same owned table, rows_, then feeds the page report and the thermal
 * receipt, so output reflects the last Visualizar and not the current dates. Novo drops both the
 * grid rows and rows_. pageReport receives rows_.get(), which is null until the first reading.
 */
#include "kolva/reports/TfrmRelEntradaProdutos.h"
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/sale/caixa_totais.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kolva {

using namespace reports;

TfrmRelEntradaProdutos::TfrmRelEntradaProdutos(QWidget* parent) : ReportFrame(parent) {
    setWindowTitle(QStringLiteral("Relatório de Entrada de Produtos"));
    // Six columns, in the same order as the items each row builds in Visualizar.
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Cód."), QStringLiteral("Cod. Barras"),
                                       QStringLiteral("Produto"), QStringLiteral("Data / Hora"),
                                       QStringLiteral("Quant."), QStringLiteral("Usuário")});
    grdEntradaProdutos = ui::makeGrid(body(), "grdEntradaProdutos", model_);
    // Column 0 keeps its default width, and the last column stretches to the grid's edge.
    grdEntradaProdutos->setColumnWidth(1, 130);
    grdEntradaProdutos->setColumnWidth(2, 300);
    grdEntradaProdutos->setColumnWidth(3, 130);
    grdEntradaProdutos->horizontalHeader()->setStretchLastSection(true);
    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grdEntradaProdutos, 1);
    resize(900, 560);
}

void TfrmRelEntradaProdutos::Novo() {
    model_->removeRows(0, model_->rowCount());
    // After this, hasRows is false and GeraCupomTermico does nothing until the next reading.
    rows_.reset();
}

void TfrmRelEntradaProdutos::Visualizar() {
    // Each reading replaces the whole table, and the model is emptied before it is refilled, so no
    // earlier row stays.
    rows_ = lerEntradaProdutos(App::instance().db(), cboDataIni->date(), cboDataFim->date());
    model_->removeRows(0, model_->rowCount());
    for (int r = 0; r < rows_->rowCount(); ++r) {
        // Columns are looked up by name on every row, so the table only has to contain these six
        // names, in any order.
        QList<QStandardItem*> row{
            new QStandardItem(rows_->value(r, rows_->column("CODPERS")).toString()),
            new QStandardItem(rows_->value(r, rows_->column("COD_BARRAS")).toString()),
            new QStandardItem(rows_->value(r, rows_->column("NOME")).toString()),
            new QStandardItem(text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"),
                                                   rows_->value(r, rows_->column("DATA")).toDateTime())),
            new QStandardItem(text::floatToStr(sale::moneyOf(rows_->value(r, rows_->column("QUANTIDADE"))))),
            new QStandardItem(rows_->value(r, rows_->column("USUARIO")).toString())};
        // The date and quantity cells (indices 3 and 4) are centred; the others keep the default
        // alignment.
        row[3]->setTextAlignment(Qt::AlignCenter);
        row[4]->setTextAlignment(Qt::AlignCenter);
        model_->appendRow(row);
    }
}

std::unique_ptr<PageReport> TfrmRelEntradaProdutos::pageReport() {
    return entradaProdutosPageReport(cboDataIni->date(), cboDataFim->date(), rows_.get(), logo());
}

void TfrmRelEntradaProdutos::GeraCupomTermico() {
    auto* termica = App::instance().form<TfrmRelatorioTermicoGeral>();
    // Without the thermal report form, or before any reading, no receipt is made.
    if (!termica || !rows_) return;
    const QDate ini = cboDataIni->date(), fim = cboDataFim->date();
    // ini, fim and rows_ are captured by reference, so the callback is only valid while
    // GeraRelatorio runs.
    termica->GeraRelatorio(ThermalReport::EntradaProdutos, [&](const ThermalReportFrame& f) {
        return entradaProdutosThermalBody(f, ini, fim, *rows_);
    });
}

} // namespace kolva
