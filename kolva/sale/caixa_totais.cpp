/*
 * Reads cash-register totals by summing money columns of the caixa, movimento, pagamentos,
 * pagamentoconta and detcaixa tables. CaixaTotais::ler sums five values over a list of registers,
 * building an IN list of named parameters with sqlInList and filling them with bindInList.
 * LivroCaixaTotais::ler sums per-category values for one register through soma and then derives
 * cash, net and final balance from them. Every column value passes through moneyOf, so a NULL sum
 * counts as zero.
 */
#include "kolva/sale/caixa_totais.h"
#include "kolva/platform/text/format.h"

namespace kolva::sale {

text::Currency moneyOf(const QVariant& value) {
    // An invalid or null value, such as SUM over no rows, counts as zero.
    if (value.isNull() || !value.isValid()) return {};
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        QString t = value.toString().trimmed();
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        if (const auto c = text::parseAmount(t)) return *c;
    }
    return text::Currency(value.toDouble());
}

// Builds n comma-separated parameter names: n=3 gives ":R0,:R1,:R2" and n=0 gives an empty text.
// Each index digit is appended as one of the ten literal pieces, so i=12 adds ":R", "1" and "2".
db::Sql sqlInList(int n) {
    static const db::Sql digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    db::Sql out("");
    for (int i = 0; i < n; ++i) {
        if (i > 0) out += ",";
        out += ":R";
        const QString number = QString::number(i);
        for (const QChar d : number)
            out += digits[d.digitValue()];
    }
    return out;
}

// Names and order match sqlInList: value i is bound to R<i>, so both calls must use the same list.
void bindInList(db::Query& query, const QList<int>& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bind(QStringLiteral("R%1").arg(i), values[i]);
}

namespace {

text::Currency sum(db::Connection& c, const db::Sql& head, const QList<int>& caixas, const db::Sql& tail,
                   const QString& field) {
    db::Query q(c, head + sqlInList(int(caixas.size())) + tail);
    bindInList(q, caixas);
    q.exec();
    // A query with no row yields zero. Otherwise the named column is read through moneyOf.
    return q.isEmpty() ? text::Currency() : moneyOf(q.value(field));
}

} // namespace

CaixaTotais CaixaTotais::ler(db::Connection& c, const QList<int>& caixas) {
    CaixaTotais t;
    // An empty list returns all zeros without querying, which also avoids an empty IN clause.
    if (caixas.isEmpty()) return t;
    t.abertura = sum(c, "SELECT sum(VALORA) AS VALORA\nFROM caixa\nwhere COD in (", caixas, ");", "VALORA");
    t.produtos =
        sum(c, "SELECT sum(VALOR) AS Valor\nFROM movimento\nwhere CODCAIXA in (", caixas, ");", "Valor");
    t.pagamentos = sum(c,
                       "SELECT sum(pagamentos.VALOR) AS Valor\nFROM pagamentos\nINNER JOIN movimento\n"
                       "ON pagamentos.CODMOV = movimento.COD\nwhere movimento.CODCAIXA in (",
                       caixas, ");", "Valor");
    // Outflows are detcaixa rows of TIPO 'S', and inflows, below, are rows of TIPO 'E'.
    t.saidas = sum(c, "select SUM(VALOR) SomaValor from detcaixa \nwhere (TIPO='S') and (CODCAIXA in (",
                   caixas, "));", "SomaValor");
    t.entradas = sum(c, "select SUM(VALOR) SomaValor from detcaixa \nwhere (TIPO='E') and (CODCAIXA in (",
                     caixas, "));", "SomaValor");
    return t;
}

namespace {

text::Currency soma(db::Connection& c, const db::Sql& sql, int cod, const QString& field) {
    db::Query q(c, sql);
    // Every query here takes the register code as :C.
    q.bind("C", cod);
    q.exec();
    return q.isEmpty() ? text::Currency() : moneyOf(q.value(field));
}

} // namespace

LivroCaixaTotais LivroCaixaTotais::ler(db::Connection& c, int cod) {
    LivroCaixaTotais t;
    // This reads the stored opening value of one register rather than a sum, and no row gives
    // zero.
    t.valorA = soma(c, "SELECT VALORA AS Valor FROM caixa where COD=:C;", cod, "Valor");
    t.vendas = soma(c, "SELECT sum(VALOR) AS Valor\nFROM movimento\nwhere CODCAIXA=:C;", cod, "Valor");
    t.descontos = soma(c, "SELECT sum(DESCONTO) AS Valor\nFROM movimento\nwhere CODCAIXA=:C;", cod, "Valor");
    // Cash is the sales' cash payments plus cash account payments of TIPO 'C'.
    t.dinheiro = soma(c,
                      "SELECT sum(pagamentos.VALOR) AS Valor\nFROM pagamentos\nINNER JOIN movimento\n"
                      "ON pagamentos.CODMOV = movimento.COD\nwhere (pagamentos.FORMA='Dinheiro') and \n"
                      "( movimento.CODCAIXA=:C);",
                      cod, "Valor") +
                 soma(c,
                      "SELECT sum(VALOR) AS Valor\nFROM pagamentoconta\n"
                      "where (FORMA='Dinheiro') and (pagamentoconta.TIPO='C') and \n(CODCAIXA=:C);",
                      cod, "Valor");
    // Card counts forms whose tipospagamento row has PRAZO of 1 or more, from sales and account
    // payments alike.
    t.cartao =
        soma(c,
             "SELECT sum(pagamentos.VALOR) AS Valor\nFROM pagamentos\nINNER JOIN movimento\n"
             "ON pagamentos.CODMOV = movimento.COD\nINNER JOIN tipospagamento\n"
             "ON pagamentos.FORMA = tipospagamento.NOME\nwhere (tipospagamento.PRAZO>=1) and \n"
             "( movimento.CODCAIXA=:C);",
             cod, "Valor") +
        soma(c,
             "SELECT sum(pagamentoconta.VALOR) AS Valor\nFROM pagamentoconta\nINNER JOIN tipospagamento\n"
             "ON pagamentoconta.FORMA = tipospagamento.NOME\n"
             "where (tipospagamento.PRAZO>=1) and (pagamentoconta.TIPO='C') and \n"
             "(pagamentoconta.CODCAIXA=:C);",
             cod, "Valor");
    // Other counts forms besides Cheque, Dinheiro and Conta whose PRAZO is null or at most 0. Only
    // forms with a matching tipospagamento row count, because of the inner join.
    t.outros =
        soma(c,
             "SELECT sum(pagamentos.VALOR) AS Valor\nFROM pagamentos\nINNER JOIN movimento\n"
             "ON pagamentos.CODMOV = movimento.COD\nINNER JOIN tipospagamento\n"
             "ON pagamentos.FORMA = tipospagamento.NOME\n"
             "where (pagamentos.FORMA<>'Cheque') and (pagamentos.FORMA<>'Dinheiro') and "
             "(pagamentos.FORMA<>'Conta') and ((tipospagamento.PRAZO is null) or (tipospagamento.PRAZO<=0)) "
             "and \n"
             "(movimento.CODCAIXA=:C);",
             cod, "Valor") +
        soma(c,
             "SELECT sum(pagamentoconta.VALOR) AS Valor\nFROM pagamentoconta\nINNER JOIN tipospagamento\n"
             "ON pagamentoconta.FORMA = tipospagamento.NOME\n"
             "where (pagamentoconta.FORMA<>'Cheque') and (pagamentoconta.FORMA<>'Dinheiro') and "
             "(pagamentoconta.FORMA<>'Conta') and ((tipospagamento.PRAZO is null) or "
             "(tipospagamento.PRAZO<=0)) "
             "and (pagamentoconta.TIPO='C') and \n(pagamentoconta.CODCAIXA=:C);",
             cod, "Valor");
    t.cheque = soma(c,
                    "SELECT sum(pagamentos.VALOR) AS Valor\nFROM pagamentos\nINNER JOIN movimento\n"
                    "ON pagamentos.CODMOV = movimento.COD\nwhere (pagamentos.FORMA='Cheque') and \n"
                    "(movimento.CODCAIXA=:C);",
                    cod, "Valor") +
               soma(c,
                    "SELECT sum(pagamentoconta.VALOR) AS Valor\nFROM pagamentoconta\n"
                    "where (pagamentoconta.FORMA='Cheque') and (pagamentoconta.TIPO='C') and \n"
                    "(pagamentoconta.CODCAIXA=:C);",
                    cod, "Valor");
    // Unlike CaixaTotais, outflows also include TIPO 'G' rows with CODTIPOPAG=1.
    t.saidas = soma(c,
                    "select SUM(VALOR) SomaValor from detcaixa \n"
                    "where ((TIPO='S') or ((TIPO='G') and (CODTIPOPAG=1))) and (CODCAIXA=:C);",
                    cod, "SomaValor");
    t.entradas = soma(c, "select SUM(VALOR) SomaValor from detcaixa \nwhere (TIPO='E') and (CODCAIXA=:C);",
                      cod, "SomaValor");
    t.pagamentosConta =
        soma(c, "select SUM(VALOR) As SomaValor from pagamentoconta \nwhere (CODCAIXA=:C) and (TIPO='C');",
             cod, "SomaValor");
    // Counts movements where paid plus discount falls short of the value. For example, VALOR 100,
    // VALORPAGO 60 and DESCONTO 10 add 40, because the discount is not subtracted.
    t.deixadoConta = soma(c,
                          "SELECT sum(VALOR - VALORPAGO) AS Valor\nFROM movimento\n"
                          "where (VALORPAGO + DESCONTO<VALOR) AND (CODCAIXA=:C);",
                          cod, "Valor");
    // Cash is adjusted before liquido reads it. For example, cash 500 + inflows 50 − outflows 80 =
    // 470, then card 200 + other 0 + cheque 30 gives liquido 700, and opening 100 gives caixa 800.
    t.dinheiro = t.dinheiro + t.entradas - t.saidas;
    t.liquido = t.dinheiro + t.cartao + t.outros + t.cheque;
    t.caixa = t.valorA + t.liquido;
    return t;
}

} // namespace kolva::sale
