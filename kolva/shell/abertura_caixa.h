#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/system/system.h"
#include "kolva/shell/session.h"
#include <QString>

namespace kolva::shell {

// The `COD` of the user's open register on this station; 0 when there is none.
int CaixaAbertoNaMaquina(db::Connection& connection, int codUsuario, const QString& maquina);

// The re-login of the cash-book access: the typed login and password must be the logged-in
// user's (exact comparison); then the user's open register on this station is looked up.
struct Relogin {
    enum Result { UsuarioDiferente, SenhaInvalida, SemCaixa, CaixaAberto };
    Result result;
    int codCaixa = 0;
};
Relogin VerificaRelogin(db::Connection& connection, const Session& session, const QString& login,
                        const QString& senha);

// Opens a register with an initial amount (typed, Brazilian format): the `caixa` row and one
// "P" line per ordinary payment type, in one transaction, with the user's `senhas` row locked.
// A register of the user already open on this station (`codCaixa`) is not opened twice.
struct Abertura {
    enum Result { Aberto, OutroCaixaAberto, ValorInvalido, JaAberto, SemUsuario };
    Result result;
    int codCaixa = 0;
};
Abertura AbreCaixa(db::Connection& connection, const Session& session, const sys::Clock& clock,
                   const QString& valorInicial);

} // namespace kolva::shell
