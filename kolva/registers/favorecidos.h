#pragma once
#include "kolva/platform/db/connection.h"
#include <QString>

namespace kolva::favorecidos {

// Live payees and payers, payees first, each by name.
inline const db::Sql ListaSql = "select *, if(TIPO='F','Favorecido','Fonte Pagadora') as NOMETIPO"
                                " from favorecidos where DEL='N' order by TIPO, NOME";

// The calculated type column: "Favorecido" for "F", "Fonte Pagadora" for anything else.
QString nomeTipo(const QString& tipo);

int incluiFavorecido(db::Connection& banco, const QString& nome, const QString& pessoa, const QString& tipo);
// Soft delete: DEL = "S"; accounts keep pointing at the row.
void excluiFavorecido(db::Connection& banco, int cod);

} // namespace kolva::favorecidos
