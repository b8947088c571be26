/*
 * Reads the closed sales of a period and their four sums, then lays them out as text for a thermal
 * printer or as an A4 landscape page report. MovimentoDados::ler fetches the sale list through
 * readPeriodInPieces and computes the sums inside its callback, so the two layout functions only
 * format data already read. The thermal body takes its sums from MovimentoSomas, while the page
 * report takes them as ready-made captions from MovimentoLabels. Both the list and the sums count
 * only sales with ABERTO='N' whose DATAHORA lies between the two bounds.
 */
#include "kolva/reports/rel_movimento.h"
#include "kolva/platform/text/format.h"
#include "kolva/reports/report_rows.h"
#include "kolva/reports/report_split.h"
#include "kolva/sale/caixa_totais.h"
#include "kolva/sale/thermal_text.h"

namespace kolva::reports {

using report::Item;
using sale::CRLF;
using sale::justl;
using sale::justr;
using sale::moneyOf;

namespace {

// One aggregate row over the same filter as the list. If the query returns no row, every sum keeps
// its default-constructed value.
MovimentoSomas lerSomas(db::Connection& c, const QString& dataIni, const QString& dataFim) {
    MovimentoSomas somas;
    db::Query s(
        c, "SELECT SUM(VALOR) SOMAVALOR, \nSUM(VALORPAGO) SOMAVALORPAGO, \nSUM(DESCONTO) SOMADESCONTO, \n"
           "SUM(TROCO) SOMATROCO FROM movimento\n"
           "WHERE (ABERTO='N') AND (DATAHORA BETWEEN :DataIni AND :DataFim) ");
    s.bind("DataIni", dataIni).bind("DataFim", dataFim).exec();
    if (!s.isEmpty()) {
        somas.valor = moneyOf(s.value("SOMAVALOR"));
        somas.pago = moneyOf(s.value("SOMAVALORPAGO"));
        somas.desconto = moneyOf(s.value("SOMADESCONTO"));
        somas.troco = moneyOf(s.value("SOMATROCO"));
    }
    return somas;
}

} // namespace

MovimentoDados MovimentoDados::ler(db::Connection& c, const QString& dataIni, const QString& dataFim) {
    // The list is read in consecutive pieces of the period at once and put back in order, the
    // sums beside them. STRAIGHT_JOIN walks the sales along the period index, already in date
    // order, instead of sorting them after the join.
    MovimentoDados d;
    // The callback captures d by reference and writes d.somas on the connection readPeriodInPieces
    // hands it, not on c. The empty argument passes no extra bindings.
    auto lists = readPeriodInPieces(c,
                                    "SELECT STRAIGHT_JOIN movimento.COD,\nmovimento.DATAHORA,movimento.VALOR,"
                                    "movimento.DESCONTO,\nmovimento.VALORPAGO,movimento.TROCO,senhas.NOME, \n"
                                    "clientes.NOME as NOMECLI\nfrom movimento\nLEFT JOIN senhas \n"
                                    "ON movimento.USUARIO=senhas.COD\nINNER JOIN clientes\n"
                                    "ON movimento.CODCLI=clientes.COD\n"
                                    "WHERE (movimento.DATAHORA BETWEEN :DataIni AND :DataFim) \n"
                                    "and (movimento.ABERTO='N')\norder by movimento.DATAHORA;",
                                    dataIni, dataFim, {},
                                    [&](db::Connection& own) { d.somas = lerSomas(own, dataIni, dataFim); });
    // Relies on at least one table coming back. The first table is moved in whole and the later
    // ones are appended in index order. Because the pieces are consecutive slices of the period,
    // the combined list stays in DATAHORA order.
    d.lista = std::move(lists.front());
    for (std::size_t i = 1; i < lists.size(); ++i)
        d.lista->append(*lists[i]);
    return d;
}

// Each sale takes two lines: the code and date/time, then its four amounts. Widths that depend on
// f.r shrink by that amount. For example, the period labels are padded to 23 columns when f.r is 0
// and to 21 when it is 2.
QString movimentoThermalBody(const ThermalReportFrame& f, const QString& ini, const QString& fim,
                             const report::DataSource& lista, const MovimentoSomas& somas) {
    QString s;
    s += "Data/Hora Inicial: " + justl(ini, 23 - f.r) + CRLF;
    s += "Data/Hora Final:   " + justl(fim, 23 - f.r) + CRLF;
    s += f.shortRule() + CRLF;
    s += QStringLiteral("COD.      DATAHORA") + CRLF;
    s += QStringLiteral("V. TOTAL      DESC.     V. PAGO.     TROCO") + CRLF;
    s += f.shortRule() + CRLF;
    // Column indexes are looked up by name once, so the loop works for any column order in lista.
    const int cod = lista.column("COD"), data = lista.column("DATAHORA"), valor = lista.column("VALOR"),
              desc = lista.column("DESCONTO"), pago = lista.column("VALORPAGO"),
              troco = lista.column("TROCO");
    for (int r = 0; r < lista.rowCount(); ++r) {
        // The code is cut to 10 characters and padded to 11, which leaves a blank before the
        // right-aligned date.
        s += justl(sale::leftOf(lista.value(r, cod).toString(), 10), 11) +
             justr(text::formatDateTime(QStringLiteral("dd/mm/yyyy - hh:nn:ss"),
                                        lista.value(r, data).toDateTime()),
                   14) +
             CRLF;
        // 10 + 10 + 12 + 10 = 42 columns, the width of the "V. TOTAL ... TROCO" heading above.
        s += justl(money(moneyOf(lista.value(r, valor))), 10) +
             justr(money(moneyOf(lista.value(r, desc))), 10) +
             justr(money(moneyOf(lista.value(r, pago))), 12) +
             justr(money(moneyOf(lista.value(r, troco))), 10) + CRLF;
    }
    s += f.shortRule() + CRLF;
    // Caption in 17 columns plus amount in 25 - f.r columns, so each total line is 42 - f.r wide,
    // matching the rows when f.r is 0.
    s += justl(QStringLiteral("VALOR TOTAL:"), 17) + justr(money(somas.valor), 25 - f.r) + CRLF;
    s += justl(QStringLiteral("DESCONTOS:"), 17) + justr(money(somas.desconto), 25 - f.r) + CRLF;
    s += justl(QStringLiteral("VALOR PAGO:"), 17) + justr(money(somas.pago), 25 - f.r) + CRLF;
    s += justl(QStringLiteral("TROCO:"), 17) + justr(money(somas.troco), 25 - f.r) + CRLF;
    return s;
}

// The section stores lista as given and does not take it over, so the caller keeps it alive while
// the page report is used. Logo, title, period, column headings and a rule sit in the page header.
// The four sums go in the page footer as the strings in l.
std::unique_ptr<PageReport> movimentoPageReport(const MovimentoLabels& l, const report::DataSource* lista,
                                                const QImage& logo) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    r.paper = report::Paper::A4;
    r.landscape = true;
    const report::Font bold{9, true};
    // A4 landscape: 842 - 36 = 806 points across.
    r.pageHeader.height = 86;
    // With no logo the space stays empty; the title still starts at x = 110.
    if (!logo.isNull()) r.pageHeader.items.push_back(Item::image({0, 0, 90, 56}, logo));
    r.pageHeader.items.push_back(
        Item::label({110, 6, 400, 22}, QStringLiteral("Relatório Movimentação"), {16, true}));
    r.pageHeader.items.push_back(Item::label(
        {110, 34, 400, 14}, text::formatDate(l.ini) + QStringLiteral("  a  ") + text::formatDate(l.fim)));
    // The amounts right-aligned, a few blanks apart.
    const ListColumn cols[] = {{0, 60, "Código", "COD", "000000", Qt::AlignRight},
                               {70, 96, "Data/Hora", "DATAHORA", "dd/mm/yyyy hh:nn:ss", Qt::AlignLeft},
                               {180, 96, "Valor Total", "VALOR", "R$ #,##0.00", Qt::AlignRight},
                               {290, 96, "Valor Descontos", "DESCONTO", "R$ #,##0.00", Qt::AlignRight},
                               {400, 96, "Valor Pago", "VALORPAGO", "R$ #,##0.00", Qt::AlignRight},
                               {510, 96, "Troco", "TROCO", "R$ #,##0.00", Qt::AlignRight},
                               {620, 186, "Usuário", "NOME", "", Qt::AlignLeft}};
    report::Section s;
    s.data = lista;
    s.detail.height = 14;
    // Each column adds a heading at y = 66 in the page header and a field in the detail band with
    // the same x, width and alignment, so headings and values line up. The last column ends at 620
    // + 186 = 806.
    for (const auto& c : cols) {
        r.pageHeader.items.push_back(
            Item::label({c.x, 66, c.w, 14}, QString::fromUtf8(c.head), bold, c.align));
        s.detail.items.push_back(Item::field({c.x, 0, c.w, 12}, QString::fromUtf8(c.column),
                                             QString::fromUtf8(c.format), {}, c.align));
    }
    // The rule sits at y = 84 under the headings, inside the 86-point header.
    r.pageHeader.items.push_back(Item::hline(0, 84, 806));
    // s is pushed only after its detail items are filled.
    r.sections.push_back(s);
    r.pageFooter.height = 36;
    const QString captions[] = {QStringLiteral("Soma Valor Total:"), QStringLiteral("Soma Descontos:"),
                                QStringLiteral("Soma Valor Pago:"), QStringLiteral("Soma Troco:")};
    const QString values[] = {l.somaValor, l.somaDescontos, l.somaPago, l.somaTroco};
    r.pageFooter.items.push_back(Item::hline(0, 2, 806));
    // Four caption and value pairs, 200 points apart. For pair i = 3, the caption spans 600 to 695
    // and the value 695 to 795, inside the 806-point width.
    for (int i = 0; i < 4; ++i) {
        r.pageFooter.items.push_back(Item::label({i * 200.0, 8, 95, 14}, captions[i], bold));
        r.pageFooter.items.push_back(Item::label({i * 200.0 + 95, 8, 100, 14}, values[i]));
    }
    return page;
}

} // namespace kolva::reports
