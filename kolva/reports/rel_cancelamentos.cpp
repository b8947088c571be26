/*
 * Reads the cancelled items or cancelled sales of a date range and lays them out as counter text
 * and a page report. Cancelamentos::ler picks one of two queries by tipo, filters by user only
 * when a login is given, and adds the VALOR column into total. The thermal body and the page
 * report both read the item columns NOME, QUANT, VALOR, DATA and USUARIO.
 */
#include "kolva/reports/rel_cancelamentos.h"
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

Cancelamentos Cancelamentos::ler(db::Connection& c, TipoCancelamento tipo, const QString& dataIni,
                                 const QString& dataFim, const QString& login, bool porUsuario) {
    // An empty login means every user: there is no filter clause and no Usuario binding.
    const bool filtra = !login.isEmpty();
    db::Sql sql("");
    if (tipo == TipoCancelamento::Itens) {
        sql +=
            "SELECT produtos.NOME \n , cancelamento.QUANT \n , cancelamento.VALOR \n , cancelamento.DATA \n"
            " , cancelamento.USUARIO \nFROM cancelamento \nINNER JOIN produtos \n"
            "ON cancelamento.CODPROD = produtos.COD \n"
            "where (cancelamento.DATA BETWEEN :DataIni AND :DataFim) ";
        if (filtra) sql += "AND (cancelamento.USUARIO=:Usuario) ";
        // porUsuario sorts by user instead of date; either choice ends the statement.
        sql +=
            porUsuario ? db::Sql("ORDER BY cancelamento.USUARIO;") : db::Sql("ORDER BY cancelamento.DATA;");
    } else {
        // The sales query filters on the cancellation date, DATACANCEL, not on the sale's
        // DATAHORA.
        sql +=
            "SELECT COD, CODMOVANTIGO, DATAHORA, VALOR, DESCONTO, \nTROCO, DATACANCEL, USUARIO, VALORPAGO \n"
            "FROM movcancelados \nWHERE (DATACANCEL BETWEEN :DataIni AND :DataFim) ";
        if (filtra) sql += "AND (USUARIO=:Usuario) ";
        sql += porUsuario ? db::Sql("ORDER BY USUARIO;") : db::Sql("ORDER BY DATACANCEL;");
    }
    db::Query q(c, sql);
    // The dates are bound as the caller's strings, with no conversion here.
    q.bind("DataIni", dataIni).bind("DataFim", dataFim);
    if (filtra) q.bind("Usuario", login);
    q.exec();
    Cancelamentos d;
    d.lista = tableOf(q);
    // Both queries return VALOR, so the total works for either tipo. With no rows, total keeps its
    // initial value.
    const int valor = d.lista->column("VALOR");
    for (int r = 0; r < d.lista->rowCount(); ++r)
        d.total += sale::moneyOf(d.lista->value(r, valor));
    return d;
}

QString cancelamentosThermalBody(const ThermalReportFrame& f, const QString& ini, const QString& fim,
                                 const report::DataSource& itens) {
    QString s;
    // Both dates are padded to 23 - f.r characters.
    s += "Data/Hora Inicial: " + justl(ini, 23 - f.r) + CRLF;
    s += "Data/Hora Final:   " + justl(fim, 23 - f.r) + CRLF;
    s += f.shortRule() + CRLF;
    s += QStringLiteral(" PRODUTO                 QUANT   VALOR") + CRLF;
    s += QStringLiteral(" DATAHORA              USUARIO") + CRLF;
    s += f.shortRule() + CRLF;
    const int nome = itens.column("NOME"), quant = itens.column("QUANT"), valor = itens.column("VALOR"),
              data = itens.column("DATA"), usuario = itens.column("USUARIO");
    // Each item takes two lines: name, quantity and value first, then date/time and user.
    for (int r = 0; r < itens.rowCount(); ++r) {
        // The name is cut to 22 and padded to 22 - f.r, the quantity goes in 5 and the value in 8,
        // each after a space. With f.r 0 the line is 1 + 22 + 1 + 5 + 1 + 8 = 38 characters.
        s += " " + justl(sale::leftOf(itens.value(r, nome).toString(), 22), 22 - f.r) + " " +
             justr(text::floatToStr(sale::moneyOf(itens.value(r, quant))), 5) + " " +
             justr(money(sale::moneyOf(itens.value(r, valor))), 8) + CRLF;
        s +=
            " " +
            justl(text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), itens.value(r, data).toDateTime()),
                  21) +
            " " + justl(itens.value(r, usuario).toString(), 12) + CRLF;
    }
    // Ends with the closing rule and a line break, even with no rows.
    return s + f.shortRule() + CRLF;
}

std::unique_ptr<PageReport> cancelamentosPageReport(const QString& ini, const QString& fim,
                                                    const report::DataSource* itens, const QImage& logo) {
    auto page = std::make_unique<PageReport>();
    report::Report& r = page->report;
    const report::Font bold{9, true};
    // 64 high: room for the 60-high logo and for the date line at y 36.
    r.title.height = 64;
    if (!logo.isNull()) r.title.items.push_back(Item::image({0, 0, 90, 60}, logo));
    r.title.items.push_back(Item::label({100, 6, 400, 22}, QStringLiteral("Cancelamentos"), {16, true}));
    r.title.items.push_back(Item::label({100, 36, 70, 14}, QStringLiteral("Data Inicial:"), bold));
    r.title.items.push_back(Item::label({172, 36, 110, 14}, ini));
    r.title.items.push_back(Item::label({290, 36, 70, 14}, QStringLiteral("Data Final:"), bold));
    r.title.items.push_back(Item::label({362, 36, 110, 14}, fim));
    // The five columns run 0–190, 200–282, 292–372, 386–468 and 478–576, so the last one ends
    // where the 576-wide head rule does.
    r.sections.push_back(listColumns(r, itens,
                                     {{0, 190, "Produtos", "NOME", "", Qt::AlignLeft},
                                      {200, 82, "Quant.", "QUANT", "#,##0.###", Qt::AlignHCenter},
                                      {292, 80, "Valor Total", "VALOR", "#,##0.00", Qt::AlignRight},
                                      {386, 82, "Data/Hora", "DATA", "dd/mm/yyyy hh:nn", Qt::AlignLeft},
                                      {478, 98, "Usuário", "USUARIO", "", Qt::AlignLeft}}));
    footerEmitido(r);
    return page;
}

} // namespace kolva::reports
