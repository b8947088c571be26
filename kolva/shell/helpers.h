#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/system/system.h"
#include <QString>
#include <stdexcept>

namespace kolva::shell {

// Brazilian number text made fit for SQL: "," becomes ".", "." is dropped, nothing is
// validated; an empty text gives "0".
QString SQLValor(const QString& text);
// The text without any "."; an empty text gives "0".
QString TiraPontos(const QString& text);
// Not empty and made only of digits, "," and ".".
bool EhNumerico(const QString& text);

// Whether a row of `table` has `column` equal to `value` (the database's comparison).
// Table and column must be one of the pairs the program checks (see helpers.cpp); names are
// matched without regard to letter case. With liveOnly, only rows whose `DEL` is "N" count.
bool DadosExistem(db::Connection& connection, const QString& table, const QString& column,
                  const QString& value, bool liveOnly = false);

// The `COD` of the user's open register on any station; 0 when there is none.
int VerificaCodCaixa(db::Connection& connection, int codUsuario);

// Changes `contacorrente`.`SALDO` inside the database: kind "C" (account 1: the cash account
// "CAIXA"), "D", "CT" or "DP"; any other kind does nothing. A bad amount text throws.
void ValorContaCorrente(db::Connection& connection, const QString& tipo, const QString& valor, int conta);

// The fiscal document counters of `config`: operation "NOVO" (a number for the sale, stored in
// its `movimento` row), "ZERAR" or "INFO"; counter "ECF", "NFCE", "NFE" or "SAT". Answers the
// number ("NOVO", "INFO"), or an empty text. "NOVO" never hands out one number twice, and
// throws DbError when `config` has no row (or more than one) to draw it from. Inside an open
// transaction it is part of it.
QString ContadorFiscal(db::Connection& connection, const QString& operacao, const QString& contador,
                       int codVenda);

// Records a cancelled item in `cancelamento` (quantity and value as Brazilian number texts).
void CancelaProduto(db::Connection& connection, const sys::Clock& clock, const QString& loginUsuario,
                    const QString& produto, const QString& quantidade, const QString& valor,
                    const QString& tipo);

// The EAN-13 check digit of exactly 12 digits; throws std::invalid_argument otherwise.
QString EAN13(const QString& digits);
// A 13-character code whose last digit is the EAN-13 check digit of the first twelve.
bool ValidaCodBar(const QString& code);

// True while the key with this Windows virtual-key code is held down (sys::keyState()).
bool tbKeyIsDown(int virtualKey);

} // namespace kolva::shell
