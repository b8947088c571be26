/*
 * Lists the open accounts due within a number of days, or only the overdue payables, and settles
 * them. contasVencer asks sqlContasVencer for the query, binds the one parameter that query names,
 * and turns each row into a ContaVencer whose icone comes from iconeConta. The same clamped dias
 * goes to all three, so a negative value means "overdue payables" for the query, the binding and
 * the icons alike. parseDias turns the typed days field into that dias. liquidaConta settles one
 * account and confirmaRecebimentosAuto settles self-confirming receivables in one statement.
 */
#include "kolva/shell/contas_vencer.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include <QRegularExpression>
#include <algorithm>

namespace kolva::contas {

QString ContaVencer::dataTexto() const {
    return text::formatDate(data);
}

QString ContaVencer::valorTexto() const {
    return text::formatFloat(QStringLiteral("R$ #,##0.00"), valor);
}

// Traced cases: "15" gives 15, "2000000" is clamped to 999999, and "abc" or "" fail both
// toLongLong and the pattern, so they give nullopt. A 25-digit text overflows toLongLong but still
// matches the pattern, so it gives MaxDias, or -1 when it starts with "-". Any negative value only
// selects the overdue listing.
std::optional<int> parseDias(const QString& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok) {
        // Too many digits for any integer: still a whole number, clamped.
        static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d+$"));
        if (!inteiro.match(text).hasMatch()) return std::nullopt;
        return text.startsWith(QLatin1Char('-')) ? -1 : MaxDias;
    }
    return static_cast<int>(std::clamp<qlonglong>(n, -MaxDias, MaxDias));
}

db::Sql sqlContasVencer(int dias) {
    // The overdue query names :HOJE and the other names :ATE, so contasVencer must bind the
    // parameter matching the same sign of dias. The lower bound of 1900-01-01 keeps already
    // overdue accounts of both kinds in the forward listing.
    if (dias < 0)
        return "select contas.COD, contas.NDOCUMENTO, contas.TIPO, contas.DATA, contas.VALOR, "
               "favorecidos.NOME "
               "from contas INNER JOIN favorecidos ON (contas.CODFONTE = favorecidos.COD) "
               "where (contas.DATA<:HOJE) and (contas.PAGO='N') and (contas.TIPO='P') "
               "order by contas.TIPO, contas.DATA";
    return "select contas.COD, contas.NDOCUMENTO, contas.TIPO, contas.DATA, contas.VALOR, favorecidos.NOME "
           "from contas INNER JOIN favorecidos ON (contas.CODFONTE = favorecidos.COD) "
           "where (contas.DATA BETWEEN '1900-01-01' and :ATE) and (contas.PAGO='N') "
           "order by contas.TIPO, contas.DATA";
}

int iconeConta(const QString& tipo, const QDate& data, const QDate& hoje, int dias) {
    // With a negative dias every row is an overdue payable, so no date test is needed. Otherwise,
    // with hoje 10/05: a receivable of 08/05 or 10/05 is ReceberHoje and one of 12/05 is AReceber.
    // A payable of 10/05 is PagarHoje, one of 08/05 is Vencida and one of 12/05 is APagar.
    if (dias < 0) return Vencida;
    if (tipo != QLatin1String("P")) return data <= hoje ? ReceberHoje : AReceber;
    if (data == hoje) return PagarHoje;
    return data < hoje ? Vencida : APagar;
}

QVector<ContaVencer> contasVencer(db::Connection& banco, const QDate& hoje, int dias) {
    // Clamping here as well as in parseDias bounds hoje.addDays to about 999999 days, whatever the
    // caller passes.
    dias = std::clamp(dias, -MaxDias, MaxDias);
    db::Query q(banco, sqlContasVencer(dias));
    if (dias < 0)
        q.bind(QStringLiteral("HOJE"), hoje);
    else
        q.bind(QStringLiteral("ATE"), hoje.addDays(dias));
    q.exec();
    QVector<ContaVencer> out;
    out.reserve(q.recordCount());
    // Column positions are looked up once by name, so the loop does not depend on the select's
    // column order.
    const int iCod = q.columnIndex(QStringLiteral("COD")), iDoc = q.columnIndex(QStringLiteral("NDOCUMENTO")),
              iTipo = q.columnIndex(QStringLiteral("TIPO")), iData = q.columnIndex(QStringLiteral("DATA")),
              iValor = q.columnIndex(QStringLiteral("VALOR")), iNome = q.columnIndex(QStringLiteral("NOME"));
    for (int r = 0; r < q.recordCount(); ++r) {
        ContaVencer c;
        c.cod = q.at(r, iCod).toInt();
        c.documento = q.at(r, iDoc).toString();
        c.tipo = q.at(r, iTipo).toString();
        c.data = q.at(r, iData).toDate();
        c.valor = text::Currency(q.at(r, iValor).toDouble());
        c.nome = q.at(r, iNome).toString();
        c.icone = iconeConta(c.tipo, c.data, hoje, dias);
        out.push_back(std::move(c));
    }
    return out;
}

QString perguntaPagamento(const QString& nome, const QString& valor) {
    return QStringLiteral("Confirma pagamento conta do favorecido: ") + nome +
           QStringLiteral(" no valor de: ") + valor + QStringLiteral(" ?");
}

QString perguntaRecebimento(const QString& nome, const QString& valor) {
    return QStringLiteral("Confirma recebimento conta da fonte: ") + nome + QStringLiteral(" no valor de: ") +
           valor + QStringLiteral(" ?");
}

int confirmaRecebimentosAuto(db::Connection& banco, const QDate& hoje) {
    db::Query q(banco,
                "update contas INNER JOIN favorecidos ON contas.CODFONTE = favorecidos.COD"
                " INNER JOIN tipospagamento ON favorecidos.NOME = tipospagamento.NOME"
                " set contas.PAGO='S'"
                " where (contas.DATA<=:HOJE) and (contas.PAGO='N') and (tipospagamento.CONFIRMAAUTO='S')"
                " and (contas.TIPO='R')");
    // The update joins the account's source to a payment type by NOME, so only sources named
    // exactly like a type with CONFIRMAAUTO 'S' are touched. Future receivables and all payables
    // stay open.
    q.bind(QStringLiteral("HOJE"), hoje).exec();
    return q.rowsAffected();
}

bool liquidaConta(db::Connection& banco, int cod) {
    // Requiring PAGO='N' makes a second settle of the same COD match no row, which is how the
    // already-settled case is told apart.
    db::Query q(banco, "update contas set PAGO='S' where (COD=:COD) and (PAGO='N')");
    q.bind(QStringLiteral("COD"), cod);
    return q.execOneOrNone();
}

} // namespace kolva::contas
