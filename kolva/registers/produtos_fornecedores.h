#pragma once
#include "kolva/platform/db/connection.h"

namespace kolva::produtos {

// Every supplier (deleted ones too), in the table's own order, by key (without the order the
// server reads the covering name index and gives name order): the supplier combo.
inline const db::Sql FornecedoresSql =
    "SELECT fornecedores.COD\n     , fornecedores.NOME\nFROM\n  fornecedores\norder by fornecedores.COD";

// The product's links with their suppliers (:CodProd).
inline const db::Sql LinksSql =
    "SELECT produtosforncedores.COD\n     , fornecedores.NOME\n"
    "     , fornecedores.COD As CODFORN\n     , fornecedores.FONE\n"
    "     , fornecedores.FONE2\n     , fornecedores.EMAIL\n     , fornecedores.CNPJ\n"
    "FROM\n  produtos\nINNER JOIN produtosforncedores\n"
    "ON produtos.COD = produtosforncedores.CODPROD\nINNER JOIN fornecedores\n"
    "ON fornecedores.COD = produtosforncedores.CODFORN\n"
    "where produtosforncedores.CODPROD=:CodProd";

enum class Vinculo { Gravado, Duplicado };

// Links the supplier to the product unless that link exists (test and insert under a lock by
// name, so two stations cannot both add it).
Vinculo adicionaFornecedor(db::Connection& banco, int codProd, int codForn);
// Removes the link row for good; the supplier stays. A link gone meanwhile throws DbError.
void removeFornecedor(db::Connection& banco, int codLink);

} // namespace kolva::produtos
