/*
 * Checks and opens cash registers in the `caixa` table. CaixaAbertoNaMaquina is the shared lookup
 * of a user's open ('A') register on one station name. VerificaRelogin calls it after matching the
 * session's login and password. AbreCaixa calls it again inside its transaction, under the lock on
 * the user's `senhas` row, before inserting.
 */
#include "kolva/shell/abertura_caixa.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include "kolva/shell/helpers.h"

namespace kolva::shell {

int CaixaAbertoNaMaquina(db::Connection& connection, int codUsuario, const QString& maquina) {
    db::Query q(connection, "select COD from caixa where (CODUSUA=:CODUSUA) and (STATUS='A') and "
                            "(NOMEMAQUINA=:NOMEMAQUINA);");
    q.bind(QStringLiteral("CODUSUA"), codUsuario).bind(QStringLiteral("NOMEMAQUINA"), maquina).exec();
    // 0 stands for no open register, so callers test the answer as a boolean.
    return q.isEmpty() ? 0 : q.toInt(QStringLiteral("COD"));
}

Relogin VerificaRelogin(db::Connection& connection, const Session& session, const QString& login,
                        const QString& senha) {
    // The login is checked first, so a wrong login with a wrong password is reported as
    // UsuarioDiferente. Both comparisons are case-sensitive.
    if (login != session.login()) return {Relogin::UsuarioDiferente};
    if (senha != session.senha()) return {Relogin::SenhaInvalida};
    const int cod = CaixaAbertoNaMaquina(connection, session.cod(), session.MaquinaAtual);
    return {cod ? Relogin::CaixaAberto : Relogin::SemCaixa, cod};
}

Abertura AbreCaixa(db::Connection& connection, const Session& session, const sys::Clock& clock,
                   const QString& valorInicial) {
    // The session's switch is checked before the amount is parsed.
    if (!session.PodeAbrirCaixa) return {Abertura::OutroCaixaAberto};
    const auto valor = text::parseAmount(valorInicial);
    // `caixa`.`VALORA` is DECIMAL(15,4): a larger amount is refused like any bad amount.
    constexpr std::int64_t limite = 100'000'000'000LL * text::Currency::Scale;
    // Blank text is refused whatever its parse gives. The bound is 100 000 000 000 in currency
    // units in either sign, so a negative amount inside it passes.
    if (valorInicial.trimmed().isEmpty() || !valor || valor->raw() >= limite || valor->raw() <= -limite)
        return {Abertura::ValorInvalido};

    db::Transaction t(connection);
    // Openings by one user serialize on the user's row; under that lock the register this user
    // may have opened meanwhile on this station (another panel, another copy) is seen.
    db::Query usuario(connection, "select COD from senhas where COD=:COD for update;");
    // A user row that no longer exists stops the opening before any insert. Like every return
    // before commit, it leaves nothing committed.
    if (usuario.bind(QStringLiteral("COD"), session.cod()).exec().isEmpty()) return {Abertura::SemUsuario};
    if (const int aberto = CaixaAbertoNaMaquina(connection, session.cod(), session.MaquinaAtual))
        return {Abertura::JaAberto, aberto};
    db::Query ins(connection, "insert into caixa (CODUSUA,STATUS,DATAA,VALORA,NOMEMAQUINA) Values "
                              "(:CODUSUA,'A',:DATAA,:VALORA,:NOMEMAQUINA);");
    ins.bind(QStringLiteral("CODUSUA"), session.cod())
        .bind(QStringLiteral("DATAA"), text::formatDateTime(QStringLiteral("yyyy-mm-dd hh:mm"), clock.now()))
        .bind(QStringLiteral("VALORA"), *valor)
        .bind(QStringLiteral("NOMEMAQUINA"), session.MaquinaAtual)
        .exec();
    const int codCaixa = static_cast<int>(ins.lastInsertId());

    // One zero-valued 'P' line is written per payment type with SISTEMA 'N', in ORDEM order. With
    // no such types the register opens with no lines.
    db::Query tipos(connection, "select COD from tipospagamento where SISTEMA='N' order by ORDEM;");
    tipos.exec();
    for (tipos.first(); !tipos.eof(); tipos.next()) {
        db::Query det(connection, "insert into detcaixa (CODCAIXA,CODTIPOPAG,VALOR,TIPO) Values "
                                  "(:CODCAIXA,:CODTIPOPAG,0,'P');");
        det.bind(QStringLiteral("CODCAIXA"), codCaixa)
            .bind(QStringLiteral("CODTIPOPAG"), tipos.toInt(QStringLiteral("COD")))
            .exec();
    }
    // Committed only once the register and all its lines are written.
    t.commit();
    return {Abertura::Aberto, codCaixa};
}

} // namespace kolva::shell
