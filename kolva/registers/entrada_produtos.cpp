/*
 * Manages the pending stock-entry lines that every station shares, and applies them to the
 * products. Stations add and remove lines in entradaprod while CONFIRMADO is 'N'. confirma locks
 * those lines, applies their quantity and prices to produtos, and marks each one confirmed in a
 * single transaction. The barcode and day-range helpers feed the scan and the period listing.
 */
#include "kolva/registers/entrada_produtos.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"

namespace kolva::entrada {

const db::Sql ProdutosSql =
    "select COD, NOME, QUANT, COD_BARRAS, CODPERS from produtos where (TIPO='P') and (DEL='N') order by nome";
const db::Sql PendentesSql = "select entradaprod.COD,entradaprod.QUANT, entradaprod.OK,"
                             " entradaprod.PRECOCOMPRA, entradaprod.PRECOVENDA,"
                             " produtos.NOME, produtos.COD CodProd, produtos.CODPERS,"
                             " produtos.COD_BARRAS"
                             " from entradaprod"
                             "  INNER JOIN produtos"
                             "  ON  (produtos.COD = entradaprod.CODPROD)"
                             " where CONFIRMADO='N'"
                             " order by entradaprod.COD";
const db::Sql EntradasSql =
    "select entradaprod.COD,entradaprod.QUANT QuantEntrada,entradaprod.DATA,"
    " produtos.NOME, produtos.COD CodProd"
    " from entradaprod"
    "  INNER JOIN produtos"
    "  ON  (produtos.COD = entradaprod.CODPROD)"
    " where (entradaprod.DATA BETWEEN :Dataini and :Datafim) and (entradaprod.TIPO='P')"
    " order by entradaprod.DATA";

// The line starts with no quantity. confirma refuses to apply anything while such a line remains
// pending.
void adicionaLinha(db::Connection& banco, int codProd, const QDateTime& agora, const QString& login) {
    db::Query q(banco, "insert into entradaprod (CODPROD,DATA,TIPO,USUARIO,NUMNOTA,CONFIRMADO) values "
                       "(:CODPROD,:DATA,'P',:USUARIO,'','N')");
    q.bind(QStringLiteral("CODPROD"), codProd)
        .bind(QStringLiteral("DATA"), text::formatDateTime(QStringLiteral("yyyy-mm-dd hh:mm"), agora))
        .bind(QStringLiteral("USUARIO"), login)
        .exec();
}

// The CONFIRMADO='N' condition leaves a line that another station has already confirmed untouched,
// and then rowsAffected is 0.
bool excluiLinha(db::Connection& banco, int cod) {
    db::Query q(banco, "delete from entradaprod where (COD=:COD) and (CONFIRMADO='N')");
    q.bind(QStringLiteral("COD"), cod).exec();
    return q.rowsAffected() == 1;
}

bool barrasExiste(db::Connection& banco, const QString& barras) {
    db::Query q(banco, "select COD from produtos where COD_BARRAS=:B");
    q.bind(QStringLiteral("B"), barras).exec();
    return !q.isEmpty();
}

// Takes only the last 13 characters, padded with zeros to 13 digits. For example,
// "xx0000000123456" gives "0000000123456", and "abc789" gives nothing.
std::optional<QString> barrasDoBuffer(const QString& buffer) {
    const QString fim = buffer.right(13).trimmed();
    bool ok = false;
    const qlonglong n = fim.toLongLong(&ok);
    if (!ok || n < 0) return std::nullopt;
    return QStringLiteral("%1").arg(n, 13, 10, QLatin1Char('0'));
}

// Together with fimDoDia, these bound the BETWEEN in EntradasSql so that every time on the given
// day falls inside the range.
QString inicioDoDia(const QDate& dia) {
    return dia.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 00:00:00");
}
QString fimDoDia(const QDate& dia) {
    return dia.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 23:59:59");
}

bool haLinhaSemQuantidade(db::Connection& banco) {
    db::Query q(banco, "select COD from entradaprod where (QUANT is null) and (CONFIRMADO='N')");
    q.exec();
    return !q.isEmpty();
}

Confirmacao confirma(db::Connection& banco) {
    db::Transaction t(banco);
    // Locks the pending lines: a second station confirming at once waits here and then finds
    // them confirmed; a line added meanwhile is not among them and stays pending.
    db::Query linhas(banco, "select COD, CODPROD, QUANT, PRECOCOMPRA, PRECOVENDA from entradaprod "
                            "where CONFIRMADO='N' order by COD for update");
    linhas.exec();
    Confirmacao c;
    // All locked lines are checked before any update, so a missing quantity returns before
    // anything is written or committed.
    for (linhas.first(); !linhas.eof(); linhas.next())
        if (linhas.isNull(QStringLiteral("QUANT"))) return {Resultado::SemQuantidade, 0};
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        const QVariant prod = linhas.value(QStringLiteral("CODPROD"));
        db::Query(banco, "update produtos set QUANT=QUANT + :QUANT where COD=:COD")
            .bind(QStringLiteral("QUANT"), linhas.value(QStringLiteral("QUANT")))
            .bind(QStringLiteral("COD"), prod)
            .exec();
        // A price of 0 or below is treated as not entered and leaves the product's current price
        // as it is.
        if (linhas.toDouble(QStringLiteral("PRECOCOMPRA")) > 0)
            db::Query(banco, "update produtos set PRECOCOMPRA=:PRECO where COD=:COD")
                .bind(QStringLiteral("PRECO"), linhas.value(QStringLiteral("PRECOCOMPRA")))
                .bind(QStringLiteral("COD"), prod)
                .exec();
        if (linhas.toDouble(QStringLiteral("PRECOVENDA")) > 0)
            db::Query(banco, "update produtos set PRECO=:PRECO where COD=:COD")
                .bind(QStringLiteral("PRECO"), linhas.value(QStringLiteral("PRECOVENDA")))
                .bind(QStringLiteral("COD"), prod)
                .exec();
        // Only the locked line is marked, by its own COD, so a line added after the lock stays
        // pending.
        db::Query(banco, "update entradaprod set CONFIRMADO='S' where COD=:COD")
            .bind(QStringLiteral("COD"), linhas.value(QStringLiteral("COD")))
            .exec();
        ++c.linhas;
    }
    // Commit comes only after every line has been applied and marked.
    t.commit();
    return c;
}

} // namespace kolva::entrada
