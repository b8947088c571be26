/*
 * Manages the produtosforncedores rows that link products to suppliers. adicionaFornecedor checks
 * for the pair and inserts it under a named lock. removeFornecedor deletes one link by its own
 * COD.
 */
#include "kolva/registers/produtos_fornecedores.h"
#include "kolva/platform/db/query.h"

namespace kolva::produtos {

Vinculo adicionaFornecedor(db::Connection& banco, int codProd, int codForn) {
    db::NamedLock trava(banco, QStringLiteral("produtosforncedores"));
    db::Query existe(banco,
                     "select COD from produtosforncedores where (CODFORN=:CODFORN) and (CODPROD=:CODPROD)");
    existe.bind(QStringLiteral("CODFORN"), codForn).bind(QStringLiteral("CODPROD"), codProd).exec();
    // An existing pair is reported as Duplicado and nothing is inserted.
    if (!existe.isEmpty()) return Vinculo::Duplicado;
    db::Query ins(banco, "insert into produtosforncedores (CODPROD,CODFORN) values (:CODPROD,:CODFORN)");
    ins.bind(QStringLiteral("CODPROD"), codProd).bind(QStringLiteral("CODFORN"), codForn).exec();
    return Vinculo::Gravado;
}

void removeFornecedor(db::Connection& banco, int codLink) {
    db::Query q(banco, "delete from produtosforncedores where COD=:COD");
    // execOne makes a link that is already gone fail.
    q.bind(QStringLiteral("COD"), codLink).execOne();
}

} // namespace kolva::produtos
