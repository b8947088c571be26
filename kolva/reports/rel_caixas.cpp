/*
 * Reads the data of a list of cash registers and turns it into the counter-printer text and the
 * Letter page report. CaixaDados::ler splits the register list into pieces read on parallel
 * connections; each piece sums its sales per product and per payment form. One more read takes the
 * registers' own lines, and the pieces' rows are then merged on their PESO column.
 * caixaThermalBody and caixaPageReport only lay out what ler and the caller's CaixaLabels give.
 * The page report points into CaixaDados's tables without owning them.
 */
#include "kolva/reports/rel_caixas.h"
#include "kolva/platform/db/parallel.h"
#include "kolva/platform/text/format.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/report_split.h"
#include "kolva/sale/thermal_text.h"

namespace kolva::reports {

using report::Item;
using sale::bindInList;
using sale::CRLF;
using sale::justl;
using sale::justr;
using sale::sqlInList;

namespace {

// The query text is head, then the placeholder list for caixas.size() items, then tail. bindInList
// then binds the register codes to those placeholders.
std::unique_ptr<report::TableData> rows(db::Connection& c, const db::Sql& head, const QList<int>& caixas,
                                        const db::Sql& tail) {
    db::Query q(c, head + sqlInList(int(caixas.size())) + tail);
    bindInList(q, caixas);
    q.exec();
    return tableOf(q);
}

} // namespace

CaixaDados CaixaDados::ler(db::Connection& c, const QList<int>& caixas) {
    // The sales' sums run in pieces of the register list at once and are added up (per name and
    // per form of payment); the register's own lines, which are few, beside them.
    const auto pieces = splitList(caixas, db::readersAtOnce());
    struct Part {
        sale::CaixaTotais totais;
        std::unique_ptr<report::TableData> produtos, pagamentos;
    };
    // One slot per piece, sized before the reads start. Each read writes only parts[i] or, for the
    // last read, d's three detcaixa tables, so no two reads write the same object.
    std::vector<Part> parts(pieces.size());
    CaixaDados d;
    std::vector<std::function<void(db::Connection&)>> reads;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        reads.push_back([&, i](db::Connection& own) {
            Part p;
            p.totais = sale::CaixaTotais::ler(own, pieces[i]);
            // Summed per product first, then per name.
            p.produtos = rows(own,
                              "SELECT produtos.NOME\n     , sum(v.QUANT) AS SomaQuant\n"
                              "     , sum(v.PRECOPROD) AS SomaPreco\n"
                              "     , WEIGHT_STRING(produtos.NOME AS CHAR(50)) AS PESO\nFROM\n"
                              "  (SELECT detmovimento.CODPROD, sum(detmovimento.QUANT) AS QUANT\n"
                              "        , sum(detmovimento.PRECOPROD) AS PRECOPROD\n   FROM movimento \n"
                              "   INNER JOIN detmovimento \n   ON detmovimento.CODMOV = movimento.COD \n"
                              "   where movimento.CODCAIXA in (",
                              pieces[i],
                              ") \n   GROUP BY detmovimento.CODPROD) v \nINNER JOIN produtos \n"
                              "ON produtos.COD = v.CODPROD \nGROUP BY \n  produtos.NOME;");
            // Payments are summed per form within the piece only. A form used in several pieces
            // comes back once per piece and is merged after the reads.
            p.pagamentos =
                rows(own,
                     "SELECT pagamentos.FORMA \n     , sum(pagamentos.VALOR) AS SomaValor \n"
                     "     , WEIGHT_STRING(pagamentos.FORMA AS CHAR(40)) AS PESO \nFROM \n"
                     "  pagamentos \nINNER JOIN movimento \nON pagamentos.CODMOV = movimento.COD \n"
                     "where movimento.CODCAIXA in (",
                     pieces[i], ") \nGROUP BY \n  pagamentos.FORMA");
            parts[i] = std::move(p);
        });
    // The registers' own lines are read once for the whole list, not per piece.
    reads.push_back([&](db::Connection& own) {
        // The line code is any of the type's lines: the list shows the name and the sum.
        d.detCaixa = rows(own,
                          "SELECT min(detcaixa.COD) AS COD, tipospagamento.NOME, sum(detcaixa.VALOR) VALOR \n"
                          "FROM\n  detcaixa \nINNER JOIN tipospagamento \n"
                          "ON detcaixa.CODTIPOPAG = tipospagamento.COD \nwhere detcaixa.CODCAIXA in (",
                          caixas, ") \nGROUP by tipospagamento.NOME \norder by min(tipospagamento.ORDEM);");
        // Entries (TIPO 'E') and exits (TIPO 'S') keep one row per line, ordered by code, so each
        // reason is listed on its own.
        d.entradas = rows(
            own,
            "SELECT detcaixa.COD, detcaixa.VALOR, detcaixa.MOTIVO \nFROM\n  detcaixa \nwhere (CODCAIXA in (",
            caixas, ")) and (TIPO='E') \norder by COD;");
        d.saidas = rows(
            own,
            "SELECT detcaixa.COD, detcaixa.VALOR, detcaixa.MOTIVO \nFROM \n  detcaixa\nwhere (CODCAIXA in (",
            caixas, ")) and (TIPO='S') \norder by COD;");
    });
    // The merge below reads every part and the three detcaixa tables that these reads fill.
    db::readAtOnce(c, reads);
    // Rows are grouped on PESO, a weight string of the name under its collation, with SomaQuant
    // and SomaPreco summed. For example, 2 units of one name in piece 1 and 3 in piece 2 give one
    // row of 5.
    GroupSums produtos({"NOME", "SomaQuant", "SomaPreco"}, "PESO", {"SomaQuant", "SomaPreco"});
    GroupSums pagamentos({"FORMA", "SomaValor"}, "PESO", {"SomaValor"});
    for (const Part& p : parts) {
        // The totals of every piece add up into d.totais.
        d.totais += p.totais;
        produtos.add(*p.produtos);
        pagamentos.add(*p.pagamentos);
    }
    // The merged tables become d's product and payment lists; the per-piece tables are released
    // with parts when ler returns.
    d.produtos = produtos.byKey();
    d.pagamentos = pagamentos.byKey();
    return d;
}

QString caixaThermalBody(const ThermalReportFrame& f, const CaixaLabels& l,
                         const report::DataSource* produtos, bool comProdutos) {
    // Values are padded to 24 - f.r characters; with f.r 0 each value takes 24.
    const int w = 24 - f.r;
    const sale::CaixaTotais& t = l.totais;
    QString s;
    s += " Resp. abertura  : " + justl(l.respAbertura, w) + CRLF;
    s += " Abertura  : " + justl(l.abertura, w) + CRLF;
    s += " Resp. fechamento: " + justl(l.respFechamento, w) + CRLF;
    s += " Fechamento: " + justl(l.fechamento, w) + CRLF;
    s += f.longRule() + CRLF;
    s += " Valor Produtos: " + justl(reais(t.produtos), w) + CRLF;
    s += " Valor Entradas: " + justl(reais(t.entradas), w) + CRLF;
    s += " Valor Saidas  : " + justl(reais(t.saidas), w) + CRLF;
    s += " Valor Abertura: " + justl(reais(t.abertura), w) + CRLF;
    // The closing line shows faturamento() and the last line total(), both computed from the same
    // totals.
    s += " Valor Fecham. : " + justl(reais(t.faturamento()), w) + CRLF;
    s += " Valor T. Caixa: " + justl(reais(t.total()), w) + CRLF;
    // No line break follows this rule; the product block or the final return adds it.
    s += f.longRule();
    // With a null table or comProdutos false, the product block is left out.
    if (comProdutos && produtos) {
        s += CRLF + QStringLiteral(" PROD.                     QUANT    VALOR") + CRLF + f.longRule() + CRLF;
        const int nome = produtos->column("NOME"), quant = produtos->column("SomaQuant"),
                  preco = produtos->column("SomaPreco");
        for (int r = 0; r < produtos->rowCount(); ++r) {
            // The name is cut to 25 - f.r characters and padded to 22 - f.r, the quantity is
            // right-justified in 10 and the value in 11. With f.r 0 and a name that fits, a row is
            // 1 + 22 + 10 + 11 = 44 characters.
            s += " " + justl(sale::leftOf(produtos->value(r, nome).toString(), 25 - f.r), 22 - f.r) +
                 justr(plainNumber(produtos->value(r, quant)), 10) +
                 justr(money(sale::moneyOf(produtos->value(r, preco))), 11) + CRLF;
        }
        s += f.longRule();
    }
    // The body always ends with a line break after the last rule.
    return s + CRLF;
}

namespace {

// Each section has its own 24-high title band and a bold 16-high head with two captions over a
// rule at y 15. It then lists the given detail items, and detailHeight defaults to 14.
report::Section subReport(const report::DataSource* data, const QString& title, const QString& h1,
                          const QString& h2, std::vector<Item> detail, double detailHeight = 14) {
    report::Section s;
    s.data = data;
    s.title.height = 24;
    s.title.items = {Item::label({0, 6, 400, 14}, title, {10, true})};
    s.head.height = 16;
    s.head.items = {Item::label({0, 0, 430, 14}, h1, {9, true}),
                    Item::label({440, 0, 130, 14}, h2, {9, true}, Qt::AlignRight), Item::hline(0, 15, 576)};
    s.detail.height = detailHeight;
    s.detail.items = std::move(detail);
    return s;
}

// A row of a reason: half a line between one reason's last line and the next one's first.
constexpr double MotivoAltura = 17;

} // namespace

// The sections point at d's tables through get() and never call own(), so d must outlive the
// returned page.
std::unique_ptr<PageReport> caixaPageReport(const CaixaLabels& l, const CaixaDados& d, const QImage& logo) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    r.paper = report::Paper::Letter;
    const sale::CaixaTotais& t = l.totais;
    const report::Font bold{9, true};
    // Each caption is 136 wide and its value starts 2 points after it. At x 290 the value spans
    // 428 to 574, inside the 576 width.
    auto pair = [&](double x, double y, const QString& caption, const QString& value) {
        r.title.items.push_back(Item::label({x, y, 136, 14}, caption, bold));
        r.title.items.push_back(Item::label({x + 138, y, 146, 14}, value));
    };
    // 250 high, to hold the logo, the summary and the product heads at y 228 with their rule at
    // 246.
    r.title.height = 250;
    // Without a logo, that corner stays empty.
    if (!logo.isNull()) r.title.items.push_back(Item::image({0, 0, 90, 60}, logo));
    r.title.items.push_back(Item::label({100, 8, 300, 22}, QStringLiteral("Movimentação Caixa"), {16, true}));
    r.title.items.push_back(Item::label({380, 8, 70, 14}, QStringLiteral("Data Caixa:"), bold));
    r.title.items.push_back(Item::printDate({450, 8, 126, 14}, QStringLiteral("dd/mm/yyyy hh:nn:ss")));
    r.title.items.push_back(Item::label({0, 70, 300, 16}, QStringLiteral("Resumo do caixa"), {11, true}));
    pair(0, 92, QStringLiteral("Responsável Abertura:"), l.respAbertura);
    pair(290, 92, QStringLiteral("Abertura:"), l.abertura);
    pair(0, 108, QStringLiteral("Responsável Fechamento:"), l.respFechamento);
    pair(290, 108, QStringLiteral("Fechamento"), l.fechamento);
    pair(0, 132, QStringLiteral("Produtos:"), reais(t.produtos));
    pair(0, 148, QStringLiteral("Entradas:"), reais(t.entradas));
    pair(0, 164, QStringLiteral("Saídas:"), reais(t.saidas));
    pair(290, 132, QStringLiteral("Valor Abertura:"), reais(t.abertura));
    pair(290, 148, QStringLiteral("Valor Faturamento:"), reais(t.faturamento()));
    pair(290, 164, QStringLiteral("Valor Total Caixa:"), reais(t.total()));
    r.title.items.push_back(
        Item::label({0, 196, 300, 16}, QStringLiteral("Movimentação resumida caixa"), {11, true}));
    r.title.items.push_back(Item::label({0, 228, 300, 14}, QStringLiteral("Produtos"), bold));
    r.title.items.push_back(
        Item::label({310, 228, 120, 14}, QStringLiteral("Quantidade"), bold, Qt::AlignRight));
    r.title.items.push_back(
        Item::label({440, 228, 130, 14}, QStringLiteral("Valor Total"), bold, Qt::AlignRight));
    r.title.items.push_back(Item::hline(0, 246, 576));

    footerEmitido(r);

    // The product list has no title or head of its own. Its heads sit at the end of the title
    // band, at the same x (0, 310, 440) as its fields.
    report::Section produtos;
    produtos.data = d.produtos.get();
    produtos.detail.height = 14;
    produtos.detail.items = {Item::field({0, 0, 300, 12}, QStringLiteral("NOME")),
                             Item::field({310, 0, 120, 12}, QStringLiteral("SomaQuant"),
                                         QStringLiteral("#,##0.00"), {}, Qt::AlignRight),
                             Item::field({440, 0, 130, 12}, QStringLiteral("SomaPreco"),
                                         QStringLiteral("#,##0.00"), {}, Qt::AlignRight)};
    r.sections.push_back(produtos);

    const QString n2 = QStringLiteral("#,##0.00");
    // Sections print in push order: products, receipts by type, payments by form, entries, then
    // exits.
    r.sections.push_back(
        subReport(d.detCaixa.get(), QStringLiteral("Resumo Recebimento de caixa"),
                  QStringLiteral("Tipo Pagamentos"), QStringLiteral("Valor"),
                  {Item::field({0, 0, 430, 12}, QStringLiteral("NOME")),
                   Item::field({440, 0, 130, 12}, QStringLiteral("VALOR"), n2, {}, Qt::AlignRight)}));
    r.sections.push_back(
        subReport(d.pagamentos.get(), QStringLiteral("Resumo de Pagamentos"),
                  QStringLiteral("Tipo Pagamentos"), QStringLiteral("Valor Total"),
                  {Item::field({0, 0, 430, 12}, QStringLiteral("FORMA")),
                   Item::field({440, 0, 130, 12}, QStringLiteral("SomaValor"), n2, {}, Qt::AlignRight)}));
    r.sections.push_back(
        subReport(d.entradas.get(), QStringLiteral("Resumo de Entradas de Caixa"), QStringLiteral("Motivo"),
                  QStringLiteral("Valor Entrada"),
                  {Item::memo({0, 2, 430, 12}, QStringLiteral("MOTIVO")),
                   Item::field({440, 2, 130, 12}, QStringLiteral("VALOR"), n2, {}, Qt::AlignRight)},
                  MotivoAltura));
    r.sections.push_back(
        subReport(d.saidas.get(), QStringLiteral("Resumo de Saída de Caixa"), QStringLiteral("Motivo"),
                  QStringLiteral("Valor Saída"),
                  {Item::memo({0, 2, 430, 12}, QStringLiteral("MOTIVO")),
                   Item::field({440, 2, 130, 12}, QStringLiteral("VALOR"), n2, {}, Qt::AlignRight)},
                  MotivoAltura));
    return page;
}

} // namespace kolva::reports
