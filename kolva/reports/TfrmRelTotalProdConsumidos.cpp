/*
 * Builds the window of products consumed in a period and fills it from ProdutosConsumidos::ler.
 * The window holds a six-column grid with a profit total under it. ler keeps the read result in
 * dados_, and the page report and the counter text both reuse it, so they show what was last read.
 * prepareOutput runs ler again before any output. Both outputs take the total label's text as it
 * stands, so after Novo clears the label they show an empty total.
 */
#include "kolva/reports/TfrmRelTotalProdConsumidos.h"
#include "kolva/app/app.h"
#include "kolva/platform/text/format.h"
#include "kolva/platform/ui/dialogs.h"
#include "kolva/platform/ui/widgets.h"
#include "kolva/reports/TfrmRelatorioTermicoGeral.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/ui_hour_edits.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kolva {

using namespace reports;

TfrmRelTotalProdConsumidos::TfrmRelTotalProdConsumidos(QWidget* parent) : ReportFrame(parent) {
    setWindowTitle(QStringLiteral("Relátorio Total de Produtos Consumidos por Período"));
    addHourEdits(*this, edHoraIni, edHoraFim);
    // Zero rows and six columns, matching the six items that each row in ler appends.
    model_ = new QStandardItemModel(0, 6, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Quant."),
                                       QStringLiteral("Preço Compra"), QStringLiteral("Preço Venda"),
                                       QStringLiteral("Margem"), QStringLiteral("Lucro")});
    grdMov = ui::makeGrid(body(), "grdMov", model_);
    grdMov->setColumnWidth(0, 300);
    grdMov->horizontalHeader()->setStretchLastSection(true);
    lblSomaValorLucro = new QLabel(body());
    lblSomaValorLucro->setObjectName(QStringLiteral("lblSomaValorLucro"));
    lblSomaValorLucro->setMinimumWidth(120);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Total Lucro:"), body()));
    total->addWidget(lblSomaValorLucro);
    auto* box = new QVBoxLayout(body());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(grdMov, 1);
    box->addLayout(total);
    resize(900, 560);
}

// Here only the total label is cleared; the grid and dados_ keep the rows last read.
void TfrmRelTotalProdConsumidos::Novo() {
    lblSomaValorLucro->clear();
}

bool TfrmRelTotalProdConsumidos::ler() {
    // An empty result means the period fields gave no period. Then nothing is read, and the grid,
    // dados_ and the total keep their previous contents.
    const auto periodo = periodOf(*this, edHoraIni, edHoraFim);
    if (!periodo) return false;
    dados_ = ProdutosConsumidos::ler(App::instance().db(), periodo->first, periodo->second);
    // Old rows are removed first, so a second read replaces the grid instead of extending it.
    model_->removeRows(0, model_->rowCount());
    for (const ProdutoConsumido& p : dados_.linhas) {
        QList<QStandardItem*> row{new QStandardItem(p.nome),
                                  new QStandardItem(text::floatToStr(p.quant)),
                                  new QStandardItem(money(p.precoCompra)),
                                  new QStandardItem(money(p.preco)),
                                  new QStandardItem(money(p.margem)),
                                  new QStandardItem(money(p.lucro))};
        // Column 0, the name, keeps the default alignment; the five number columns start at index
        // 1 and are right-aligned.
        for (int c = 1; c < row.size(); ++c)
            row[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(row);
    }
    // The total shown comes from dados_.totalLucro, not from summing the grid's profit column.
    lblSomaValorLucro->setText(text::formatFloat(QStringLiteral("R$ ##,###,##0.00"), dados_.totalLucro));
    return true;
}

QString TfrmRelTotalProdConsumidos::labelIni() const {
    return fileDate(cboDataIni->date()) + QStringLiteral(" - ") + edHoraIni->text();
}

QString TfrmRelTotalProdConsumidos::labelFim() const {
    return fileDate(cboDataFim->date()) + QStringLiteral(" - ") + edHoraFim->text();
}

std::unique_ptr<PageReport> TfrmRelTotalProdConsumidos::pageReport() {
    // The page report reads dados_ and the label text as they stand, so it reflects the last
    // successful ler.
    return produtosConsumidosPageReport(labelIni(), labelFim(), lblSomaValorLucro->text(), dados_, logo());
}

void TfrmRelTotalProdConsumidos::GeraCupomTermico() {
    auto* termica = App::instance().form<TfrmRelatorioTermicoGeral>();
    // If the app gives no thermal window, nothing is built.
    if (!termica) return;
    const QString ini = labelIni(), fim = labelFim(), total = lblSomaValorLucro->text();
    // The lambda captures ini, fim and total by reference. That is sound because GeraRelatorio
    // calls the body before it returns.
    termica->GeraRelatorio(ThermalReport::ProdutosConsumidos, [&](const ThermalReportFrame& f) {
        return produtosConsumidosThermalBody(f, ini, fim, dados_, total);
    });
}

} // namespace kolva
