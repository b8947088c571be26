/*
 * Makes the cash book's writes into a register's lines, each in its own transaction that first
 * locks the register row and writes nothing if the register is no longer open. When a commit's
 * answer is lost, the write is confirmed from the line itself. An insert counts as done when the
 * new line exists, a removal when the line is gone, and a counted value when it reads back equal.
 */
#include "kolva/sale/livro_caixa.h"
#include "kolva/platform/db/query.h"
#include "kolva/sale/caixa_totais.h"

namespace kolva::sale {

// FOR UPDATE holds the row until the caller's transaction ends, so this only guards anything when
// it is called inside one.
bool travaCaixaAberto(db::Connection& c, int codCaixa) {
    db::Query q(c, "select COD from caixa where (COD=:C) and (STATUS='A') for update;");
    q.bind("C", codCaixa).exec();
    return !q.isEmpty();
}

namespace {
// The share lock reads the current committed row for the commit check.
bool linhaExiste(db::Connection& c, qint64 cod) {
    db::Query q(c, "select COD from detcaixa where COD=:COD lock in share mode;");
    q.bind("COD", cod).exec();
    return !q.isEmpty();
}
} // namespace

EscritaCaixa gravaOperacaoCaixa(db::Connection& c, const OperacaoCaixa& o, qint64& cod) {
    db::Transaction t(c);
    if (!travaCaixaAberto(c, o.codCaixa)) return EscritaCaixa::CaixaFechado;
    // The payment type is found by name in either spelling; when none matches, 0 is written as
    // CODTIPOPAG.
    db::Query tipo(
        c, o.dinheiro
               ? db::Sql("SELECT COD from tipospagamento where (NOME='Dinheiro') or (NOME='DINHEIRO');")
               : db::Sql("SELECT COD from tipospagamento where (NOME='Cheque') or (NOME='CHEQUE');"));
    tipo.exec();
    db::Query ins(c, "insert into detcaixa (CODCAIXA, VALOR, TIPO, MOTIVO, DATAHORA, CODTIPOPAG, CODUSU) "
                     "values (:C, :V, :T, :M, :D, :TP, :U);");
    ins.bind("C", o.codCaixa)
        .bind("V", o.valor)
        .bind("T", o.tipo)
        .bind("M", o.motivo)
        .bind("D", o.dataHora)
        .bind("TP", tipo.isEmpty() ? 0 : tipo.toInt("COD"))
        .bind("U", o.codUsuario)
        .exec();
    // The COD is kept before the commit because the commit check looks the line up by it.
    cod = ins.lastInsertId();
    t.commitFindingOut([&] { return linhaExiste(c, cod); });
    return EscritaCaixa::Gravada;
}

EscritaCaixa removeOperacaoCaixa(db::Connection& c, int codCaixa, int codDetCaixa) {
    db::Transaction t(c);
    if (!travaCaixaAberto(c, codCaixa)) return EscritaCaixa::CaixaFechado;
    // Only E, S and G lines of this register can be deleted; a payment line or another register's
    // line leaves rowsAffected at 0, giving SemLinha.
    db::Query del(c, "delete from detcaixa where (COD=:COD) and (CODCAIXA=:C) and "
                     "((TIPO='E') or (TIPO='S') or (TIPO='G'));");
    del.bind("COD", codDetCaixa).bind("C", codCaixa).exec();
    // A line that is gone counts as a committed removal.
    t.commitFindingOut([&] { return !linhaExiste(c, codDetCaixa); });
    return del.rowsAffected() == 1 ? EscritaCaixa::Gravada : EscritaCaixa::SemLinha;
}

EscritaCaixa gravaValorContado(db::Connection& c, int codCaixa, int codDetCaixa, text::Currency valor) {
    db::Transaction t(c);
    if (!travaCaixaAberto(c, codCaixa)) return EscritaCaixa::CaixaFechado;
    // Only payment-type lines ('P') of this register are updated.
    db::Query up(c, "update detcaixa set VALOR=:VALOR where (COD=:COD) and (CODCAIXA=:C) and (TIPO='P');");
    up.bind("VALOR", valor).bind("COD", codDetCaixa).bind("C", codCaixa).exec();
    t.commitFindingOut([&] {
        db::Query linha(c, "select VALOR from detcaixa where COD=:COD lock in share mode;");
        linha.bind("COD", codDetCaixa).exec();
        return !linha.isEmpty() && moneyOf(linha.value("VALOR")) == valor;
    });
    return up.rowsAffected() == 1 ? EscritaCaixa::Gravada : EscritaCaixa::SemLinha;
}

QString textoCaixaFechado(int codCaixa) {
    return QStringLiteral("O caixa %1 já foi fechado em outra sessão. Nada foi gravado.").arg(codCaixa);
}

} // namespace kolva::sale
