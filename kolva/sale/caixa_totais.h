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
    // The totals of two lists of registers together.
    CaixaTotais& operator+=(const CaixaTotais& o) {
        abertura += o.abertura;
        produtos += o.produtos;
        pagamentos += o.pagamentos;
        entradas += o.entradas;
        saidas += o.saidas;
        return *this;
    }

    // An empty list gives zero totals without reading anything.
    static CaixaTotais ler(db::Connection& connection, const QList<int>& caixas);
};

// The totals of one register as the cash book and its close use them. Payments are matched to
// payment types by name; an expense counts against the till only when paid in type 1 (cash).
struct LivroCaixaTotais {
    text::Currency valorA;          // opening amount
    text::Currency vendas;          // sales of the register
    text::Currency descontos;       // their discounts
    text::Currency dinheiro;        // cash received + entries - exits
    text::Currency cartao;          // payment types with a term (PRAZO >= 1)
    text::Currency outros;          // other types without a term
    text::Currency cheque;          // cheques
    text::Currency saidas;          // withdrawals and cash-paid expenses
    text::Currency entradas;        // supplies
    text::Currency pagamentosConta; // account payments received
    text::Currency deixadoConta;    // part of the sales left unpaid
    text::Currency liquido;         // dinheiro + cartao + outros + cheque
    text::Currency caixa;           // valorA + liquido: the closing total

    // Every total is 0 for a register that does not exist.
    static LivroCaixaTotais ler(db::Connection& connection, int codCaixa);
};

} // namespace kolva::sale
