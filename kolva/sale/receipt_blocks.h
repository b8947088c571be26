#pragma once
#include "kolva/platform/text/currency.h"
#include "kolva/sale/thermal_text.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The texts that the sale screen prints while a sale goes on, and the header and item lines
// that the non-fiscal receipt shares with them. Plain functions of their inputs.
namespace kolva::sale {

// The values of the `config` row that the receipts read.
struct ReceiptConfig {
    QString MSGCABECALHOCUPOM;
    QString EXIBIRNOMEEMPRESACUPOM;
    QString EMPRESA;
    QString CUPOMRESUMIDO;
    QString MSGRODAPECUPOM;
};

// The session values that the receipts read.
struct ReceiptSession {
    QString login;                   // the logged-in user's LOGIN
    bool ZerarContadorAtivo = false; // print movimento.CONTADOR as the sale number
    bool ImprimeItemAtivo = false;   // the sale screen prints each step
};

// The open sale: movimento.COD and movimento.CONTADOR (null when empty).
struct SaleNumber {
    qint64 cod = 0;
    QVariant contador;
};

// One row of the sale's item list (detmovimento joined with produtos).
struct ReceiptItem {
    int ITEM = 0;
    QString NOME;
    QString COD_BARRAS;
    text::Currency QUANT;
    text::Currency PRECOPROD; // the line total
    QString UNIDADE;
};

struct BlockInputs {
    QString mode; // ModoPDV: "C" sale, "P" pre-sale
    ThermalTextFrame frame;
    ReceiptConfig config;
    ReceiptSession session;
    QString limitDigits; // LIMITARDIGITOSPEDIDO
    SaleNumber sale;
    ReceiptItem item;      // the current item row
    QString preSaleNumber; // the number the sale screen shows
    QDateTime now;
};

struct CounterBlock {
    QString text;
    bool withCut = false;
};

// The block "ABERTURA", "ADDITEM", "REMOVERITEM", "CANCELAMENTO" or "NUMERO"; nothing when the
// mode or ImprimeItemAtivo leaves it out (or the name is unknown). Throws FrameError when
// LIMITARDIGITOSPEDIDO is needed and is not a whole number.
std::optional<CounterBlock> buildCounterBlock(const QString& block, const BlockInputs& in);

// The sale number the receipts print: CONTADOR with ZerarContadorAtivo, else COD cut to its last
// LIMITARDIGITOSPEDIDO digits ("0": whole).
QString saleNumberText(const SaleNumber& sale, const ReceiptSession& session, const QString& limitDigits);

// Header lines 1 to 7 (title to column header), each ended with CR LF.
QString receiptHeader(const ThermalTextFrame& frame, const ReceiptConfig& config, const QString& saleNumber,
                      const QString& login, const QDateTime& now);
// The item's line (short layout) or two lines (full layout), each ended with CR LF.
QString itemLines(const ThermalTextFrame& frame, const ReceiptConfig& config, const ReceiptItem& item);
// PRECOPROD / QUANT rounded to cents (zero for a zero quantity).
text::Currency unitPrice(const ReceiptItem& item);

} // namespace kolva::sale
