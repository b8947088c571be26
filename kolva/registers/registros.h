#pragma once
#include "kolva/platform/db/connection.h"
#include "kolva/platform/db/query.h"
#include <stdexcept>

namespace kolva::registros {

// A write that must reach one row that is still there.
class RegistroAusente : public std::runtime_error {
public:
    RegistroAusente() : std::runtime_error("O registro não existe mais no banco de dados.") {}
};

// Runs an update by COD and throws RegistroAusente when the row `cod` of the table is gone
// (an update that changes nothing on an existing row is fine).
void execUm(db::Connection& banco, db::Query& q, const char* tabela, int cod);

} // namespace kolva::registros
