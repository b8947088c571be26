/*
 * Reads per-product sums of the items of closed sales in a period, derives a margin per unit and a
 * profit for each product, and prints them as thermal text or as a Letter page report. ler merges
 * the pieces from readPeriodInPieces in a GroupSums keyed on the name's collation weight, then
 * builds the ProdutoConsumido rows and adds up totalLucro. tabela turns those rows back into a
 * table, which the page report owns. Both layouts print the total as the already formatted string
 * they receive, not totalLucro.
 */
#include "kolva/reports/rel_produtos_consumidos.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/report_split.h"
#include "kolva/sale/caixa_totais.h"
#include "kolva/sale/thermal_text.h"
#include <cmath>

namespace kolva::reports {

using report::Item;
using sale::CRLF;
using sale::justl;
using sale::moneyOf;
using text::Currency;

// The quantity is made a whole number from its raw fixed-point value, with std::nearbyint under
// the default to-nearest mode. Each price is then divided by it separately and the two results
// subtracted. Example: preco 10.00, precoCompra 6.00, quant 2.5 gives q = 2 and a margin of 5.00 -
// 3.00 = 2.00. A quant of 3.5 gives q = 4, and 0.4 gives q = 0, which returns a default Currency.
Currency margemPorUnidade(Currency preco, Currency precoCompra, Currency quant) {
    const double whole = std::nearbyint(double(quant.raw()) / double(Currency::Scale)); // halves to even
    const auto q = static_cast<std::int64_t>(whole);
    if (q == 0) return {};
    return preco / q - precoCompra / q;
}

ProdutosConsumidos ProdutosConsumidos::ler(db::Connection& c, const QString& dataIni,
                                           const QString& dataFim) {
    // Pieces of the period at once, each summed per product first, then per name: the names join
    // one row per product, not every line. The pieces' sums are added up per name.
    const auto parts = readPeriodInPieces(
        c,
        "SELECT produtos.NOME,\n WEIGHT_STRING(produtos.NOME AS CHAR(50)) AS PESO,\n"
        " SUM(v.PRECOCOMPRA) PRECOCOMPRA,\n SUM(v.PRECO) PRECO,\n"
        " SUM(v.TOTALQUANT) TOTALQUANT\nFROM (SELECT detmovimento.CODPROD,\n"
        "   SUM(detmovimento.PRECOCOMPRA) PRECOCOMPRA,\n   SUM(detmovimento.PRECOPROD) PRECO,\n"
        "   SUM(detmovimento.QUANT) TOTALQUANT\n FROM movimento\n"
        " INNER JOIN detmovimento ON (detmovimento.CODMOV = movimento.COD)\n"
        " WHERE (movimento.DATAHORA BETWEEN :DataIni AND :DataFim) AND (movimento.ABERTO='N')\n"
        " GROUP BY detmovimento.CODPROD) v\n"
        " LEFT JOIN produtos ON (v.CODPROD = produtos.COD)\n"
        "GROUP BY produtos.NOME",
        dataIni, dataFim);
    // The weight string makes names that compare equal under the collation fall into one key. A
    // name that appears in several pieces therefore ends as one row, with the three amounts
    // summed.
    GroupSums porNome({"NOME", "PRECOCOMPRA", "PRECO", "TOTALQUANT"}, "PESO",
                      {"PRECOCOMPRA", "PRECO", "TOTALQUANT"});
    for (const auto& part : parts)
        porNome.add(*part);
    // The merged table is read below by index 0 to 3, in the order of the first column list: NOME,
    // PRECOCOMPRA, PRECO, TOTALQUANT.
    const std::unique_ptr<report::TableData> t = porNome.byKey();
    ProdutosConsumidos d;
    for (int r = 0; r < t->rowCount(); ++r) {
        ProdutoConsumido p;
        p.nome = t->value(r, 0).toString();
        p.precoCompra = moneyOf(t->value(r, 1));
        p.preco = moneyOf(t->value(r, 2));
        // The quantity is kept as Currency, so fractional quantities keep their decimals.
        p.quant = moneyOf(t->value(r, 3));
        p.margem = margemPorUnidade(p.preco, p.precoCompra, p.quant);
        // Profit is the total sale minus the total purchase, e.g. 10.00 - 6.00 = 4.00, and it
        // accumulates into totalLucro.
        p.lucro = p.preco - p.precoCompra;
        d.totalLucro += p.lucro;
        d.linhas.push_back(p);
    }
    return d;
}

// The column names match the field names used by the page report's listColumns, and the amounts go
// in as doubles.
std::unique_ptr<report::TableData> ProdutosConsumidos::tabela() const {
    auto t = std::make_unique<report::TableData>(
        QStringList{"NOME", "TOTALQUANT", "PRECOCOMPRA", "PRECO", "Margem", "Lucro"});
    for (const ProdutoConsumido& p : linhas)
        t->addRow({p.nome, p.quant.toDouble(), p.precoCompra.toDouble(), p.preco.toDouble(),
                   p.margem.toDouble(), p.lucro.toDouble()});
    return t;
}

// Each product takes three lines: the name cut to 25 characters in 28 - f.r columns with its
// quantity, then purchase and sale price, then margin and profit.
QString produtosConsumidosThermalBody(const ThermalReportFrame& f, const QString& ini, const QString& fim,
                                      const ProdutosConsumidos& d, const QString& total) {
    QString s;
    s += " Data - Hora Inicial  : " + justl(ini, 24 - f.r) + CRLF;
    s += " Data - Hora Final    : " + justl(fim, 24 - f.r) + CRLF;
    s += f.longRule() + CRLF;
    for (const ProdutoConsumido& p : d.linhas) {
        s += " " + justl(sale::leftOf(p.nome, 25), 28 - f.r) +
             justl("Quant.: " + text::floatToStr(p.quant), 10) + CRLF;
        s += " PC:" + justl(money(p.precoCompra), 25) + justl("PV: " + money(p.preco), 10) + CRLF;
        s += " MA:" + justl(money(p.margem), 25) + justl("LU: " + money(p.lucro), 10) + CRLF;
    }
    s += f.longRule() + CRLF;
    // The total is printed as given by the caller, not recomputed from d.
    s += " Total Lucro: " + justl(total, 24 - f.r) + CRLF;
    s += f.longRule() + CRLF;
    return s;
}

// page->own takes over the table built by d.tabela(), so it lives as long as the page report, and
// d is not needed afterwards.
std::unique_ptr<PageReport> produtosConsumidosPageReport(const QString& ini, const QString& fim,
                                                         const QString& total, const ProdutosConsumidos& d,
                                                         const QImage& logo) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    r.paper = report::Paper::Letter;
    const report::Font bold{9, true};
    r.title.height = 70;
    if (!logo.isNull()) r.title.items.push_back(Item::image({0, 0, 90, 60}, logo));
    r.title.items.push_back(
        Item::label({100, 6, 300, 22}, QStringLiteral("Produtos Consumidos"), {16, true}));
    r.title.items.push_back(Item::label({100, 36, 70, 14}, QStringLiteral("Data Inicial:"), bold));
    r.title.items.push_back(Item::label({172, 36, 120, 14}, ini));
    r.title.items.push_back(Item::label({300, 36, 70, 14}, QStringLiteral("Data Final:"), bold));
    r.title.items.push_back(Item::label({372, 36, 120, 14}, fim));
    const Qt::Alignment right = Qt::AlignRight;
    r.sections.push_back(listColumns(r, page->own(d.tabela()),
                                     {{0, 176, "Produtos", "NOME", "", Qt::AlignLeft},
                                      {180, 76, "Quant.", "TOTALQUANT", "#,##0.00", right},
                                      {260, 76, "Preço Compra", "PRECOCOMPRA", "#,##0.00", right},
                                      {340, 76, "Preço Venda", "PRECO", "#,##0.00", right},
                                      {420, 76, "Margem", "Margem", "#,##0.00", right},
                                      {500, 76, "Lucro", "Lucro", "#,##0.00", right}}));
    r.pageFooter.height = 18;
    // The footer carries the print time and the formatted total on every page.
    r.pageFooter.items = {Item::label({0, 2, 120, 12}, QStringLiteral("Relatório emitido em: "), {7}),
                          Item::printDate({120, 2, 150, 12}, QStringLiteral("dd/mm/yyyy hh:nn:ss"), {7}),
                          Item::label({380, 2, 70, 14}, QStringLiteral("Total Lucro:"), bold),
                          Item::label({450, 2, 126, 14}, total, {}, Qt::AlignRight)};
    return page;
}

} // namespace kolva::reports
