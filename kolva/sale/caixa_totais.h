#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/db/sql.h"
#include "kolva/platform/text/currency.h"
#include <QList>
#include <QVariant>

// Register totals over a list of registers (`caixa`.`COD`), read from the database.
namespace kolva::sale {

// A decimal column's value as money (null counts as 0).
text::Currency moneyOf(const QVariant& value);

// ":R0,:R1,..." for n values; bindInList binds them in order.
db::Sql sqlInList(int n);
void bindInList(db::Query& query, const QList<int>& values);

struct CaixaTotais {
    text::Currency abertura;   // A: opening amounts
    text::Currency produtos;   // P: sales and pre-sales, open or closed
    text::Currency pagamentos; // G: payments of those sales
    text::Currency entradas;   // E: supply entries
    text::Currency saidas;     // S: withdrawals

    text::Currency faturamento() const { return produtos + entradas - saidas; }
    text::Currency total() const { return abertura + pagamentos + entradas - saidas; }

    // An empty list gives zero totals without reading anything.
    static CaixaTotais ler(db::Connection& connection, const QList<int>& caixas);
};

} // namespace kolva::sale
