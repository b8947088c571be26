#include "kolva/registers/produtos_fornecedores.h"
#include "kolva/platform/db/query.h"

namespace kolva::produtos {

Vinculo adicionaFornecedor(db::Connection& banco, int codProd, int codForn) {
    db::Transaction t(banco);
    db::Query existe(banco,
                     "select COD from produtosforncedores where (CODFORN=:CODFORN) and (CODPROD=:CODPROD) "
                     "for update");
    existe.bind(QStringLiteral("CODFORN"), codForn).bind(QStringLiteral("CODPROD"), codProd).exec();
    if (!existe.isEmpty()) return Vinculo::Duplicado;
    db::Query ins(banco, "insert into produtosforncedores (CODPROD,CODFORN) values (:CODPROD,:CODFORN)");
    ins.bind(QStringLiteral("CODPROD"), codProd).bind(QStringLiteral("CODFORN"), codForn).exec();
    t.commit();
    return Vinculo::Gravado;
}

void removeFornecedor(db::Connection& banco, int codLink) {
    db::Query q(banco, "delete from produtosforncedores where COD=:COD");
    q.bind(QStringLiteral("COD"), codLink).exec();
}

} // namespace kolva::produtos
