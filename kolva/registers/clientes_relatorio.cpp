/*
 * Builds the customers report and exports it. The first relatorioClientes runs RelClientesSql,
 * wraps the query as a report data source and builds the report over it. The second only describes
 * the page: a landscape A4 title, one group per customer COD with name, e-mail and column labels,
 * one address row per detail record, a phones footer and a print-date summary. exportaClientes
 * lays that report out and writes a PDF or, for any other kind, an XLS file.
 */
#include "kolva/registers/clientes_relatorio.h"
#include "kolva/platform/report/layout.h"
#include "kolva/platform/report/paint.h"
#include "kolva/platform/report/xls_output.h"

namespace kolva::clientes {

std::unique_ptr<RelatorioClientes> relatorioClientes(db::Connection& banco, const QDateTime& agora) {
    using namespace report;
    // The query, its data source and the report live in one returned object because the report's
    // section keeps a raw pointer to dados, which is built from the executed query.
    auto r = std::make_unique<RelatorioClientes>();
    r->linhas = std::make_unique<db::Query>(banco, RelClientesSql);
    r->linhas->exec();
    r->dados = std::make_unique<QueryData>(*r->linhas);
    r->report = relatorioClientes(r->dados.get(), agora);
    return r;
}

report::Report relatorioClientes(const report::DataSource* linhas, const QDateTime& agora) {
    using namespace report;
    Report rep;
    rep.paper = Paper::A4;
    rep.landscape = true;
    rep.margin = 18;
    rep.printedAt = agora;
    // Usable width between the side margins; every item below is placed within it.
    const double w = rep.pageSize().width() - 2 * rep.margin;

    rep.title.height = 46;
    rep.title.items = {Item::frame({0, 0, w, 40}), Item::frame({4, 4, 60, 32}),
                       Item::label({70, 10, w - 140, 22}, QStringLiteral("Relatório de Clientes"), {16, true},
                                   Qt::AlignHCenter)};

    // Column positions of the address lines: the number holds ten digits and the postal code its
    // written form ("01.001-001") on one line; the texts share the rest.
    const double x[] = {0, 250, 318, 434, 570, 706, 740, w};
    const char* campos[] = {"END", "NUM", "COMPL", "BAIRRO", "CIDADE", "UF", "CEP"};
    const char* rotulos[] = {"Endereço", "Núm.", "Compl.", "Bairro", "Cidade", "UF", "CEP"};

    Section s;
    s.data = linhas;
    s.detail.height = 14;
    // Each field is inset 3 points from its column lines; the NUM column from 250 to 318 holds a
    // field at 253 that is 62 wide. The extra line at w closes the last column.
    for (int i = 0; i < 7; ++i) {
        s.detail.items.push_back(
            Item::field({x[i] + 3, 1, x[i + 1] - x[i] - 6, 12}, QString::fromLatin1(campos[i])));
        s.detail.items.push_back(Item::vline(x[i], 0, 14));
    }
    s.detail.items.push_back(Item::vline(w, 0, 14));

    // Grouping on COD gives each customer one header and one footer around its address rows, with
    // keepTogether set for the group.
    Group g;
    g.column = QStringLiteral("COD");
    g.keepTogether = true;
    g.repeatHeader = true; // a customer going on to the next page goes on under its name and heads
    g.header.height = 36;
    g.header.items = {Item::label({0, 2, 40, 12}, QStringLiteral("Nome"), {9, true}),
                      Item::field({44, 2, 360, 12}, QStringLiteral("NOME")),
                      Item::label({420, 2, 50, 12}, QStringLiteral("E-Mail"), {9, true}),
                      Item::field({474, 2, w - 474, 12}, QStringLiteral("EMAIL")), Item::hline(0, 20, w)};
    for (int i = 0; i < 7; ++i)
        g.header.items.push_back(
            Item::label({x[i] + 3, 22, x[i + 1] - x[i] - 6, 12}, QString::fromUtf8(rotulos[i]), {8, true}));
    g.footer.height = 30;
    g.footer.items = {Item::hline(0, 0, w),
                      Item::label({0, 3, 60, 12}, QStringLiteral("Telefone"), {8, true}),
                      Item::memo({64, 3, 200, 12}, QStringLiteral("FONES"), {8}), Item::hline(0, 24, w),
                      Item::hline(0, 26, w)};
    s.groups.push_back(g);
    rep.sections.push_back(std::move(s));

    rep.summary.height = 20;
    rep.summary.items = {Item::label({0, 4, 130, 12}, QStringLiteral("Relatório Impresso em:")),
                         Item::printDate({134, 4, 200, 12}, QStringLiteral("dd/mm/yyyy hh:nn:ss"))};
    return rep;
}

QString exportaClientes(db::Connection& banco, const QString& pasta, const QDateTime& agora,
                        reports::ExportKind tipo) {
    const QString arquivo = reports::ReportExportFile(pasta, QStringLiteral("RELATORIO_CLIENTES_"),
                                                      reports::fileDate(agora.date()), tipo);
    // r stays alive through layout and writing, since the report points into it.
    const auto r = relatorioClientes(banco, agora);
    const report::Layout layout(r->report);
    if (tipo == reports::ExportKind::Pdf)
        report::writePdf(layout, arquivo);
    else
        report::writeXls(layout, arquivo);
    return arquivo;
}

} // namespace kolva::clientes
