/*
 * Gathers small shared routines of the shell: number texts turned into SQL or exact amounts,
 * existence checks, current-account balances, the fiscal counters in `config`, cancelled items,
 * EAN-13 digits and a key probe. Queries go through db::Query with named parameters. Table and
 * column names come only from the fixed lists existenceChecks and fiscalCounters, never from the
 * callers' text. Every amount text passes through numero, built on SQLValor, before it is bound,
 * and a text it cannot read throws before any write.
 */
#include "kolva/shell/helpers.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/system/keystate.h"
#include "kolva/platform/text/format.h"
#include <optional>

namespace kolva::shell {

// Traced: "1.234,56" becomes "1234.56": the thousands dots are dropped and the decimal comma
// becomes the SQL point.
QString SQLValor(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("0");
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char(','))
            out += QLatin1Char('.');
        else if (c != QLatin1Char('.'))
            out += c;
    }
    return out;
}

// Traced: "1.234,56" becomes "1234,56"; the decimal comma is kept.
QString TiraPontos(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("0");
    QString out = text;
    out.remove(QLatin1Char('.'));
    return out;
}

// Only the characters are checked, not their arrangement: "1,2.3" passes, while "-5" and " 5"
// fail.
bool EhNumerico(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(',') &&
            c != QLatin1Char('.'))
            return false;
    return true;
}

namespace {

// One permitted table and column pair with its fixed queries, so caller text only ever reaches the
// query as the bound :VALOR.
struct ExistenceCheck {
    const char* table;
    const char* column;
    db::Sql sql;
    std::optional<db::Sql> sqlLive; // rows whose DEL is "N"; none for tables without DEL
};

// Every table and column the program tests for an existing value.
const std::vector<ExistenceCheck>& existenceChecks() {
    static const std::vector<ExistenceCheck> checks = {
        {"TELEFONES", "FONE", "select * from TELEFONES where FONE=:VALOR", std::nullopt},
        {"categprod", "NOME", "select * from categprod where NOME=:VALOR",
         "select * from categprod where (NOME=:VALOR) and (DEL='N')"},
        {"produtos", "NOME", "select * from produtos where NOME=:VALOR",
         "select * from produtos where (NOME=:VALOR) and (DEL='N')"},
        {"produtos", "COD_BARRAS", "select * from produtos where COD_BARRAS=:VALOR",
         "select * from produtos where (COD_BARRAS=:VALOR) and (DEL='N')"},
        {"fornecedores", "NOME", "select * from fornecedores where NOME=:VALOR",
         "select * from fornecedores where (NOME=:VALOR) and (DEL='N')"},
        {"clientes", "NOME", "select * from clientes where NOME=:VALOR",
         "select * from clientes where (NOME=:VALOR) and (DEL='N')"},
        {"senhas", "LOGIN", "select * from senhas where LOGIN=:VALOR",
         "select * from senhas where (LOGIN=:VALOR) and (DEL='N')"},
    };
    return checks;
}

} // namespace

// Pairs match ignoring case but must be listed; an unlisted pair throws. So does liveOnly on
// TELEFONES, which has no DEL query and breaks out to the throw.
bool DadosExistem(db::Connection& connection, const QString& table, const QString& column,
                  const QString& value, bool liveOnly) {
    for (const ExistenceCheck& c : existenceChecks()) {
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0) {
            if (liveOnly && !c.sqlLive) break;
            db::Query q(connection, liveOnly ? *c.sqlLive : c.sql);
            q.bind(QStringLiteral("VALOR"), value).exec();
            // Any returned row means the value exists; how many rows match does not matter.
            return !q.isEmpty();
        }
    }
    throw std::invalid_argument("DadosExistem: tabela/coluna não prevista: " + table.toStdString() + "." +
                                column.toStdString());
}

int VerificaCodCaixa(db::Connection& connection, int codUsuario) {
    // STATUS 'A' marks an open register; the station is not part of the filter.
    db::Query q(connection, "select COD from caixa where (CODUSUA=:CodUsu) and (STATUS='A');");
    q.bind(QStringLiteral("CodUsu"), codUsuario).exec();
    return q.isEmpty() ? 0 : q.toInt(QStringLiteral("COD"));
}

namespace {
// A Brazilian number text read through SQLValor, as an exact amount.
text::Currency numero(const QString& text) {
    // SQLValor normalizes to a point, and the point is turned back into a comma for parseAmount.
    // Traced: "1.234,56" becomes "1234.56", then "1234,56", the amount 1234.56.
    const auto v = text::parseAmount(SQLValor(text).replace(QLatin1Char('.'), QLatin1Char(',')));
    if (!v) throw std::invalid_argument(("Valor inválido: " + text).toStdString());
    return *v;
}
} // namespace

void ValorContaCorrente(db::Connection& connection, const QString& tipo, const QString& valor, int conta) {
    // The amount is parsed inside run, so a kind that matches no branch never parses it and a bad
    // text does not throw then.
    const auto run = [&](const db::Sql& sql, bool withAccount) {
        db::Query q(connection, sql);
        q.bind(QStringLiteral("VALOR"), numero(valor));
        if (withAccount) q.bind(QStringLiteral("COD"), conta);
        q.exec();
    };
    // For kind "C", account 1 means the system "CAIXA" row, chosen by name and SISTEMA rather than
    // by COD. Every other credit goes to the row whose COD is conta.
    if (tipo == QLatin1String("C") && conta == 1)
        run("update contacorrente set SALDO=SALDO + :VALOR where (NOME='CAIXA') and (SISTEMA='S');", false);
    else if (tipo == QLatin1String("C") || tipo == QLatin1String("CT") || tipo == QLatin1String("DP"))
        run("update contacorrente set SALDO=SALDO + :VALOR where (COD=:COD);", true);
    else if (tipo == QLatin1String("D"))
        run("update contacorrente set SALDO=SALDO - :VALOR where (COD=:COD);", true);
}

namespace {

// Per-counter queries, so a single code path serves ECF, NFCE, NFE and SAT by swapping the SQL.
struct FiscalCounter {
    const char* name;
    db::Sql sale;      // the number a sale already holds
    db::Sql increment; // one atomic step of the counter; LAST_INSERT_ID() answers it
    db::Sql mark;      // the number written to the sale
    db::Sql reset;
    db::Sql info;
};

const std::vector<FiscalCounter>& fiscalCounters() {
    static const std::vector<FiscalCounter> counters = {
        {"ECF", "select CODECF from movimento where COD=:COD and FISCAL='S';",
         "update config set CONTADORECF=LAST_INSERT_ID(IFNULL(CONTADORECF,0) + 1);",
         "update movimento set CODECF=:NUM where COD=:COD;", "update config set CONTADORECF=0;",
         "select CONTADORECF from config;"},
        {"NFCE", "select CODNFCE from movimento where COD=:COD and FISCAL='S';",
         "update config set CONTADORNFCE=LAST_INSERT_ID(IFNULL(CONTADORNFCE,0) + 1);",
         "update movimento set CODNFCE=:NUM where COD=:COD;", "update config set CONTADORNFCE=0;",
         "select CONTADORNFCE from config;"},
        {"NFE", "select CODNFE from movimento where COD=:COD and FISCAL='S';",
         "update config set CONTADORNFE=LAST_INSERT_ID(IFNULL(CONTADORNFE,0) + 1);",
         "update movimento set CODNFE=:NUM where COD=:COD;", "update config set CONTADORNFE=0;",
         "select CONTADORNFE from config;"},
        {"SAT", "select CODSAT from movimento where COD=:COD and FISCAL='S';",
         "update config set CONTADORSAT=LAST_INSERT_ID(IFNULL(CONTADORSAT,0) + 1);",
         "update movimento set CODSAT=:NUM where COD=:COD;", "update config set CONTADORSAT=0;",
         "select CONTADORSAT from config;"},
    };
    return counters;
}

} // namespace

QString ContadorFiscal(db::Connection& connection, const QString& operacao, const QString& contador,
                       int codVenda) {
    const FiscalCounter* counter = nullptr;
    // The name must match exactly, in upper case; an unknown counter answers an empty text without
    // touching the database.
    for (const FiscalCounter& c : fiscalCounters())
        if (contador == QLatin1String(c.name)) counter = &c;
    if (!counter) return QString();

    if (operacao == QLatin1String("NOVO")) {
        db::Transaction t(connection);
        db::Query held(connection, counter->sale);
        held.bind(QStringLiteral("COD"), codVenda).exec();
        // A sale that already holds a row here gets that value back, so repeating "NOVO" for the
        // same sale consumes no new number.
        if (!held.isEmpty()) {
            const QString number = held.record().value(0).toString();
            t.commit();
            return number;
        }
        // The number comes from the counter's own row or from nowhere: without exactly one
        // `config` row, LAST_INSERT_ID() would answer some earlier insert's key.
        db::Query increment(connection, counter->increment);
        // LAST_INSERT_ID(expr) stores the new value for this connection, so the select that
        // follows reads this step even while other sessions advance the same counter. Traced:
        // CONTADORNFCE 41 becomes 42, the sale is marked 42 and "42" is answered. IFNULL makes the
        // first number 1 when the counter is NULL.
        increment.exec();
        if (increment.rowsAffected() != 1)
            throw db::DbError(
                db::DbError::NoRow,
                increment.rowsAffected() == 0
                    ? QStringLiteral("O contador fiscal %1 não existe: a tabela config não tem "
                                     "registro. Nenhum número foi emitido.")
                          .arg(contador)
                    : QStringLiteral("O contador fiscal %1 está repetido em %2 registros da tabela "
                                     "config. Nenhum número foi emitido.")
                          .arg(contador)
                          .arg(increment.rowsAffected()));
        db::Query last(connection, "select LAST_INSERT_ID();");
        last.exec();
        const qint64 number = last.record().value(0).toLongLong();
        db::Query mark(connection, counter->mark);
        mark.bind(QStringLiteral("NUM"), number).bind(QStringLiteral("COD"), codVenda).exec();
        // The counter step and the mark on the sale are committed together. The throw above leaves
        // before commit, so nothing is committed then.
        t.commit();
        return QString::number(number);
    }
    if (operacao == QLatin1String("ZERAR")) {
        // After ZERAR the next "NOVO" starts again from 1. This step runs outside any transaction
        // of its own.
        db::Query(connection, counter->reset).exec();
        return QString();
    }
    if (operacao == QLatin1String("INFO")) {
        db::Query q(connection, counter->info);
        q.exec();
        // With no `config` row "INFO" answers "0" rather than an empty text.
        return q.isEmpty() ? QStringLiteral("0") : QString::number(q.record().value(0).toLongLong());
    }
    return QString();
}

void CancelaProduto(db::Connection& connection, const sys::Clock& clock, const QString& loginUsuario,
                    const QString& produto, const QString& quantidade, const QString& valor,
                    const QString& tipo) {
    bool ok = false;
    // Surrounding spaces are tolerated (" 12 " gives 12), but any other non-digit text throws
    // before the insert.
    const int codProd = produto.trimmed().toInt(&ok);
    if (!ok) throw std::invalid_argument(("Produto inválido: " + produto).toStdString());
    db::Query q(connection, "insert into cancelamento (CODPROD,QUANT,VALOR,TIPO,DATA,USUARIO) values "
                            "(:CODPROD,:QUANT,:VALOR,:TIPO,:DATA,:USUARIO);");
    q.bind(QStringLiteral("CODPROD"), codProd)
        .bind(QStringLiteral("QUANT"), numero(quantidade))
        .bind(QStringLiteral("VALOR"), numero(valor))
        .bind(QStringLiteral("TIPO"), tipo)
        .bind(QStringLiteral("DATA"), text::formatDateTime(QStringLiteral("yyyy-mm-dd hh:mm"), clock.now()))
        .bind(QStringLiteral("USUARIO"), loginUsuario)
        .exec();
}

QString EAN13(const QString& digits) {
    if (digits.size() != 12)
        throw std::invalid_argument(("'" + digits + "' não é um código de 12 dígitos").toStdString());
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const QChar c = digits.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw std::invalid_argument(("'" + digits + "' não é um valor inteiro válido").toStdString());
        const int d = c.unicode() - '0';
        sum += (i % 2 == 1) ? 3 * d : d; // d2, d4, ... d12 weigh 3
    }
    // Traced: "123456789012" gives odd positions 1+3+5+7+9+1=26 and even positions
    // 3×(2+4+6+8+0+2)=66, so sum is 92. Then (9+1)×10−92 gives 8. A sum that is a multiple of 10
    // would give 10, which becomes 0.
    int check = (sum / 10 + 1) * 10 - sum;
    if (check == 10) check = 0;
    return QString::number(check);
}

bool ValidaCodBar(const QString& code) {
    if (code.size() != 13) return false;
    const QString head = code.left(12);
    // Checking the digits here keeps EAN13 from throwing, so a bad code answers false. Traced:
    // "1234567890128" is valid and "1234567890127" is not.
    for (QChar c : head)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return head + EAN13(head) == code;
}

bool tbKeyIsDown(int virtualKey) {
    // Each call asks sys::keyState() afresh; nothing is cached between calls.
    return sys::keyState().isDown(virtualKey);
}

} // namespace kolva::shell
