#include "kolva/reports/rel_estoque.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/reports/report_rows.h"
#include "kolva/sale/caixa_totais.h"
#include "kolva/sale/thermal_text.h"

namespace kolva::reports {

using report::Item;
using sale::CRLF;
using sale::justl;
using sale::justr;

std::unique_ptr<report::TableData> lerEstoqueMinimo(db::Connection& c, bool todos, const QVariant& fornecedor,
                                                    const QVariant& categoria) {
    const db::Sql head = "SELECT produtos.NOME \n     , produtos.QUANT \n"
                         "     , COALESCE(produtos.ESTOQUEMINIMO, 0) AS ESTOQUEMINIMO \n"
                         "     , fornecedores.NOME As NOMEFORN\n";
    const db::Sql comFornecedor = "FROM  produtosforncedores \nINNER JOIN produtos \n"
                                  "ON produtosforncedores.CODPROD = produtos.COD \nINNER JOIN fornecedores \n"
                                  "ON fornecedores.COD = produtosforncedores.CODFORN \n";
    const db::Sql abaixo = "where (produtos.QUANT<=COALESCE(produtos.ESTOQUEMINIMO, 0)) \n";
    const db::Sql end = "and (produtos.DEL='N') \norder by COALESCE(produtos.ESTOQUEMINIMO, 0), "
                        "produtos.NOME, fornecedores.NOME";
    const bool porFornecedor = !todos && !fornecedor.isNull();
    const bool porCategoria = !todos && !categoria.isNull();
    db::Sql sql = head;
    if (todos || porFornecedor) {
        sql += comFornecedor + abaixo;
        if (porFornecedor) sql += "and (produtosforncedores.CODFORN=:CODFORN) \n";
    } else {
        sql += db::Sql("FROM  produtos \nLEFT JOIN produtosforncedores \n"
                       "ON produtosforncedores.CODPROD = produtos.COD \nLEFT JOIN fornecedores \n"
                       "ON fornecedores.COD = produtosforncedores.CODFORN \n") +
               abaixo;
    }
    if (porCategoria) sql += "and (produtos.CODCATEG=:CODCATEG) \n";
    sql += end;
    db::Query q(c, sql);
    if (porFornecedor) q.bind("CODFORN", fornecedor);
    if (porCategoria) q.bind("CODCATEG", categoria);
    q.exec();
    return tableOf(q);
}

QString estoqueMinimoThermalBody(const ThermalReportFrame& f, const report::DataSource& rows) {
    QString s = f.shortRule() + CRLF + QStringLiteral("PRODUTO                   ESTOQ. E. MIN.") + CRLF +
                f.shortRule() + CRLF;
    const int nome = rows.column("NOME"), quant = rows.column("QUANT"), min = rows.column("ESTOQUEMINIMO");
    for (int r = 0; r < rows.rowCount(); ++r)
        s += " " + justl(sale::leftOf(rows.value(r, nome).toString(), 25), 27 - f.r) + " " +
             justr(plainNumber(rows.value(r, quant)), 4) + " " + justr(rows.value(r, min).toString(), 5) +
             CRLF;
    return s + f.longRule() + CRLF;
}

std::unique_ptr<PageReport> estoqueMinimoPageReport(const report::DataSource* rows, const QImage& logo) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    r.title.height = 64;
    if (!logo.isNull()) r.title.items.push_back(Item::image({0, 0, 90, 60}, logo));
    r.title.items.push_back(
        Item::label({100, 16, 400, 22}, QStringLiteral("Produtos Estoque Mínimo"), {16, true}));
    r.sections.push_back(
        listColumns(r, rows,
                    {{0, 230, "Produtos", "NOME", "", Qt::AlignLeft},
                     {235, 170, "Fornecedor", "NOMEFORN", "", Qt::AlignLeft},
                     {410, 80, "Quant. Estoque", "QUANT", "#,##0.00", Qt::AlignRight},
                     {495, 81, "Estoque Mín.", "ESTOQUEMINIMO", "#,##0.00", Qt::AlignRight}}));
    footerEmitido(r);
    return page;
}

std::unique_ptr<report::TableData> lerEntradaProdutos(db::Connection& c, const QDate& ini, const QDate& fim) {
    db::Query q(c, "SELECT\n  produtos.CODPERS,\n  produtos.COD_BARRAS,\n  produtos.NOME,\n"
                   "  entradaprod.QUANT QUANTIDADE,\n  entradaprod.DATA,\n  entradaprod.USUARIO\nFROM\n"
                   "  entradaprod\n  INNER JOIN produtos ON (entradaprod.CODPROD = produtos.COD)\n"
                   "WHERE (entradaprod.DATA  >= :DataIni AND entradaprod.DATA <=:DataFim);");
    q.bind("DataIni", ini.toString(QStringLiteral("yyyy/MM/dd"))).bind("DataFim", dayEnd(fim)).exec();
    return tableOf(q);
}

QString entradaProdutosThermalBody(const ThermalReportFrame& f, const QDate& ini, const QDate& fim,
                                   const report::DataSource& rows) {
    QString s;
    s += "Data Inicial: " + justl(text::formatDate(ini), 20) + CRLF;
    s += "Data Final:   " + justl(text::formatDate(fim), 20) + CRLF;
    s += f.shortRule() + CRLF;
    s += QStringLiteral(" COD.  COD. BARRA    PRODUTO") + CRLF;
    s += QStringLiteral(" DATAHORA          QUANT   USUARIO") + CRLF;
    s += f.shortRule() + CRLF;
    const int cod = rows.column("CODPERS"), barras = rows.column("COD_BARRAS"), nome = rows.column("NOME"),
              data = rows.column("DATA"), quant = rows.column("QUANTIDADE"), usuario = rows.column("USUARIO");
    for (int r = 0; r < rows.rowCount(); ++r) {
        s += " " + justl(rows.value(r, cod).toString(), 5) + " " +
             justl(rows.value(r, barras).toString(), 10) + " " +
             justl(sale::leftOf(rows.value(r, nome).toString(), 20), 22 - f.r) + CRLF;
        s += " " +
             justl(text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), rows.value(r, data).toDateTime()),
                   15) +
             " " + justr(plainNumber(rows.value(r, quant)), 5) + "   " +
             justl(rows.value(r, usuario).toString(), 15) + CRLF;
    }
    return s + f.shortRule() + CRLF;
}

std::unique_ptr<PageReport> entradaProdutosPageReport(const QDate& ini, const QDate& fim,
                                                      const report::DataSource* rows, const QImage& logo) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    const report::Font bold{9, true};
    r.title.height = 64;
    if (!logo.isNull()) r.title.items.push_back(Item::image({0, 0, 90, 60}, logo));
    r.title.items.push_back(
        Item::label({100, 6, 400, 22}, QStringLiteral("Entrada de Produtos"), {16, true}));
    r.title.items.push_back(Item::label({100, 36, 70, 14}, QStringLiteral("Data Inicial:"), bold));
    r.title.items.push_back(Item::label({172, 36, 100, 14}, text::formatDate(ini)));
    r.title.items.push_back(Item::label({290, 36, 70, 14}, QStringLiteral("Data Final:"), bold));
    r.title.items.push_back(Item::label({362, 36, 100, 14}, text::formatDate(fim)));
    r.sections.push_back(listColumns(r, rows,
                                     {{0, 58, "Cód.", "CODPERS", "", Qt::AlignLeft},
                                      {62, 84, "Cód. Barras", "COD_BARRAS", "", Qt::AlignLeft},
                                      {150, 150, "Produto", "NOME", "", Qt::AlignLeft},
                                      {304, 84, "Data Entrada", "DATA", "dd/mm/yyyy hh:nn", Qt::AlignLeft},
                                      {392, 98, "Usuário", "USUARIO", "", Qt::AlignLeft},
                                      {494, 82, "Quant.", "QUANTIDADE", "", Qt::AlignHCenter}}));
    footerEmitido(r);
    return page;
}

} // namespace kolva::reports
