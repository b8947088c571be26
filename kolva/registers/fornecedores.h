#pragma once
#include "kolva/platform/db/connection.h"
#include <QString>

namespace kolva::fornecedores {

// The list of the suppliers window: live suppliers, named columns.
inline const db::Sql ListaSql =
    "select COD, NOME, CNPJ, IE, `END`, COMPL, NUM, BAIRRO, CEP, CIDADE, UF, FONE, "
    "FONE2, CEL, EMAIL, EMAIL2, DATA_CADASTRO, STATUS, DEL from fornecedores "
    "where DEL='N'";

// The thirteen columns the window writes, as their edits show them.
struct Fornecedor {
    QString CNPJ, IE, NOME, END, COMPL, BAIRRO, NUM, UF, CIDADE, CEP, FONE, FONE2, EMAIL;
};

// Whether a live supplier other than `cod` has the column ("NOME", "CNPJ" or "EMAIL") equal
// to the value.
bool existeOutro(db::Connection& banco, const QString& coluna, const QString& valor, int cod);

int inclui(db::Connection& banco, const Fornecedor& f);
// Rewrites supplier `cod`; throws when no such supplier exists.
void altera(db::Connection& banco, int cod, const Fornecedor& f);
// Soft delete of supplier `cod`.
void exclui(db::Connection& banco, int cod);

} // namespace kolva::fornecedores
