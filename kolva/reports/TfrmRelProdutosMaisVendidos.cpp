/*
 * Defines the reading and the A4 page layout of the best-selling products report, and the frame
 * that shows them. lerMaisVendidos reads the period in pieces for one unit, merges the pieces'
 * quantities per description and sorts the result by total, largest first. The frame passes the
 * dates and the typed unit, and copies the resulting two-column table into its grid. Printing
 * reads again, builds the page from the same rows_, stamps the print time and opens the preview.
 * Export and e-mail buttons are hidden.
 */
#include "kolva/reports/TfrmRelProdutosMaisVendidos.h"
#include "kolva/app/app.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/report/ui_preview.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/report_split.h"
#include "kolva/sale/caixa_totais.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kolva {

using namespace reports;
using report::Item;

// The period runs from the start of ini's day to the end of fim's day.
std::unique_ptr<report::TableData> reports::lerMaisVendidos(db::Connection& c, const QDate& ini,
                                                            const QDate& fim, const QString& unidade) {
    // Pieces of the period at once, each summed per product and description first (the unit
    // filter then joins one row per product), then per description; the pieces' sums are added
    // up per description.
    const auto parts = readPeriodInPieces(
        c,
        "SELECT v.descricao, \n              sum(v.QUANT) AS TOTALQUANT,\n"
        "              WEIGHT_STRING(v.descricao AS CHAR(150)) AS PESO\n"
        "FROM (SELECT detmovimento.CODPROD, detmovimento.descricao, sum(detmovimento.QUANT) AS QUANT\n"
        "  FROM movimento\n  INNER JOIN detmovimento\n  ON detmovimento.CODMOV = movimento.COD\n"
        "  where movimento.DATAHORA BETWEEN :DataIni AND :DataFim\n"
        "  group by detmovimento.CODPROD, detmovimento.descricao) v\n"
        "INNER JOIN produtos\nON v.CODPROD = produtos.COD\nwhere produtos.UNIDADE=:Unidade\n"
        "group by v.descricao",
        dayStart(ini), dayEnd(fim), {{QStringLiteral("Unidade"), unidade}});
    // Rows are merged on PESO, the collation weight of the description, so descriptions the
    // database compares as equal add up together; for example, pieces with "Arroz" 3 and "ARROZ" 2
    // under a case-insensitive collation give one row of 5.
    GroupSums porDescricao({"descricao", "TOTALQUANT"}, "PESO", {"TOTALQUANT"});
    for (const auto& part : parts)
        porDescricao.add(*part);
    // Sorting by the summed quantity puts the best-selling product first.
    return porDescricao.bySumDescending("TOTALQUANT");
}

TfrmRelProdutosMaisVendidos::TfrmRelProdutosMaisVendidos(QWidget* parent) : ReportFrame(parent) {
    setWindowTitle(QStringLiteral("Relatório de produtos mais vendidos"));
    // The base frame's date labels are found by their exact text and renamed.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == QLatin1String("Data Inicial:")) l->setText(QStringLiteral("Data/Hora Inicial:"));
        if (l->text() == QLatin1String("Data Final:")) l->setText(QStringLiteral("Data/Hora Final:"));
    }
    btExportar->hide();
    btEnviarEmail->hide();
    cbUnidade = new QComboBox(body());
    cbUnidade->setObjectName(QStringLiteral("cbUnidade"));
    // Because the combo is editable, any typed unit is sent as :Unidade exactly as written, and
    // only products with that UNIDADE are counted.
    cbUnidade->setEditable(true);
    cbUnidade->addItems({QStringLiteral("UN"), QStringLiteral("LT"), QStringLiteral("KG")});
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(new QLabel(QStringLiteral("Unidade:"), body()));
    filtro->addWidget(cbUnidade);
    filtro->addStretch();
    model_ = new QStandardItemModel(0, 2, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Total Vendas")});
    grdMov = ui::makeGrid(body(), "grdMov", model_);
    grdMov->setColumnWidth(0, 450);
    grdMov->horizontalHeader()->setStretchLastSection(true);
    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);
    box->addLayout(filtro);
    box->addWidget(grdMov, 1);
    resize(800, 560);
}

void TfrmRelProdutosMaisVendidos::FormShow() {
    ReportFrame::FormShow();
    // Every time the window is shown, after the base frame's own show, the unit returns to UN.
    cbUnidade->setCurrentText(QStringLiteral("UN"));
}

void TfrmRelProdutosMaisVendidos::Novo() {
    model_->removeRows(0, model_->rowCount());
    rows_.reset();
}

void TfrmRelProdutosMaisVendidos::Visualizar() {
    rows_ = lerMaisVendidos(App::instance().db(), cboDataIni->date(), cboDataFim->date(),
                            cbUnidade->currentText());
    model_->removeRows(0, model_->rowCount());
    for (int r = 0; r < rows_->rowCount(); ++r) {
        // Columns are taken by position: 0 is the description and 1 the summed quantity, as
        // lerMaisVendidos orders them.
        auto* total = new QStandardItem(text::floatToStr(sale::moneyOf(rows_->value(r, 1))));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow({new QStandardItem(rows_->value(r, 0).toString()), total});
    }
}

void TfrmRelProdutosMaisVendidos::btImprimirClick() {
    // Printing always reads again first, so the preview matches the current dates and unit, not an
    // older grid.
    Visualizar();
    grdMov->hide();
    const std::unique_ptr<PageReport> page = pageReport();
    // The summary's printDate item shows this time.
    page->report.printedAt = App::instance().clock().now();
    report::ReportPreview::preview(page->report, windowTitle());
    grdMov->show();
}

std::unique_ptr<PageReport> TfrmRelProdutosMaisVendidos::pageReport() {
    return maisVendidosPageReport(cboDataIni->date(), cboDataFim->date(), rows_.get());
}

std::unique_ptr<PageReport> reports::maisVendidosPageReport(const QDate& ini, const QDate& fim,
                                                            const report::DataSource* rows) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    r.paper = report::Paper::A4;
    const report::Font bold{9, true};
    r.title.height = 64;
    r.title.items = {Item::label({100, 6, 400, 22}, QStringLiteral("Produtos mais vendidos"), {16, true}),
                     Item::label({100, 36, 120, 14}, text::formatDate(ini)),
                     Item::label({230, 36, 120, 14}, text::formatDate(fim))};
    r.pageHeader.height = 18;
    r.pageHeader.items = {
        Item::label({0, 2, 380, 14}, QStringLiteral("Produto"), bold),
        Item::label({390, 2, 160, 14}, QStringLiteral("Quantidade Vendida"), bold, Qt::AlignRight),
        Item::hline(0, 17, 559)};
    report::Section s;
    // The section reads the rows by the field names below, which must match the columns
    // lerMaisVendidos returns.
    s.data = rows;
    s.detail.height = 14;
    s.detail.items = {Item::field({0, 0, 380, 12}, QStringLiteral("descricao")),
                      Item::field({390, 0, 160, 12}, QStringLiteral("TOTALQUANT"), QStringLiteral("#,##0.00"),
                                  {}, Qt::AlignRight)};
    r.sections.push_back(s);
    r.summary.height = 20;
    // The summary is printed once, after the last detail line.
    r.summary.items = {Item::label({0, 4, 130, 12}, QStringLiteral("Relatório impresso em: "), {7}),
                       Item::printDate({130, 4, 200, 12}, QStringLiteral("dd/mm/yyyy hh:nn:ss"), {7})};
    return page;
}

} // namespace kolva
