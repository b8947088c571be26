/*
 * Holds the queries that list products for re-marking and the two statements that end a
 * re-marking: one applies the staged prices and one drops them.
 */
#include "kolva/registers/remarcacao.h"

namespace kolva::remarcacao {

#define KOLVA_LISTA_REMARCACAO "select COD, NOME, COD_BARRAS, CODPERS, PRECO, REMARCAR from produtos "
const db::Sql ListaInicialSql = KOLVA_LISTA_REMARCACAO "where DEL='N'";
const db::Sql ListaTodasSql = KOLVA_LISTA_REMARCACAO "where (TIPO='P') AND (DEL='N') order by CODPERS ASC";
const db::Sql ListaCategoriaSql =
    KOLVA_LISTA_REMARCACAO "where (TIPO='P') AND (DEL='N') and (CODCATEG=:CODCATEG) order by CODPERS ASC";
#undef KOLVA_LISTA_REMARCACAO

int confirma(db::Connection& banco) {
    // A negative staged value is cleared without touching PRECO; e.g. REMARCAR 12.50 sets PRECO to
    // 12.50, while REMARCAR -1 leaves PRECO as it was.
    return banco.execute("update produtos set PRECO = CASE WHEN REMARCAR > 0 THEN REMARCAR ELSE PRECO END, "
                         "REMARCAR = 0 where (DEL='N') and (REMARCAR <> 0)");
}

int cancela(db::Connection& banco) {
    return banco.execute("update produtos set REMARCAR=0 where (DEL='N') and (REMARCAR <> 0)");
}

} // namespace kolva::remarcacao
