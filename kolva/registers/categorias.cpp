/*
 * Writes to the categprod table for the categories window. Adding and renaming first test the name
 * with nomeExiste and then write, both while the TravaNome lock object lives. Toggling and
 * deleting change only the DEL flag and take no lock.
 */
#include "kolva/registers/categorias.h"
#include "kolva/platform/db/query.h"

namespace kolva::categorias {

bool nomeExiste(db::Connection& banco, const QString& nome, int cod) {
    db::Query q(banco, "select COD from categprod where (NOME=:NOME) and (COD<>:COD)");
    q.bind(QStringLiteral("NOME"), nome).bind(QStringLiteral("COD"), cod).exec();
    // Any row found, deleted or not, counts as the name being taken.
    return !q.isEmpty();
}

Resultado incluiCategoria(db::Connection& banco, const QString& nome, int* cod) {
    db::NamedLock trava(banco, TravaNome);
    if (nomeExiste(banco, nome)) return Resultado::NomeExistente;
    db::Query ins(banco, "insert into categprod (NOME) values (:NOME)");
    ins.bind(QStringLiteral("NOME"), nome).exec();
    // The new COD is handed back only when the caller passed somewhere to put it.
    if (cod) *cod = static_cast<int>(ins.lastInsertId());
    return Resultado::Gravado;
}

Resultado renomeiaCategoria(db::Connection& banco, int cod, const QString& nome) {
    db::NamedLock trava(banco, TravaNome);
    if (nomeExiste(banco, nome, cod)) return Resultado::NomeExistente;
    db::Query up(banco, "update categprod set NOME=:NOME where COD=:COD");
    up.bind(QStringLiteral("NOME"), nome).bind(QStringLiteral("COD"), cod).execOne();
    return Resultado::Gravado;
}

void alternaAtivo(db::Connection& banco, int cod) {
    // Any DEL other than 'N', not just 'S', turns into 'N'.
    db::Query q(banco, "update categprod set DEL=if(DEL='N','S','N') where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).execOne();
}

void excluiCategoria(db::Connection& banco, int cod) {
    db::Query q(banco, "update categprod set DEL='S' where COD=:COD");
    q.bind(QStringLiteral("COD"), cod).execOne();
}

} // namespace kolva::categorias
