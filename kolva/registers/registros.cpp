/*
 * Runs a keyed write and, when it changes no row, tells a row that is gone from one left unchanged
 * by looking the key up again in one of five known tables.
 */
#include "kolva/registers/registros.h"
#include <QString>

namespace kolva::registros {

void execUm(db::Connection& banco, db::Query& q, const char* tabela, int cod) {
    q.exec();
    // Any changed row ends the check; only a zero count goes on to the existence lookup.
    if (q.rowsAffected() > 0) return;
    const QString t = QString::fromLatin1(tabela);
    // Any other table name throws std::invalid_argument before a lookup runs.
    const db::Sql sql =
        t == QLatin1String("fornecedores")       ? db::Sql("select COD from fornecedores where COD=:COD")
        : t == QLatin1String("clientes")         ? db::Sql("select COD from clientes where COD=:COD")
        : t == QLatin1String("detclientes")      ? db::Sql("select COD from detclientes where COD=:COD")
        : t == QLatin1String("TELEFONES")        ? db::Sql("select COD from TELEFONES where COD=:COD")
        : t == QLatin1String("produtosclientes") ? db::Sql("select COD from produtosclientes where COD=:COD")
                                                 : throw std::invalid_argument("tabela não prevista");
    db::Query existe(banco, sql);
    existe.bind(QStringLiteral("COD"), cod).exec();
    if (existe.isEmpty()) throw RegistroAusente();
}

} // namespace kolva::registros
