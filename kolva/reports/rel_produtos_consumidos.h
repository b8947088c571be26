#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include "kolva/reports/page_report.h"
#include "kolva/reports/thermal_report.h"
#include <QImage>
#include <memory>

// The products consumed report: the items of the finished sales of a period, per product.
namespace kolva::reports {

struct ProdutoConsumido {
    QString nome;
    text::Currency quant, precoCompra, preco, margem, lucro;
};

// Margin per unit over the quantity rounded to a whole number (halves to even); none when it
// rounds to 0.
text::Currency margemPorUnidade(text::Currency preco, text::Currency precoCompra, text::Currency quant);

struct ProdutosConsumidos {
    std::vector<ProdutoConsumido> linhas;
    text::Currency totalLucro; // the sum of the rows' profit

    static ProdutosConsumidos ler(db::Connection& connection, const QString& dataIni, const QString& dataFim);
    // NOME, TOTALQUANT, PRECOCOMPRA, PRECO, Margem, Lucro
    std::unique_ptr<report::TableData> tabela() const;
};

// `ini`/`fim` are the page-report labels ("dd-mm-yyyy - hh:mm"); `total` "R$ ##,###,##0.00".
QString produtosConsumidosThermalBody(const ThermalReportFrame& f, const QString& ini, const QString& fim,
                                      const ProdutosConsumidos& dados, const QString& total);
std::unique_ptr<PageReport> produtosConsumidosPageReport(const QString& ini, const QString& fim,
                                                         const QString& total,
                                                         const ProdutosConsumidos& dados, const QImage& logo);

} // namespace kolva::reports
