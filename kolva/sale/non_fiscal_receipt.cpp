/*
 * Turns a finished sale, or one cash-book operation, into printable text with CR LF after every
 * line. The loaders read database rows into plain structs and set found only when the main row
 * exists. nonFiscalReceipt and cashOperationSlip then lay those structs out with the header, item
 * and frame helpers of receipt_blocks. Both end with receiptFooter, which appends the frame's
 * feed, and readReceiptConfig supplies the shop texts both layouts read.
 */
#include "kolva/sale/non_fiscal_receipt.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"

namespace kolva::sale {

using text::Currency;
using text::formatFloat;

namespace {

const QString Money = QStringLiteral("##,###,##0.00");

QString line(const QString& text) {
    return text + CRLF;
}

// A null column reads as a zero amount, so no null reaches the money formatting.
Currency money(const db::Query& q, const QString& field) {
    return q.isNull(field) ? Currency() : Currency(q.toDouble(field));
}

QString amountLine(const QString& label, Currency value, int r) {
    return line(justl(label, 16) + justr(formatFloat(Money, value), 26 - r));
}

QString labelLine(const QString& label, const QString& value) {
    return line(justl(label, 16) + value);
}

} // namespace

// With no movimento row the sale comes back with found false, zero amounts and no items or
// payments, so callers must check found.
ReceiptSale loadReceiptSale(db::Connection& conn, qint64 cod) {
    ReceiptSale sale;
    db::Query head(conn, "select * from movimento where COD=:Codigo");
    head.bind("Codigo", cod).exec();
    if (head.isEmpty()) return sale;
    sale.found = true;
    // CONTADOR stays a QVariant so a null counter reaches saleNumberText as null and prints as an
    // empty number.
    sale.number = {head.toInt64("COD"), head.value("CONTADOR")};
    sale.VALOR = money(head, "VALOR");
    sale.DESCONTO = money(head, "DESCONTO");
    sale.TROCO = money(head, "TROCO");
    sale.VALORPAGO = money(head, "VALORPAGO");

    // The inner join leaves out any item whose product row no longer exists.
    db::Query items(conn,
                    "select detmovimento.ITEM, produtos.NOME, detmovimento.COD_BARRAS, detmovimento.QUANT, "
                    "detmovimento.PRECOPROD, produtos.UNIDADE from detmovimento "
                    "inner join produtos on detmovimento.CODPROD = produtos.COD "
                    "where detmovimento.CODMOV = :CodMov order by detmovimento.COD");
    items.bind("CodMov", cod).exec();
    for (items.first(); !items.eof(); items.next())
        sale.items.append({items.toInt("ITEM"), items.str("NOME"), items.str("COD_BARRAS"),
                           money(items, "QUANT"), money(items, "PRECOPROD"), items.str("UNIDADE")});

    db::Query payments(conn, "select * from pagamentos where CODMOV=:CodMov order by COD");
    payments.bind("CodMov", cod).exec();
    for (payments.first(); !payments.eof(); payments.next())
        sale.payments.append({payments.str("FORMA"), money(payments, "VALORPAGO")});
    return sale;
}

// Without a shop message the product line is right-aligned in a fixed 35 columns; a message is
// centred over the frame width instead.
QString receiptFooter(const ThermalTextFrame& frame, const ReceiptConfig& config) {
    const QString footer = config.MSGRODAPECUPOM.isEmpty()
                               ? justr(QStringLiteral("Kolva - ") + WebAddress, 35)
                               : JustCenter(config.MSGRODAPECUPOM, frame.W());
    return line(footer) + frame.feed();
}

// The order is header, item lines, a blank line and rule, totals, payment list, then footer.
// saleNumberText inside the header can throw FrameError, which escapes before any text is
// returned.
QString nonFiscalReceipt(const ReceiptSale& sale, const ReceiptInputs& in) {
    const ThermalTextFrame& frame = in.frame;
    const int r = frame.r;
    QString text = receiptHeader(frame, in.config, saleNumberText(sale.number, in.session, in.limitDigits),
                                 in.session.login, in.now);
    for (const ReceiptItem& item : sale.items)
        text += itemLines(frame, in.config, item);
    text += line({}) + line(frame.rule());
    text += amountLine(QStringLiteral("VALOR TOTAL"), sale.VALOR, r);
    // The discount line appears only for a non-zero discount.
    if (!sale.DESCONTO.isZero()) text += amountLine(QStringLiteral("DESCONTO"), sale.DESCONTO, r);
    // A dash run under the amount column, made of 36 blanks and 8 dashes, cut to the frame width.
    text += line(leftOf(QString(36, QLatin1Char(' ')) + QString(8, QLatin1Char('-')), frame.W()));
    text += amountLine(QStringLiteral("TOTAL PAGO"), sale.VALORPAGO, r);
    text += amountLine(QStringLiteral("TROCO"), sale.TROCO, r);
    text += line(frame.rule());
    text += line(JustCenter(QStringLiteral("FORMAS DE PAGAMENTO"), 43 - r));
    text += line(frame.rule());
    for (const ReceiptPayment& payment : sale.payments)
        text += line(justl(payment.FORMA, 30) + justr(formatFloat(Money, payment.VALORPAGO), 12 - r));
    text += line(frame.rule());
    return text + receiptFooter(frame, in.config);
}

// Takes the row with the lowest COD. An empty config table gives all-empty texts, so the layouts
// skip the header message, print a blank line for the company name, and use the full item layout.
ReceiptConfig readReceiptConfig(db::Connection& conn) {
    db::Query q(conn,
                "select MSGCABECALHOCUPOM, EXIBIRNOMEEMPRESACUPOM, EMPRESA, CUPOMRESUMIDO, MSGRODAPECUPOM "
                "from config order by COD limit 1");
    q.exec();
    if (q.isEmpty()) return {};
    return {q.str("MSGCABECALHOCUPOM"), q.str("EXIBIRNOMEEMPRESACUPOM"), q.str("EMPRESA"),
            q.str("CUPOMRESUMIDO"), q.str("MSGRODAPECUPOM")};
}

// The left joins keep the operation when its payment type or user row is missing; found is false
// only when the detcaixa row itself is absent.
CashOperation loadCashOperation(db::Connection& conn, qint64 cod) {
    db::Query q(conn, "select detcaixa.TIPO, detcaixa.VALOR, detcaixa.MOTIVO, detcaixa.DATAHORA, "
                      "tipospagamento.NOME, senhas.LOGIN from detcaixa "
                      "left join tipospagamento on detcaixa.CODTIPOPAG = tipospagamento.COD "
                      "left join senhas on detcaixa.CODUSU = senhas.COD "
                      "where detcaixa.COD = :Cod");
    q.bind("Cod", cod).exec();
    CashOperation op;
    if (q.isEmpty()) return op;
    op.found = true;
    op.TIPO = q.str("TIPO");
    op.VALOR = money(q, "VALOR");
    op.forma = q.str("NOME");
    op.MOTIVO = q.str("MOTIVO");
    op.DATAHORA = q.value("DATAHORA").toDateTime();
    op.login = q.str("LOGIN");
    return op;
}

// Any other code is printed as it stands.
QString cashOperationName(const QString& kind) {
    if (kind == QLatin1String("E")) return QStringLiteral("Entrada - Acréscimo");
    if (kind == QLatin1String("S")) return QStringLiteral("Saída - Sangria");
    if (kind == QLatin1String("G")) return QStringLiteral("Saída - Pagamento de despesas");
    return kind;
}

QString cashOperationSlip(const CashOperation& op, const ThermalTextFrame& frame,
                          const ReceiptConfig& config) {
    QString motivo = op.MOTIVO;
    // CR LF is replaced before a lone LF so a Windows line break turns into a single blank, which
    // keeps the reason on the one MOTIVO line.
    motivo.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString text = line(JustCenter(QStringLiteral("OPERACAO DE CAIXA"), frame.W()));
    text += line(frame.rule());
    text += labelLine(QStringLiteral("OPERACAO"), cashOperationName(op.TIPO));
    text += amountLine(QStringLiteral("VALOR"), op.VALOR, frame.r);
    text += labelLine(QStringLiteral("FORMA PAG."), op.forma);
    text += labelLine(QStringLiteral("MOTIVO"), motivo);
    text += labelLine(QStringLiteral("DATA/HORA"),
                      text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), op.DATAHORA));
    text += labelLine(QStringLiteral("OPERADOR"), op.login);
    text += line(frame.rule());
    return text + receiptFooter(frame, config);
}

} // namespace kolva::sale
