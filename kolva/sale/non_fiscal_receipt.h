#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/sale/receipt_blocks.h"
#include <QList>

// The non-fiscal receipt of a finished sale and the slip of a cash-book operation.
namespace kolva::sale {

struct ReceiptPayment {
    QString FORMA;
    text::Currency VALORPAGO;
};

// A sale as the receipt prints it, read from movimento, detmovimento (with produtos) and pagamentos.
struct ReceiptSale {
    bool found = false;
    SaleNumber number;
    QList<ReceiptItem> items;       // in the order of detmovimento.COD
    QList<ReceiptPayment> payments; // in the order of pagamentos.COD
    text::Currency VALOR, DESCONTO, TROCO, VALORPAGO;
};
ReceiptSale loadReceiptSale(db::Connection& conn, qint64 cod);

// What the receipt reads besides the sale.
struct ReceiptInputs {
    ThermalTextFrame frame;
    ReceiptConfig config;
    ReceiptSession session;
    QString limitDigits; // LIMITARDIGITOSPEDIDO
    QDateTime now;
};

// The receipt text, every line ended with CR LF. Throws FrameError for a bad LIMITARDIGITOSPEDIDO.
QString nonFiscalReceipt(const ReceiptSale& sale, const ReceiptInputs& in);

// The receipt's footer: the shop's message centred, or the product line; then the feed.
QString receiptFooter(const ThermalTextFrame& frame, const ReceiptConfig& config);

// The receipt values of the `config` row (empty values when there is no row).
ReceiptConfig readReceiptConfig(db::Connection& conn);

// One cash-book operation (detcaixa row): "E" entry, "S" withdrawal, "G" payment of expenses.
struct CashOperation {
    bool found = false;
    QString TIPO;
    text::Currency VALOR;
    QString forma; // tipospagamento.NOME
    QString MOTIVO;
    QDateTime DATAHORA;
    QString login; // the LOGIN of detcaixa.CODUSU
};
CashOperation loadCashOperation(db::Connection& conn, qint64 cod);

// The name of an operation kind as the cash book shows it.
QString cashOperationName(const QString& kind);

// A short slip of the operation in the receipt frame.
QString cashOperationSlip(const CashOperation& op, const ThermalTextFrame& frame,
                          const ReceiptConfig& config);

} // namespace kolva::sale
