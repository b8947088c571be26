/*
 * Lists the users offered on the authorisation pad and decides whether one of them authorises a
 * cancellation. The list holds live rows with a level other than 'GAR', sorted by name; the check
 * tests the password, then the level, then the permissoes row.
 */
#include "kolva/shell/verifica_usuario.h"
#include "kolva/platform/db/query.h"

namespace kolva::shell {

QVector<UsuarioSupervisor> usuariosSupervisores(db::Connection& banco) {
    db::Query q(banco, "SELECT COD, NOME, LOGIN, SENHA, NIVEL, IMAGE FROM senhas WHERE (DEL='N') and "
                       "(NIVEL<>'GAR') and (NIVEL IS NOT NULL) "
                       "ORDER BY NOME ASC;");
    q.exec();
    QVector<UsuarioSupervisor> r;
    for (q.first(); !q.eof(); q.next())
        r.append({q.toInt("COD"), q.str("LOGIN"), q.str("NOME"), q.str("SENHA"), q.str("NIVEL"),
                  q.bytes("IMAGE")});
    return r;
}

Autorizacao autorizaCancelamento(db::Connection& banco, const UsuarioSupervisor& usuario,
                                 const QString& senhaDigitada) {
    // The stored SENHA is compared as read, so only an all-capitals stored password can match.
    if (usuario.SENHA != senhaDigitada.toUpper()) return Autorizacao::SenhaInvalida;
    if (usuario.NIVEL == QLatin1String("ADMIN")) return Autorizacao::Autorizado;
    db::Query p(banco, "SELECT PODECANCELARPEDIDO FROM permissoes WHERE CODUSU=:codusu;");
    p.bind("codusu", usuario.COD).exec();
    // A user with no permissoes row is refused just like one whose flag is not 'S'.
    return (!p.isEmpty() && p.str("PODECANCELARPEDIDO") == QLatin1String("S")) ? Autorizacao::Autorizado
                                                                               : Autorizacao::SemPermissao;
}

} // namespace kolva::shell
