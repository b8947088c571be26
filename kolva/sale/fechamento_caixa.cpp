/*
 * Closes one open register in a single transaction. It locks the register row, reads the cash-book
 * totals, copies counted amounts into audited ones and marks the row closed with the user, the
 * minute and the total. It then optionally books the audit, in which audited payment lines become
 * a cash-account movement for "Dinheiro" or a receivable for types with a term. If the commit's
 * answer is lost, the register row is read again to tell whether this call made the close or
 * another session did.
 */
#include "kolva/sale/fechamento_caixa.h"
#include "kolva/platform/db/query.h"
#include "kolva/shell/helpers.h"
#include <optional>
#include <stdexcept>
#include <utility>

namespace kolva::sale {

namespace {

// Seconds and milliseconds are dropped, both in the stored DATAF and in the later check, so the
// two compare equal.
QDateTime semSegundos(const QDateTime& t) {
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

// The amount as the station's decimal text (comma, no thousands separator).
QString textoValor(text::Currency v) {
    // Four decimals with a comma, for example 12.5 gives "12,5000".
    return QString::number(v.toDouble(), 'f', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Runs inside FechaCaixa's transaction after VALORAUDITADO has been set from VALOR, so every
// audited value equals the counted one.
void auditoria(db::Connection& c, int cod, const QDateTime& dataA, text::Currency valorA) {
    db::Query linhas(c, "SELECT detcaixa.COD, tipospagamento.NOME, detcaixa.VALOR, \n"
                        "detcaixa.VALORAUDITADO, tipospagamento.PRAZO, tipospagamento.TAXA\n"
                        "FROM\n  detcaixa\nINNER JOIN tipospagamento\n"
                        "ON detcaixa.CODTIPOPAG = tipospagamento.COD\n"
                        "where (detcaixa.CODCAIXA=:CodCaixa) and (detcaixa.TIPO='P')\n"
                        "order by tipospagamento.ORDEM;");
    linhas.bind("CodCaixa", cod).exec();
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        const text::Currency auditado = moneyOf(linhas.value("VALORAUDITADO"));
        // Zero or negative audited lines book nothing.
        if (auditado <= text::Currency()) continue;
        const QString nome = linhas.str("NOME");
        const int prazo = linhas.value("PRAZO").toInt();
        if (nome == QLatin1String("Dinheiro")) {
            // Only the cash above the opening amount is moved: audited 350 with opening 100 moves
            // 250 from account 0 to account 1 as a 'DV' operation.
            const text::Currency a = auditado - valorA;
            shell::ValorContaCorrente(c, QStringLiteral("C"), textoValor(a), 1);
            db::Query(
                c, "insert into operacoescc (CODCONTASAIDA,CODCONTAENTRADA,VALOR,DATAHORA,OPERACAO,CODCAIXA) "
                   "values \n(0,1,:V,:D,'DV',:C);")
                .bind("V", a)
                .bind("D", dataA)
                .bind("C", cod)
                .exec();
        } else if (prazo >= 1) {
            // The paying source named after the payment type: its code and account.
            const auto favorecido = [&]() -> std::optional<std::pair<int, int>> {
                db::Query q(c, "SELECT COD,CODCONTA from favorecidos where NOME=:N;");
                q.bind("N", nome).exec();
                if (q.isEmpty()) return std::nullopt;
                return std::pair{q.value("COD").toInt(), q.value("CODCONTA").toInt()};
            };
            // Looks the payee up, inserts it when it is missing, and looks it up again to get the
            // generated code and account.
            auto fav = favorecido();
            if (!fav) {
                db::Query(c, "INSERT INTO favorecidos (NOME,PESSOA,TIPO,DEL) VALUES (\n:N,'PJ','P','N');")
                    .bind("N", nome)
                    .exec();
                fav = favorecido();
            }
            // The throw leaves before the commit, so none of the close's writes are committed.
            if (!fav) throw std::runtime_error("favorecido não gravado");
            const text::Currency taxa = moneyOf(linhas.value("TAXA"));
            // The fee is taken off: audited 200 with TAXA 2.5 gives 200 × 97.5 / 100 = 195. Due
            // dates count PRAZO days from the register's opening date, not from the close.
            const text::Currency v = auditado * (text::Currency(100) - taxa) / text::Currency(100);
            db::Query(c,
                      "INSERT INTO contas (DATAVENCIMENTO,DATA,CODFONTE,VALOR,TIPO,PAGO,CODCAIXA,CODCONTA) "
                      "VALUES (\n:V1,:D,:F,\n:V,'R','N',:C,:CC);")
                .bind("V1", dataA.date().addDays(prazo))
                .bind("D", dataA.date())
                .bind("F", fav->first)
                .bind("V", v.roundTo(4))
                .bind("C", cod)
                .bind("CC", fav->second)
                .exec();
        }
    }
}

} // namespace

FechamentoCaixa FechaCaixa(db::Connection& c, int cod, int codUsuario, const QDateTime& agora, bool auditar) {
    FechamentoCaixa r;
    db::Transaction t(c);
    db::Query caixa(c, "select COD, DATAA, VALORA from caixa where (COD=:C) and (STATUS='A') for update;");
    caixa.bind("C", cod).exec();
    // A register that is missing or not open returns fechado false with zero totals before any
    // write.
    if (caixa.isEmpty()) return r;
    const QDateTime dataA = caixa.value("DATAA").toDateTime();
    // The totals are read after the row lock and before any update of the close, so they show the
    // locked register as it stood.
    r.totais = LivroCaixaTotais::ler(c, cod);

    // Every line of the register is copied, whatever its TIPO, so the audit reads audited amounts
    // equal to the counted ones.
    db::Query(c, "update detcaixa set VALORAUDITADO=VALOR where CODCAIXA=:C;").bind("C", cod).exec();
    // STATUS='A' is repeated in the WHERE, so the update touches nothing unless the register is
    // still open.
    db::Query(c, "update caixa set \nSTATUS='F',\nDATAF=:D,\nVALORF=:V,\nCODUSUF=:U \n"
                 "where (COD=:C) and (STATUS='A');")
        .bind("D", semSegundos(agora))
        .bind("V", r.totais.caixa)
        .bind("U", codUsuario)
        .bind("C", cod)
        .execOne();
    if (auditar) {
        auditoria(c, cod, dataA, r.totais.valorA);
        db::Query(c, "update caixa set CONFIRMADO='S',CODUSUAUDIT=:U,DATAAUDIT=:D where COD=:C;")
            .bind("U", codUsuario)
            .bind("D", semSegundos(agora))
            .bind("C", cod)
            .exec();
    }
    // A lost answer: the register's row tells whether this close was made (closed with this
    // user, minute and total), not made (still open: the close may be repeated), or made by
    // another session once this one's transaction was gone.
    bool outraSessao = false;
    t.commitFindingOut([&] {
        db::Query q(c, "select STATUS, DATAF, VALORF, CODUSUF from caixa where COD=:C lock in share mode;");
        q.bind("C", cod).exec();
        if (q.isEmpty() || q.str("STATUS") != QLatin1String("F")) return false;
        // The register was found closed; a different user, minute or total means that close was
        // not this one, for example another station closing it after this transaction was lost.
        outraSessao = q.value("CODUSUF").toInt() != codUsuario ||
                      q.value("DATAF").toDateTime() != semSegundos(agora) ||
                      moneyOf(q.value("VALORF")) != r.totais.caixa;
        return true;
    });
    // outraSessao becomes true only when the check ran and found another session's close; in every
    // other case it stays false.
    r.fechado = !outraSessao;
    return r;
}

} // namespace kolva::sale
