/*
 * Reads and writes the fornecedores table with named-parameter queries. existeOutro tests one
 * column value against the other live rows. inclui and altera bind the same thirteen fields
 * through bindAll. exclui marks a row deleted instead of removing it. Each function opens its own
 * query on the connection it is given, and no state is shared between calls.
 */
#include "kolva/registers/fornecedores.h"
#include "kolva/platform/db/query.h"
#include <stdexcept>

namespace kolva::fornecedores {

namespace {
// Both the insert and the update statements name exactly these thirteen parameters, so a new field
// must be added here and in both statements together.
void bindAll(db::Query& q, const Fornecedor& f) {
    q.bind(QStringLiteral("CNPJ"), f.CNPJ)
        .bind(QStringLiteral("IE"), f.IE)
        .bind(QStringLiteral("NOME"), f.NOME)
        .bind(QStringLiteral("END"), f.END)
        .bind(QStringLiteral("COMPL"), f.COMPL)
        .bind(QStringLiteral("BAIRRO"), f.BAIRRO)
        .bind(QStringLiteral("NUM"), f.NUM)
        .bind(QStringLiteral("UF"), f.UF)
        .bind(QStringLiteral("CIDADE"), f.CIDADE)
        .bind(QStringLiteral("CEP"), f.CEP)
        .bind(QStringLiteral("FONE"), f.FONE)
        .bind(QStringLiteral("FONE2"), f.FONE2)
        .bind(QStringLiteral("EMAIL"), f.EMAIL);
}
} // namespace

bool existeOutro(db::Connection& banco, const QString& coluna, const QString& valor, int cod) {
    // The column name only selects one of three fixed statements and is never pasted into the SQL.
    // Any name other than NOME, CNPJ or EMAIL throws std::invalid_argument before a query is
    // built.
    const db::Sql sql =
        coluna == QLatin1String("NOME")   ? db::Sql("select COD from fornecedores where (NOME=:VALOR)")
        : coluna == QLatin1String("CNPJ") ? db::Sql("select COD from fornecedores where (CNPJ=:VALOR)")
        : coluna == QLatin1String("EMAIL")
            ? db::Sql("select COD from fornecedores where (EMAIL=:VALOR)")
            : throw std::invalid_argument("coluna de fornecedores não prevista");
    // Leaving out COD=:COD lets supplier cod keep its own value when it is edited. Passing a cod
    // that matches no row tests the value against every live supplier.
    db::Query q(banco, sql + " and (DEL='N') and (COD<>:COD)");
    q.bind(QStringLiteral("VALOR"), valor).bind(QStringLiteral("COD"), cod).exec();
    return !q.isEmpty();
}

int inclui(db::Connection& banco, const Fornecedor& f) {
    db::Query q(banco,
                "insert into fornecedores (CNPJ, IE, NOME, `END`, COMPL, BAIRRO, NUM, UF, CIDADE, CEP, "
                "FONE, FONE2, EMAIL) values (:CNPJ, :IE, :NOME, :END, :COMPL, :BAIRRO, :NUM, :UF, "
                ":CIDADE, :CEP, :FONE, :FONE2, :EMAIL)");
    bindAll(q, f);
    q.exec();
    return static_cast<int>(q.lastInsertId());
}

void altera(db::Connection& banco, int cod, const Fornecedor& f) {
    db::Query q(banco,
                "update fornecedores set CNPJ=:CNPJ, IE=:IE, NOME=:NOME, `END`=:END, COMPL=:COMPL, "
                "BAIRRO=:BAIRRO, NUM=:NUM, UF=:UF, CIDADE=:CIDADE, CEP=:CEP, FONE=:FONE, FONE2=:FONE2, "
                "EMAIL=:EMAIL where COD=:COD");
    bindAll(q, f);
    q.bind(QStringLiteral("COD"), cod);
    // execOne is what makes a missing COD fail instead of silently updating nothing.
    q.execOne();
}

void exclui(db::Connection& banco, int cod) {
    db::Query q(banco, "update fornecedores set DEL='S' where COD=:COD");
    q.bind(QStringLiteral("COD"), cod);
    // The row stays in the table. existeOutro and ListaSql skip it because both filter on DEL='N'.
    q.execOne();
}

} // namespace kolva::fornecedores
