#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/sale/caixa_totais.h"
#include <QDateTime>

// The database side of closing a register: counted amounts become audited amounts, the register
// row is closed with its total, and with the automatic audit the takings are booked.
namespace kolva::sale {

struct FechamentoCaixa {
    bool fechado = false;    // false: the register was no longer open, nothing was written
    LivroCaixaTotais totais; // read inside the close, so never stale
};

// One transaction. The register row is locked first; a register already closed (another station,
// a second click) changes nothing. Any error undoes every write of the close. A COMMIT whose answer
// was lost is found out from the register's row: closed by this call, it answers as if the answer
// had come; still open, it throws that nothing was saved.
FechamentoCaixa FechaCaixa(db::Connection& connection, int codCaixa, int codUsuario, const QDateTime& agora,
                           bool auditoriaAutomatica);

} // namespace kolva::sale
