#pragma once
#include "kolva/platform/db/connection.h"

// Price re-marking: new prices staged in produtos.REMARCAR, applied or discarded as a whole.
namespace kolva::remarcacao {

// The list before any category filter (every live product) and with a filter (:CODCATEG,
// or every category when -1); pictures are never read.
extern const db::Sql ListaInicialSql;
extern const db::Sql ListaTodasSql;
extern const db::Sql ListaCategoriaSql;

// Applies every staged price above 0 and resets every staged value, in one statement, so a
// price staged meanwhile on another station is either applied or left staged. Answers the
// rows touched.
int confirma(db::Connection& banco);
// Discards every staged value; prices stay.
int cancela(db::Connection& banco);

} // namespace kolva::remarcacao
