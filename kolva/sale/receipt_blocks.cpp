/*
 * Formats the fixed-width text blocks the counter printer receives during a sale, plus the header
 * and item lines the non-fiscal receipt reuses. buildCounterBlock picks a block by name and builds
 * it from receiptHeader, itemLines and the private helpers. unitPrice and saleNumberText supply
 * the derived numbers. Widths depend on the frame passed in and on CUPOMRESUMIDO, which chooses
 * between a short and a full layout; every line ends with CR LF.
 */
#include "kolva/sale/receipt_blocks.h"
#include "kolva/platform/text/format.h"

namespace kolva::sale {

using text::Currency;
using text::formatFloat;

namespace {

const QString Money = QStringLiteral("##,###,##0.00");
const QString Whole = QStringLiteral("000");
const QString Weight = QStringLiteral("#,##0.000");

// A count of zero or less gives an empty string, which the gap in itemLines relies on when
// frame.h() is 2 or more.
QString blanks(int count) {
    return count > 0 ? QString(count, QLatin1Char(' ')) : QString();
}

QString line(const QString& text) {
    return text + CRLF;
}

// The footer line of the line-by-line blocks: the shop's message or the product line.
QString productLine() {
    return justr(QStringLiteral(" Kolva - ") + WebAddress, 35);
}

// Only the cancellation block uses this; the pre-sale number block calls productLine directly, so
// it ignores MSGRODAPECUPOM.
QString blockFooter(const ThermalTextFrame& frame, const ReceiptConfig& config) {
    if (!config.MSGRODAPECUPOM.isEmpty()) return line(JustCenter(config.MSGRODAPECUPOM, frame.W()));
    return line(productLine());
}

// The item number goes through the "000" pattern, so item 7 prints as 007.
QString itemNumber(int item) {
    return formatFloat(Whole, Currency::fromRaw(qint64(item) * Currency::Scale));
}

QString removedItem(const ReceiptItem& item) {
    // Weight gets three decimals only for unit KG, and the total is printed through a pattern with
    // a leading minus.
    const QString quant = formatFloat(item.UNIDADE == QLatin1String("KG") ? Weight : Whole, item.QUANT);
    return line(QStringLiteral("Cancelamento item:") + justl(itemNumber(item.ITEM), 4) + QLatin1Char(' ') +
                justl(item.COD_BARRAS, 13)) +
           line(blanks(16) + justl(quant, 4) + QStringLiteral(" x  ") +
                justr(formatFloat(Money, unitPrice(item)), 8) + QStringLiteral("  ") +
                justr(formatFloat(QStringLiteral("-##,###,##0.00"), item.PRECOPROD), 8));
}

} // namespace

// A zero quantity answers zero instead of dividing, and the product by 100 is done in 128 bits so
// a large raw price cannot overflow. For example, PRECOPROD 10,00 over QUANT 3 gives 333 cents
// with a remainder under half, so 3,33. For 0,05 over 2 the result is 2,5 cents; the remainder is
// exactly half, so it rounds away from zero to 3.
Currency unitPrice(const ReceiptItem& item) {
    if (item.QUANT.isZero()) return {};
    // Rounded once, half away from zero, to the cents printed: a quotient first rounded to four
    // decimals (31,21495 -> 31,2150) would print a cent too much.
    const __int128 n = static_cast<__int128>(item.PRECOPROD.raw()) * 100;
    const __int128 d = item.QUANT.raw();
    __int128 cents = n / d;
    const __int128 rest = n % d;
    if (2 * (rest < 0 ? -rest : rest) >= (d < 0 ? -d : d)) cents += (n < 0) != (d < 0) ? -1 : 1;
    return Currency::fromRaw(static_cast<qint64>(cents)) * 100;
}

QString saleNumberText(const SaleNumber& sale, const ReceiptSession& session, const QString& limitDigits) {
    // With ZerarContadorAtivo the counter is printed whole, and a null counter prints nothing.
    // Otherwise COD 123456 with LIMITARDIGITOSPEDIDO 4 prints 3456, while 0 or a limit at least as
    // long as the number prints it whole.
    if (session.ZerarContadorAtivo)
        return sale.contador.isNull() ? QString() : QString::number(sale.contador.toLongLong());
    const QString number = QString::number(sale.cod);
    const int digits = settingInt(QStringLiteral("LIMITARDIGITOSPEDIDO"), limitDigits);
    if (digits > 0 && number.size() > digits) return number.right(digits);
    return number;
}

QString receiptHeader(const ThermalTextFrame& frame, const ReceiptConfig& config, const QString& saleNumber,
                      const QString& login, const QDateTime& now) {
    // Each side of the title is the 11-character star run, cut to 11 - frame.h() characters and
    // padded back to that width.
    const int side = 11 - frame.h();
    const int r = frame.r;
    QString text = line(justl(leftOf(QStringLiteral("********** "), side), side) +
                        QStringLiteral("DOCUMENTO NAO FISCAL") +
                        justr(leftOf(QStringLiteral(" **********"), side), side));
    if (!config.MSGCABECALHOCUPOM.isEmpty()) text += line(JustCenter(config.MSGCABECALHOCUPOM, frame.W()));
    // A hidden company name still writes an empty line.
    text += line(config.EXIBIRNOMEEMPRESACUPOM == QLatin1String("S") ? JustCenter(config.EMPRESA, frame.W())
                                                                     : QString());
    text += line(QStringLiteral("N. da Venda: ") + saleNumber);
    text += line(QStringLiteral("Atendente: ") + login);
    text +=
        line(QStringLiteral("Data/Hora: ") + text::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), now));
    // The short layout has one column header and a short rule; the full layout has a rule, two
    // header lines and another rule.
    if (config.CUPOMRESUMIDO == QLatin1String("S")) {
        text += line(QStringLiteral("QTD.   ") + leftOf(QStringLiteral("DESCRICAO       "), 22 - r) +
                     QStringLiteral("V.UNI.       VALOR"));
        text += line(frame.shortRule());
    } else {
        text += line(frame.rule());
        text += line(QStringLiteral("ITEM DESCRICAO"));
        text += line(justl(QStringLiteral("COD."), 10 - r) + justr(QStringLiteral("QUANT."), 10) +
                     justr(QStringLiteral("V. UNIT."), 11) + justr(QStringLiteral("V. TOTAL"), 11));
        text += line(frame.rule());
    }
    return text;
}

QString itemLines(const ThermalTextFrame& frame, const ReceiptConfig& config, const ReceiptItem& item) {
    const int r = frame.r;
    const QString unit = formatFloat(Money, unitPrice(item));
    const QString total = formatFloat(Money, item.PRECOPROD);
    if (config.CUPOMRESUMIDO == QLatin1String("S")) {
        // The short layout picks the weight format when the barcode starts with 2, while the full
        // layout below goes by UNIDADE KG.
        const QString quant =
            formatFloat(item.COD_BARRAS.startsWith(QLatin1Char('2')) ? Weight : Whole, item.QUANT);
        return line(justl(quant, 4) + justl(leftOf(item.NOME, 22 - r), 22 - r) + justr(unit, 8) +
                    justr(total, 8));
    }
    if (item.UNIDADE == QLatin1String("KG")) {
        const QString quant = formatFloat(Weight, item.QUANT);
        // Quantities of 10 whole units or more get a 6-column unit price, others 7; with #,##0.000
        // a weight from 10 up is one character longer.
        const int u = item.QUANT.raw() / Currency::Scale >= 10 ? 6 : 7;
        return line(justl(itemNumber(item.ITEM), 4) + QLatin1Char(' ') +
                    justl(leftOf(item.NOME, 37 - r), 37 - r)) +
               line(justl(item.COD_BARRAS, 13) + QStringLiteral("  ") + justl(quant, 4) +
                    QStringLiteral("  x  ") + justr(unit, u) + QStringLiteral("  ") + justr(total, 8));
    }
    const int gap = 2 - frame.h();
    return line(justl(itemNumber(item.ITEM), 4 - r) + QLatin1Char(' ') +
                justl(leftOf(item.NOME, 37 - r), 37 - r)) +
           line(justl(item.COD_BARRAS, 13) + QStringLiteral("  ") + justl(formatFloat(Whole, item.QUANT), 4) +
                blanks(gap) + QLatin1Char('x') + blanks(gap) + justl(unit, 8) + QLatin1Char(' ') +
                justr(total, 9));
}

std::optional<CounterBlock> buildCounterBlock(const QString& block, const BlockInputs& in) {
    const bool numero = block == QLatin1String("NUMERO");
    // In pre-sale mode P only NUMERO prints, and every other block also needs ImprimeItemAtivo;
    // NUMERO ignores that flag.
    if (!((in.mode != QLatin1String("P") || numero) && (in.session.ImprimeItemAtivo || numero)))
        return std::nullopt;
    const ThermalTextFrame& frame = in.frame;
    if (block == QLatin1String("ABERTURA"))
        return CounterBlock{receiptHeader(frame, in.config,
                                          saleNumberText(in.sale, in.session, in.limitDigits),
                                          in.session.login, in.now),
                            false};
    if (block == QLatin1String("ADDITEM")) return CounterBlock{itemLines(frame, in.config, in.item), false};
    if (block == QLatin1String("REMOVERITEM")) return CounterBlock{removedItem(in.item), false};
    // Only the cancellation and pre-sale number blocks ask for the cut.
    if (block == QLatin1String("CANCELAMENTO"))
        return CounterBlock{line({}) + line(frame.rule()) +
                                line(QStringLiteral("              VENDA CANCELADA")) + line(frame.rule()) +
                                blockFooter(frame, in.config) + frame.feed(),
                            true};
    if (numero)
        return CounterBlock{line({}) + line(frame.rule()) +
                                line(QStringLiteral("              NUMERO PRE-VENDA")) + line(frame.rule()) +
                                line(QStringLiteral("Apresente esse numero no caixa!")) + line({}) +
                                line(QStringLiteral("Numero: ") + in.preSaleNumber) + line(frame.rule()) +
                                line(productLine()) + frame.feed(),
                            true};
    // An unknown block name gives nothing.
    return std::nullopt;
}

} // namespace kolva::sale
