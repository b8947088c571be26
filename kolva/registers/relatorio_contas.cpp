/*
 * Builds the accounts report of one kind: the filtered SQL and its bindings, the headings that
 * depend on whether the kind pays or receives, and the printed page layout. sqlRelatorio and
 * bindRelatorio must be called with matching filters. relatorioContas lays its columns out on the
 * fixed edges in Bordas and reads each detail field by column name from the rows it is given.
 */
#include "kolva/registers/relatorio_contas.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"

namespace kolva::contas {

namespace {
const db::Sql Inicio = "select contas.COD, contas.DATA, contas.NDOCUMENTO, contas.VALOR,"
                       " contas.DESCRICAO, contas.CODFONTE, contas.PAGO, contas.TIPO,"
                       " favorecidos.NOME from contas"
                       " INNER JOIN favorecidos ON (contas.CODFONTE = favorecidos.COD) ";
// Printable width of the Letter page in the report's units; the last column edge and the rules
// reach it.
constexpr double Largura = 576;
// Date, document and amount as wide as their heads and common values; the description takes the
// room left.
constexpr double Bordas[] = {0, 102, 196, 304, 492, Largura};

// Column col lies between edges col and col+1, inset by 2 on each side; e.g. column 4 gives x 494
// and width 576-492-4 = 80.
QRectF celula(int col, double y, double altura) {
    return QRectF(Bordas[col] + 2, y, Bordas[col + 1] - Bordas[col] - 4, altura);
}
} // namespace

db::Sql sqlRelatorio(TipoRelatorio tipo, bool porFonte) {
    db::Sql sql = Inicio;
    // Each kind fixes TIPO and PAGO and ends on "and ", so the optional payer filter and the date
    // range can always follow.
    switch (tipo) {
    case TipoRelatorio::Pagas:
        sql += "where (contas.TIPO='P') and (PAGO='S') and ";
        break;
    case TipoRelatorio::Recebidas:
        sql += "where (contas.TIPO='R') and (PAGO='S') and ";
        break;
    case TipoRelatorio::APagar:
        sql += "where (contas.TIPO='P') and (PAGO='N') and ";
        break;
    case TipoRelatorio::AReceber:
        sql += "where (contas.TIPO='R') and (PAGO='N') and ";
        break;
    }
    // Must be true exactly when bindRelatorio gets a codFonte above 0, or the placeholder and the
    // binding disagree.
    if (porFonte) sql += "(contas.CODFONTE=:CODFONTE) and ";
    sql += "(contas.DATA BETWEEN :INICIO and :FIM) order by contas.DATA, favorecidos.NOME, contas.COD";
    return sql;
}

void bindRelatorio(db::Query& q, int codFonte, const QDate& inicio, const QDate& fim) {
    // A codFonte of 0 or below leaves CODFONTE unbound, which matches a query built with porFonte
    // false.
    if (codFonte > 0) q.bind(QStringLiteral("CODFONTE"), codFonte);
    q.bind(QStringLiteral("INICIO"), inicio).bind(QStringLiteral("FIM"), fim);
}

QString tipoFavorecido(TipoRelatorio tipo) {
    return tipo == TipoRelatorio::Pagas || tipo == TipoRelatorio::APagar ? QStringLiteral("F")
                                                                         : QStringLiteral("P");
}

Rotulos rotulosRelatorio(TipoRelatorio tipo) {
    switch (tipo) {
    case TipoRelatorio::Pagas:
        return {QStringLiteral("Relatório Contas Pagas"), QStringLiteral("Data Pagamento"),
                QStringLiteral("Favorecido"), QStringLiteral("Valor Pago")};
    case TipoRelatorio::Recebidas:
        return {QStringLiteral("Relatório Contas Recebidas"), QStringLiteral("Data Recebimento"),
                QStringLiteral("Fonte Pagadora"), QStringLiteral("Valor Recebido")};
    case TipoRelatorio::APagar:
        return {QStringLiteral("Relatório Contas a Pagar"), QStringLiteral("Data Pagamento"),
                QStringLiteral("Favorecido"), QStringLiteral("Valor a Pagar")};
    case TipoRelatorio::AReceber:
        break;
    }
    // Reached for AReceber and for any value outside the four named kinds.
    return {QStringLiteral("Relatório Contas a Receber"), QStringLiteral("Data Recebimento"),
            QStringLiteral("Fonte Pagadora"), QStringLiteral("Valor a Receber")};
}

std::pair<QString, QString> cabecalhosLista(TipoRelatorio tipo) {
    // Follows tipoFavorecido, so payable kinds head the list with the due date and the payee, and
    // receivable kinds with the receipt date and the payer.
    if (tipoFavorecido(tipo) == QLatin1String("F"))
        return {QStringLiteral("Data Vencimento"), QStringLiteral("Favorecido")};
    return {QStringLiteral("Data Recebimento"), QStringLiteral("Fonte Pagadora")};
}

report::Report relatorioContas(const report::DataSource& linhas, const Rotulos& rotulos, const QDate& inicio,
                               const QDate& fim, const QDateTime& impressoEm) {
    using report::Item;
    report::Report r;
    r.paper = report::Paper::Letter;
    r.printedAt = impressoEm;

    r.title.height = 70;
    // The 64-high frame leaves 6 units of the 70-unit band empty below it; the period prints on
    // one line as start date, "a", end date.
    r.title.items = {Item::frame(QRectF(0, 0, Largura, 64)),
                     Item::label(QRectF(110, 8, 420, 24), rotulos.titulo, {16, true, false}),
                     Item::label(QRectF(110, 38, 120, 14), text::formatDate(inicio)),
                     Item::label(QRectF(230, 38, 20, 14), QStringLiteral("a")),
                     Item::label(QRectF(250, 38, 120, 14), text::formatDate(fim))};

    report::Section s;
    s.data = &linhas;
    s.head.height = 16;
    const report::Font negrito{9, true, false};
    const QStringList titulos = {rotulos.data, QStringLiteral("N. Documento"), rotulos.nome,
                                 QStringLiteral("Descrição"), rotulos.valor};
    for (int c = 0; c < titulos.size(); ++c)
        s.head.items.push_back(
            Item::label(celula(c, 1, 14), titulos[c], negrito, c == 4 ? Qt::AlignRight : Qt::AlignLeft));
    // The rule sits on the band's last unit row, y 15 of 16, under the 14-high headings.
    s.head.items.push_back(Item::hline(0, s.head.height - 1, Largura));

    s.detail.height = 14;
    // Field names must match the columns of linhas; the description is the only memo item.
    s.detail.items = {Item::field(celula(0, 1, 12), QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy")),
                      Item::field(celula(1, 1, 12), QStringLiteral("NDOCUMENTO")),
                      Item::field(celula(2, 1, 12), QStringLiteral("NOME")),
                      Item::memo(celula(3, 1, 12), QStringLiteral("DESCRICAO")),
                      Item::field(celula(4, 1, 12), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), {},
                                  Qt::AlignRight)};
    r.sections.push_back(std::move(s));

    r.pageFooter.height = 18;
    r.pageFooter.items = {Item::label(QRectF(0, 4, 130, 12), QStringLiteral("Relatório impresso em: ")),
                          Item::printDate(QRectF(130, 4, 200, 12), QStringLiteral("dd/mm/yyyy hh:nn:ss"))};
    r.summary.height = 20;
    // The total reaches into the description's column: it is wider than the amounts.
    const QRectF total = celula(4, 4, 14).adjusted(-24, 0, 0, 0);
    // celula(4,4,14) is x 494, width 80; moving its left edge by 24 gives x 470, width 104, while
    // the "Total:" label ends at 306+184-28 = 462, leaving 8 units between them.
    r.summary.items = {
        Item::hline(0, 1, Largura),
        Item::label(celula(3, 4, 14).adjusted(0, 0, -28, 0), QStringLiteral("Total:"), negrito,
                    Qt::AlignRight),
        Item::sum(total, QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), negrito, Qt::AlignRight)};
    return r;
}

} // namespace kolva::contas
