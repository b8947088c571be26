#pragma once
#include "kolva/platform/db/connection.h"
#include <QString>

namespace kolva::categorias {

// The list of the categories window: every category, deleted ones too (no pictures).
inline const db::Sql ListaSql = "select COD, NOME, ORDEM, DEL from categprod order by ORDEM, COD";

enum class Resultado { Gravado, NomeExistente };

// The lock by name that every station takes to test a category name and write it.
inline const QString TravaNome = QStringLiteral("categprod.NOME");

// Whether a category other than `cod` (deleted ones too) has the name.
bool nomeExiste(db::Connection& banco, const QString& nome, int cod = 0);

// Inserts a category unless some category (deleted ones too) has the name. The test and the
// insert run under TravaNome, so two stations cannot both add one name.
// Answers the result and, when written, the new COD in `cod`.
Resultado incluiCategoria(db::Connection& banco, const QString& nome, int* cod = nullptr);

// Renames category `cod` unless another category (deleted ones too) has the name; same lock.
// A category gone meanwhile throws DbError (nothing written); so do the two below.
Resultado renomeiaCategoria(db::Connection& banco, int cod, const QString& nome);

// Switches DEL between "N" and "S" in the database.
void alternaAtivo(db::Connection& banco, int cod);

// Soft delete: DEL = "S".
void excluiCategoria(db::Connection& banco, int cod);

} // namespace kolva::categorias
