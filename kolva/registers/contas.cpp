/*
 * Reads, writes and checks the payable and receivable accounts in the contas table, and adds quick
 * payees and payers. Inserts and updates both pass through bindConta, so they write the same six
 * columns. Each new account is stored open (PAGO 'N'). Updates and deletes match only rows still
 * in the state the caller listed, and report false when nothing matched. replicaConta takes the
 * dates that datasSerie produces and writes the whole series in one transaction.
 */
#include "kolva/registers/contas.h"
#include "kolva/platform/db/query.h"
#include "kolva/platform/text/format.h"
#include <QRegularExpression>

namespace kolva::contas {

namespace {
// Wraps a Latin-1 literal as a QString for the bind names.
const QString S(const char* s) {
    return QString::fromLatin1(s);
}

// Shared by insert and update, so both bind exactly the same placeholders.
void bindConta(db::Query& q, const Conta& c) {
    q.bind(S("NDOCUMENTO"), c.documento)
        .bind(S("DATA"), c.data)
        .bind(S("CODFONTE"), c.codFonte)
        .bind(S("VALOR"), c.valor)
        .bind(S("DESCRICAO"), c.descricao)
        .bind(S("TIPO"), c.tipo);
}

// PAGO is fixed to 'N' here, so a new account always starts open.
const db::Sql InsertSql = "insert into contas (NDOCUMENTO, DATA, CODFONTE, VALOR, DESCRICAO, PAGO, TIPO)"
                          " values (:NDOCUMENTO, :DATA, :CODFONTE, :VALOR, :DESCRICAO, 'N', :TIPO)";
} // namespace

// The pattern is checked before parsing. For example, "12,5", "-3" and "7," pass, while "1.234,56"
// (thousands point) and "" are refused without reaching parseAmount.
std::optional<text::Currency> parseValor(const QString& text) {
    static const QRegularExpression forma(QStringLiteral("^\\s*-?\\d+(,\\d*)?\\s*$"));
    if (!forma.match(text).hasMatch()) return std::nullopt;
    try {
        return text::parseAmount(text);
    } catch (const std::exception&) {
        return std::nullopt; // beyond the column's range
    }
}

int incluiConta(db::Connection& banco, const Conta& conta) {
    db::Query q(banco, InsertSql);
    bindConta(q, conta);
    q.exec();
    return static_cast<int>(q.lastInsertId());
}

// PAGO='N' in the where clause means a row settled since it was listed matches nothing, and the
// rewrite also keeps PAGO at 'N'.
bool alteraConta(db::Connection& banco, int cod, const Conta& conta) {
    db::Query q(banco,
                "update contas set NDOCUMENTO=:NDOCUMENTO, DATA=:DATA, CODFONTE=:CODFONTE, VALOR=:VALOR,"
                " DESCRICAO=:DESCRICAO, PAGO='N', TIPO=:TIPO where (COD=:COD) and (PAGO='N')");
    bindConta(q, conta);
    q.bind(S("COD"), cod);
    return q.execOneOrNone();
}

// The row is deleted only when its PAGO still equals the listed value, so a row whose state
// changed is left alone.
bool excluiConta(db::Connection& banco, int cod, const QString& pago) {
    db::Query q(banco, "delete from contas where (COD=:COD) and (PAGO=:PAGO)");
    q.bind(S("COD"), cod).bind(S("PAGO"), pago);
    return q.execOneOrNone();
}

// The first date is inicio itself, and zero or negative vezes gives an empty list. Each month step
// starts from the previous date, so a monthly series that starts on a 31st falls on the 30th in a
// 30-day month and stays on the 30th after that.
QVector<QDate> datasSerie(const QDate& inicio, int vezes, Frequencia frequencia) {
    QVector<QDate> datas;
    QDate d = inicio;
    for (int i = 0; i < vezes; ++i) {
        datas.push_back(d);
        switch (frequencia) {
        case Frequencia::Semanal:
            d = d.addDays(7);
            break;
        case Frequencia::Quinzenal:
            d = d.addDays(14);
            break;
        case Frequencia::Mensal:
            d = d.addMonths(1);
            break;
        case Frequencia::Trimestral:
            d = d.addMonths(3);
            break;
        case Frequencia::Semestral:
            d = d.addMonths(6);
            break;
        case Frequencia::Anual:
            d = d.addMonths(12);
            break;
        }
    }
    return datas;
}

// Surrounding blanks are ignored. For example, " 12 " gives 12 and "0" gives 0, while "1000", "-1"
// and "abc" give nothing.
std::optional<int> parseVezes(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > MaxVezes) return std::nullopt;
    return n;
}

// Every insert runs inside the one transaction, and commit comes only after the last date, so no
// part of the series is committed early.
void replicaConta(db::Connection& banco, const Conta& modelo, const QVector<QDate>& datas) {
    db::Transaction t(banco);
    for (const QDate& d : datas) {
        Conta c = modelo;
        c.data = d;
        incluiConta(banco, c);
    }
    t.commit();
}

int incluiFavorecido(db::Connection& banco, const QString& nome, const QString& pessoa, const QString& tipo) {
    db::Query q(banco,
                "insert into favorecidos (NOME, PESSOA, TIPO, DEL) values (:NOME, :PESSOA, :TIPO, 'N')");
    q.bind(S("NOME"), nome).bind(S("PESSOA"), pessoa).bind(S("TIPO"), tipo).exec();
    return static_cast<int>(q.lastInsertId());
}

} // namespace kolva::contas
