#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/text/currency.h"
#include <QDateTime>
#include <QString>
#include <optional>

// The cash book's writes into one register. Each runs in its own transaction with the register's
// row locked, and writes only while that register is still open (STATUS 'A'): a window left
// showing a register that another session has closed writes nothing into it.
namespace kolva::sale {

enum class EscritaCaixa {
    Gravada,
    CaixaFechado, // the register is closed (or gone): nothing written
    SemLinha,     // the line is no longer in the register: nothing written
};

// Locks the register's row until the caller's transaction ends; answers whether it is open.
bool travaCaixaAberto(db::Connection& connection, int codCaixa);

// A cash operation ("S", "G" or "E") paid in cash or by cheque; `cod` gets the new line's COD.
struct OperacaoCaixa {
    int codCaixa = 0;
    QString tipo;
    text::Currency valor;
    QString motivo;
    QDateTime dataHora;
    bool dinheiro = true;
    int codUsuario = 0; // the operator (`senhas`.`COD`), named on the operation's slip
};
EscritaCaixa gravaOperacaoCaixa(db::Connection& connection, const OperacaoCaixa& operacao, qint64& cod);
// Removes a cash operation of the register (never a payment-type line).
EscritaCaixa removeOperacaoCaixa(db::Connection& connection, int codCaixa, int codDetCaixa);
// The counted amount of a payment-type line of the register.
EscritaCaixa gravaValorContado(db::Connection& connection, int codCaixa, int codDetCaixa,
                               text::Currency valor);

// What the cash book tells the user when a write found the register closed.
QString textoCaixaFechado(int codCaixa);

} // namespace kolva::sale
