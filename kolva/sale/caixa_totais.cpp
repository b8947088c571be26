#include "kolva/sale/caixa_totais.h"
#include "kolva/platform/text/format.h"

namespace kolva::sale {

text::Currency moneyOf(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return {};
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        QString t = value.toString().trimmed();
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        if (const auto c = text::parseAmount(t)) return *c;
    }
    return text::Currency(value.toDouble());
}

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
    return q.isEmpty() ? text::Currency() : moneyOf(q.value(field));
}

} // namespace

CaixaTotais CaixaTotais::ler(db::Connection& c, const QList<int>& caixas) {
    CaixaTotais t;
    if (caixas.isEmpty()) return t;
    t.abertura = sum(c, "SELECT sum(VALORA) AS VALORA\nFROM caixa\nwhere COD in (", caixas, ");", "VALORA");
    t.produtos =
        sum(c, "SELECT sum(VALOR) AS Valor\nFROM movimento\nwhere CODCAIXA in (", caixas, ");", "Valor");
    t.pagamentos = sum(c,
                       "SELECT sum(pagamentos.VALOR) AS Valor\nFROM pagamentos\nINNER JOIN movimento\n"
                       "ON pagamentos.CODMOV = movimento.COD\nwhere movimento.CODCAIXA in (",
                       caixas, ");", "Valor");
    t.saidas = sum(c, "select SUM(VALOR) SomaValor from detcaixa \nwhere (TIPO='S') and (CODCAIXA in (",
                   caixas, "));", "SomaValor");
    t.entradas = sum(c, "select SUM(VALOR) SomaValor from detcaixa \nwhere (TIPO='E') and (CODCAIXA in (",
                     caixas, "));", "SomaValor");
    return t;
}

} // namespace kolva::sale
