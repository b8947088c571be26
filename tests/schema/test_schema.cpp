// The schema kolva/schema/pdv.sql loaded into a fresh database on the test server
// (KOLVA_TEST_DB_HOST / KOLVA_TEST_DB_PORT, root without password): tables, columns,
// types, defaults, seed rows and text round trips.
#include "tests/support/testdb.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace {

// One table the program uses, paired with the columns it reads or writes there; the tests compare
// both against information_schema.
struct TableColumns {
    // A string literal, so the pointer stays valid for the whole run; its spelling must match the
    // stored table name letter for letter.
    const char* table;
    QStringList columns;
};

// Every table with every column the program reads or writes.
const std::vector<TableColumns>& expectedTables() {
    // Built once on the first call as a function-local static, so every test gets the same list by
    // reference. Table names mix lower-case and upper-case spellings, such as "TELEFONES" beside
    // "produtos", and the tests compare them exactly.
    static const std::vector<TableColumns> tables = {
        {"movimento",
         {"COD",        "DATAHORA", "ABERTO",   "VALOR",    "VALORPAGO", "DESCONTO", "TROCO",   "DATAPAG",
          "PAGO",       "USUARIO",  "OBS",      "CODCAIXA", "NUMERO",    "CONTADOR", "TIPO",    "MAQUINA",
          "CODCLI",     "SERVICO",  "PRODUTOS", "CPF",      "CLIENTE",   "ENDERECO", "NUMNOTA", "COMPLNOTA",
          "BAIRRONOTA", "FISCAL",   "CODECF",   "CODNFCE",  "CODNFE",    "CODSAT"}},
        {"detmovimento",
         {"COD", "CODMOV", "ITEM", "CODPROD", "DESCRICAO", "QUANT", "PRECOPROD", "PRECOCOMPRA",
          "COD_BARRAS"}},
        {"pagamentos",
         {"COD", "CODMOV", "FORMA", "VALOR", "VALORPAGO", "TIPO", "CODTIPOPAG", "DATAHORA", "CODUSU"}},
        {"caixa",
         {"COD", "CODUSUA", "STATUS", "DATAA", "VALORA", "NOMEMAQUINA", "DATAF", "VALORF", "CODUSUF",
          "CONFIRMADO", "CODUSUAUDIT", "DATAAUDIT", "DATAHORAEDIT", "CODUSUEDIT"}},
        {"detcaixa",
         {"COD", "CODCAIXA", "CODTIPOPAG", "VALOR", "VALORAUDITADO", "TIPO", "MOTIVO", "DATAHORA", "CODUSU"}},
        {"movcancelados",
         {"COD", "CODMOVANTIGO", "DATAHORA", "VALOR", "VALORPAGO", "DESCONTO", "TROCO", "OBS", "USUARIO",
          "DATACANCEL", "CODCAIXA", "CODCLI", "CODGARCOM", "MOTIVO"}},
        {"cancelamento", {"CODPROD", "QUANT", "VALOR", "TIPO", "DATA", "USUARIO"}},
        {"contacorrente", {"COD", "NOME", "SALDO", "SISTEMA", "DEL"}},
        {"operacoescc", {"CODCONTASAIDA", "CODCONTAENTRADA", "VALOR", "DATAHORA", "OPERACAO", "CODCAIXA"}},
        {"pagamentoconta", {"CODCAIXA", "FORMA", "VALOR", "TIPO", "CODCLI"}},
        {"movimentoconta", {"CODMOV", "CODCLI", "PAGO", "ADIANTA"}},
        {"relatoriocancelamento",
         {"CODPROD", "USUCANCEL", "USUARIO", "DATACANCEL", "VALOR", "QUANT", "MOTIVO", "DATAHORAPEDIDO",
          "CODCAIXA"}},
        {"produtos",
         {"COD",
          "CODPERS",
          "COD_BARRAS",
          "NOME",
          "DESCRICAO",
          "CODCATEG",
          "PRECO",
          "PRECOCOMPRA",
          "MARGEMLUCRO",
          "PRECOATACADO",
          "QUANTMINATACADO",
          "QUANT",
          "ESTOQUEMINIMO",
          "UNIDADE",
          "IMAGE",
          "ORDEM",
          "TIPO",
          "DEL",
          "NCM",
          "CFOP",
          "CSOSN",
          "CST",
          "STB",
          "CEST",
          "ICMS",
          "IPI",
          "PIS",
          "COFINS",
          "CODDESCRICAONCM",
          "SEL",
          "QUANTIMPR",
          "REMARCAR"}},
        {"categprod", {"COD", "NOME", "ORDEM", "IMAGE", "DEL"}},
        {"produtosforncedores", {"COD", "CODPROD", "CODFORN"}},
        {"fornecedores",
         {"COD", "NOME", "CNPJ", "IE", "END", "NUM", "COMPL", "BAIRRO", "CEP", "CIDADE", "UF", "FONE",
          "FONE2", "CEL", "EMAIL", "EMAIL2", "DATA_CADASTRO", "STATUS", "DEL"}},
        {"clientes",
         {"COD",
          "NOME",
          "PESSOA",
          "CPF",
          "RG",
          "CNPJ",
          "IE",
          "FONE",
          "EMAIL",
          "MONETARIO",
          "LIMITECREDITO",
          "FOTOCLIENTE",
          "OBS",
          "DATANASC",
          "CONTABLOQ",
          "MOTIVOBLOQ",
          "DATA_CADASTRO",
          "TIPOATENDIMENTO",
          "NUMERO",
          "DEL"}},
        {"detclientes",
         {"COD", "CODCLI", "END", "NUM", "COMPL", "BAIRRO", "CIDADE", "UF", "CEP", "TMP", "REFERENCIA",
          "DEL"}},
        {"TELEFONES", {"COD", "CODCLI", "DDD", "FONE"}},
        {"produtosclientes", {"COD", "CODCLI", "CODPROD", "VALOR"}},
        {"tipospagamento",
         {"COD", "NOME", "ORDEM", "IMAGE", "SISTEMA", "PRAZO", "CONFIRMAAUTO", "TAXA", "ATALHO", "ATALHOREAL",
          "CODCONTA", "SIGLA", "DATAALTER", "EXPORTAFISCAL", "TIPOPAGAMENTO", "CNPJ", "BANDEIRA",
          "VINCULADOTEF"}},
        {"contas",
         {"COD", "TIPO", "DATA", "NDOCUMENTO", "VALOR", "DESCRICAO", "CODFONTE", "PAGO", "DATAVENCIMENTO",
          "CODCAIXA", "CODCONTA"}},
        {"favorecidos", {"COD", "NOME", "PESSOA", "TIPO", "CODCONTA", "DEL"}},
        {"entradaprod",
         {"COD", "CODPROD", "DATA", "TIPO", "USUARIO", "NUMNOTA", "CONFIRMADO", "QUANT", "OK", "PRECOCOMPRA",
          "PRECOVENDA"}},
        {"senhas",
         {"COD", "NOME", "LOGIN", "SENHA", "NIVEL", "COMISSAO", "DESCMAX", "NUMGARCOM", "DIGITAL", "IMAGE",
          "IMAGEMESA", "DEL"}},
        {"permissoes",
         {"COD",
          "CODUSU",
          "CADASTRO",
          "CADCLI",
          "CADFOR",
          "CADVEN",
          "CADPROD",
          "CADCATEGPROD",
          "ESTOQUE",
          "ESTENTPROD",
          "PDV",
          "PDVFRENTE",
          "PDVPRE",
          "TERMINAL",
          "LISTAPEDIDOS",
          "CAIXA",
          "CONTA",
          "DEIXARCONTA",
          "FINANCEIRO",
          "CONTASPAGARRECEBER",
          "RELATORIOS",
          "RELMOV",
          "RELENTPROD",
          "RELCAIXA",
          "RELATOTALCONS",
          "RELCANCEL",
          "PODECANCELARPEDIDO",
          "CANCELARPEDFECHA",
          "EDITARPEDFECHA",
          "SISTEMA",
          "SISCONFIG",
          "SISUSU",
          "SISUSUCAD",
          "SISUSUPERM"}},
        {"EMAIL", {"COD", "EMAIL", "PRINCIPAL", "OPERACAO"}},
        {"config",
         {"COD",
          "EMPRESA",
          "RAZAOSOCIAL",
          "CNPJ",
          "IE",
          "ENDERECO",
          "NUM",
          "BAIRRO",
          "CIDADE",
          "UF",
          "FONES",
          "CEPPADRAO",
          "DDDPADRAO",
          "SITE",
          "EMAIL",
          "FOTOINI",
          "TIPOIMAGE",
          "LOGOTIPO",
          "CUPOMRESUMIDO",
          "EXIBIRNOMEEMPRESACUPOM",
          "MSGCABECALHOCUPOM",
          "MSGRODAPECUPOM",
          "SENHACANCELAR",
          "ZERARCONTADOR",
          "CONTADOR",
          "ESTOQUE",
          "AUDITORIAAUTOM",
          "ETIQUETAPESO",
          "DIGITOSCOD",
          "DIGITOSPRECOPESO",
          "CODIBGEMUNICIPIO",
          "TIPOAMBIENTE",
          "FUSOHORARIO",
          "CONTADORECF",
          "CONTADORNFCE",
          "CONTADORNFE",
          "CONTADORSAT",
          "HOSTMAIL",
          "PORTMAIL",
          "USERNAMEMAIL",
          "PASSWORDMAIL",
          "AUTENTMAIL",
          "MAILOPERACAO",
          "NOMEOPERACAO",
          "HORAINI",
          "HORAFIM",
          "HABILITADIGITAL",
          "DESATIVARCONFIRMACOES",
          "TEMPOBUSCADIG",
          "IP",
          "IMAGEMBACK"}},
        {"municipiosibge", {"COD", "UF", "MUNICIPIO"}},
        {"IBPT",
         {"NCM", "EX", "DESCRICAO", "NACIONAL", "IMPORTADO", "ESTADUAL", "MUNICIPAL", "VIGENCIAINI",
          "VIGENCIAFIM"}},
        {"cest", {"CEST", "NCM", "DESCRICAO"}},
    };
    // Each name in the list is distinct; the table count test depends on that.
    return tables;
}

// One row of information_schema.COLUMNS, with the text fields normalised so the tests can compare
// them directly.
struct ColumnInfo {
    QString dataType;
    QString extra;
    QString key;
    // 0 when CHARACTER_MAXIMUM_LENGTH is NULL, as it is for numeric and date columns.
    qlonglong charLength = 0;
    // -1 when NUMERIC_SCALE is NULL, so a text column can never pass a check that the scale is at
    // least 4.
    int numericScale = -1;
};

// Shared helpers for every test below. They hold no state of their own and re-read the live schema
// on each call, so rows inserted by one test stay visible to later ones.
class Schema : public ::testing::Test {
protected:
    // Passing false fetches the named connection without asking Qt to open it.
    static QSqlDatabase db() { return QSqlDatabase::database(kolva::test::testDb().name(), false); }
    // The schema name used as the TABLE_SCHEMA filter in every information_schema query.
    static QString dbName() { return kolva::test::TestDatabase::instance().name(); }

    // Runs a statement with bound values; fails the test on error.
    static QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        // Values are bound by position in list order, so their order must follow the order of the
        // ? marks in sql.
        QSqlQuery q(db());
        if (!q.prepare(sql)) {
            ADD_FAILURE() << "prepare: " << sql.toStdString() << ": " << q.lastError().text().toStdString();
            // On a failed prepare the query is returned unexecuted, so callers' next() yields
            // false and they simply see no rows. ADD_FAILURE is non-fatal, so the test keeps
            // running.
            return q;
        }
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }

    // Returns the first column of the first row, or an invalid QVariant when there is no row. Its
    // toInt() then gives 0 and its toString() gives an empty text, so a missing row fails the
    // comparison instead of crashing.
    static QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q = run(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    // information_schema.COLUMNS of the test database, table names in their exact case.
    static QMap<QString, QMap<QString, ColumnInfo>> columns() {
        // Keyed by table name, then by column name. QMap keys are case-sensitive, so "TELEFONES"
        // and "telefones" would be different entries.
        QMap<QString, QMap<QString, ColumnInfo>> result;
        QSqlQuery q = run("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, EXTRA, COLUMN_KEY, "
                          "CHARACTER_MAXIMUM_LENGTH, NUMERIC_SCALE "
                          "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ?",
                          {dbName()});
        while (q.next()) {
            ColumnInfo info;
            // Lower-cased so comparisons with "decimal" and "auto_increment" do not depend on how
            // the server spells them.
            info.dataType = q.value(2).toString().toLower();
            info.extra = q.value(3).toString().toLower();
            // Left as returned, because the tests compare it with "PRI".
            info.key = q.value(4).toString();
            info.charLength = q.value(5).isNull() ? 0 : q.value(5).toLongLong();
            info.numericScale = q.value(6).isNull() ? -1 : q.value(6).toInt();
            result[q.value(0).toString()][q.value(1).toString()] = info;
        }
        return result;
    }

    // Re-reads every column of the schema on each call. The result is std::nullopt when either the
    // table or the column is absent.
    static std::optional<ColumnInfo> column(const QString& table, const QString& name) {
        const auto all = columns();
        // The test on the table comes first, so the lookup never reaches a table that isn't
        // present.
        if (!all.contains(table) || !all[table].contains(name)) return std::nullopt;
        return all[table][name];
    }
};

// Checks in both directions: every listed table exists, and no table exists outside the list.
TEST_F(Schema, HasExactlyTheTablesWithTheirNamesLetterCase) {
    QSet<QString> expected;
    for (const auto& t : expectedTables())
        expected.insert(t.table);
    QSet<QString> actual;
    QSqlQuery q = run("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?", {dbName()});
    while (q.next())
        actual.insert(q.value(0).toString());
    // Guards the list itself. A table entered twice would collapse in the set and leave fewer than
    // 31 names.
    EXPECT_EQ(expected.size(), 31);
    for (const QString& name : expected)
        EXPECT_TRUE(actual.contains(name)) << "missing table " << name.toStdString();
    // Catches extra tables, which the first loop cannot see.
    for (const QString& name : actual)
        EXPECT_TRUE(expected.contains(name)) << "unexpected table " << name.toStdString();
}

TEST_F(Schema, EveryTableHasEveryColumnTheProgramUses) {
    // Loaded once for the whole test rather than once for each column.
    const auto all = columns();
    for (const auto& t : expectedTables()) {
        if (!all.contains(t.table)) {
            ADD_FAILURE() << "missing table " << t.table;
            // A missing table is reported once, not once for each of its columns.
            continue;
        }
        for (const QString& c : t.columns)
            EXPECT_TRUE(all[t.table].contains(c)) << t.table << "." << c.toStdString() << " is missing";
    }
}

TEST_F(Schema, TablesAreInnoDbInUtf8mb4) {
    QSqlQuery q = run("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION FROM information_schema.TABLES "
                      "WHERE TABLE_SCHEMA = ?",
                      {dbName()});
    // Counting rows also catches added or dropped tables independently of the name test.
    int n = 0;
    while (q.next()) {
        ++n;
        const std::string table = q.value(0).toString().toStdString();
        EXPECT_EQ(q.value(1).toString(), "InnoDB") << table;
        // startsWith accepts any utf8mb4 collation, for example utf8mb4_general_ci or
        // utf8mb4_unicode_ci.
        EXPECT_TRUE(q.value(2).toString().startsWith("utf8mb4"))
            << table << ": " << q.value(2).toString().toStdString();
    }
    EXPECT_EQ(n, 31);
}

TEST_F(Schema, KeyedTablesNumberCodItself) {
    // These eight tables are exempt from the COD rule; every other listed table must number its
    // own rows.
    const QSet<QString> keyless = {"cancelamento",   "operacoescc",           "pagamentoconta",
                                   "movimentoconta", "relatoriocancelamento", "IBPT",
                                   "cest",           "municipiosibge"};
    const auto all = columns();
    for (const auto& t : expectedTables()) {
        if (keyless.contains(t.table)) continue;
        // A table with no COD column fails here instead of reading a default-constructed
        // ColumnInfo.
        if (!all.contains(t.table) || !all[t.table].contains("COD")) {
            ADD_FAILURE() << t.table << " has no COD";
            continue;
        }
        const ColumnInfo& cod = all[t.table]["COD"];
        EXPECT_EQ(cod.key, "PRI") << t.table;
        EXPECT_TRUE(cod.extra.contains("auto_increment")) << t.table;
        // endsWith("int") accepts int, bigint, smallint, tinyint and mediumint alike.
        EXPECT_TRUE(cod.dataType.endsWith("int")) << t.table;
    }
    // municipiosibge.COD is the IBGE code itself.
    EXPECT_EQ(all["municipiosibge"]["COD"].key, "PRI");
}

TEST_F(Schema, MoneyAndQuantitiesKeepFourDecimals) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"detmovimento", "QUANT"},  {"detmovimento", "PRECOPROD"}, {"detmovimento", "PRECOCOMPRA"},
        {"produtos", "QUANT"},      {"produtos", "PRECO"},         {"produtos", "QUANTMINATACADO"},
        {"entradaprod", "QUANT"},   {"cancelamento", "QUANT"},     {"movimento", "VALOR"},
        {"movimento", "DESCONTO"},  {"pagamentos", "VALORPAGO"},   {"detcaixa", "VALOR"},
        {"caixa", "VALORA"},        {"contacorrente", "SALDO"},    {"contas", "VALOR"},
        {"tipospagamento", "TAXA"}, {"senhas", "DESCMAX"},         {"produtosclientes", "VALOR"},
    };
    // Each call to column() re-reads information_schema, so this loop runs 18 schema queries.
    for (const auto& [table, name] : cases) {
        const auto c = column(table, name);
        if (!c) {
            ADD_FAILURE() << "missing " << table.toStdString() << "." << name.toStdString();
            continue;
        }
        EXPECT_EQ(c->dataType, "decimal") << table.toStdString() << "." << name.toStdString();
        // A scale of at least 4 keeps values such as 0.1234. A column with a NULL scale reads as
        // -1 and fails.
        EXPECT_GE(c->numericScale, 4) << table.toStdString() << "." << name.toStdString();
    }
}

TEST_F(Schema, CopiedTextsFitWhereTheyAreCopied) {
    // (target, source): the program writes the source's value into the target.
    struct Copy {
        // target table and column first, then the source they copy from.
        QString table, name, fromTable, fromName;
    };
    const std::vector<Copy> cases = {
        {"detmovimento", "COD_BARRAS", "produtos", "COD_BARRAS"},
        {"detmovimento", "DESCRICAO", "produtos", "NOME"},
        {"pagamentos", "FORMA", "tipospagamento", "NOME"},
        {"favorecidos", "NOME", "tipospagamento", "NOME"},
        {"cancelamento", "USUARIO", "senhas", "LOGIN"},
        {"movcancelados", "USUARIO", "senhas", "LOGIN"},
        {"entradaprod", "USUARIO", "senhas", "LOGIN"},
        {"caixa", "NOMEMAQUINA", "movimento", "MAQUINA"},
        {"TELEFONES", "DDD", "config", "DDDPADRAO"},
    };
    for (const auto& c : cases) {
        const auto target = column(c.table, c.name);
        const auto source = column(c.fromTable, c.fromName);
        if (!target || !source) {
            ADD_FAILURE() << "missing " << c.table.toStdString() << "." << c.name.toStdString();
            continue;
        }
        // For example, a source of VARCHAR(60) needs a target of at least 60. A column with no
        // character length reads as 0 on either side.
        EXPECT_GE(target->charLength, source->charLength)
            << c.table.toStdString() << "." << c.name.toStdString() << " narrower than "
            << c.fromTable.toStdString() << "." << c.fromName.toStdString();
    }
    const auto fone = column("TELEFONES", "FONE");
    // ASSERT stops the test here, so fone is never dereferenced when empty.
    ASSERT_TRUE(fone);
    // FONE must hold at least 11 characters.
    EXPECT_GE(fone->charLength, 11);
}

TEST_F(Schema, InsertsLeavingOutDelGetN) {
    // (table, a column the insert gives, its value)
    const std::vector<std::pair<QString, QString>> cases = {
        {"produtos", "NOME"}, {"categprod", "NOME"},     {"fornecedores", "NOME"},
        {"clientes", "NOME"}, {"detclientes", "CIDADE"}, {"favorecidos", "NOME"},
        {"senhas", "NOME"},   {"contacorrente", "NOME"},
    };
    for (const auto& [table, given] : cases) {
        // Only one column is given, so every other column of the table must have a default or
        // accept NULL, or the insert fails. Table and column names are joined into the text
        // because identifiers cannot be bound; both come from the fixed list above.
        QSqlQuery ins = run("INSERT INTO " + table + " (" + given + ") VALUES (?)", {QString("NOVO")});
        const QVariant cod = ins.lastInsertId();
        // lastInsertId is only valid when COD is numbered by the server. ASSERT ends the whole
        // test at the first table where it is not.
        ASSERT_TRUE(cod.isValid()) << table.toStdString();
        // DEL was not given, so an "N" here can only come from the column's default.
        EXPECT_EQ(scalar("SELECT DEL FROM " + table + " WHERE COD = ?", {cod}).toString().toStdString(), "N")
            << table.toStdString();
    }
}

TEST_F(Schema, OtherDefaultsTheProgramReliesOn) {
    // Only NOME and PRECO are given, so TIPO and QUANT below must come from defaults.
    QSqlQuery p = run("INSERT INTO produtos (NOME, PRECO) VALUES (?, ?)", {QString("ARROZ"), 10.5});
    EXPECT_EQ(scalar("SELECT TIPO FROM produtos WHERE COD = ?", {p.lastInsertId()}).toString(), "P");
    // Stock is changed by QUANT = QUANT + n, which needs a number to start from.
    EXPECT_EQ(scalar("SELECT QUANT FROM produtos WHERE COD = ?", {p.lastInsertId()}).toDouble(), 0.0);

    QSqlQuery e = run("INSERT INTO entradaprod (CODPROD, DATA, TIPO, USUARIO, NUMNOTA, CONFIRMADO) "
                      "VALUES (?, '2024-05-06 07:08', 'P', 'ADMIN', '', 'N')",
                      {p.lastInsertId()});
    // Unlike produtos.QUANT, entradaprod.QUANT has no default of 0 and reads back as NULL when
    // omitted.
    EXPECT_TRUE(scalar("SELECT QUANT FROM entradaprod WHERE COD = ?", {e.lastInsertId()}).isNull());

    QSqlQuery c = run("INSERT INTO contacorrente (NOME, SISTEMA) VALUES (?, 'N')", {QString("BANCO")});
    // SALDO must start at 0; on NULL the UPDATE below would leave it NULL, since NULL plus a
    // number stays NULL.
    EXPECT_EQ(scalar("SELECT SALDO FROM contacorrente WHERE COD = ?", {c.lastInsertId()}).toDouble(), 0.0);
    run("UPDATE contacorrente SET SALDO = SALDO + 12.3456 WHERE COD = ?", {c.lastInsertId()});
    // The comparison is done as text, so a lost or rounded fourth decimal digit would show up.
    EXPECT_EQ(scalar("SELECT SALDO FROM contacorrente WHERE COD = ?", {c.lastInsertId()}).toString(),
              "12.3456");
}

TEST_F(Schema, SeedRowsArePresent) {
    // Exactly one config row, and its COD must be 1.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM config").toInt(), 1);
    EXPECT_EQ(scalar("SELECT COD FROM config").toInt(), 1);

    // The seeded system account named CAIXA must have COD 1.
    EXPECT_EQ(scalar("SELECT COD FROM contacorrente WHERE NOME = 'CAIXA' AND SISTEMA = 'S'").toInt(), 1);

    EXPECT_EQ(scalar("SELECT COD FROM tipospagamento WHERE NOME = 'Dinheiro'").toInt(), 1);
    QStringList ordinary;
    // Only non-system payment types, in ORDEM order. The list must be exactly these three names,
    // with no extras and in this order.
    QSqlQuery t = run("SELECT NOME FROM tipospagamento WHERE SISTEMA = 'N' ORDER BY ORDEM");
    while (t.next())
        ordinary << t.value(0).toString();
    EXPECT_EQ(ordinary, (QStringList{"Dinheiro", "Cheque", "Conta"}));

    QSqlQuery admin =
        run("SELECT COD, LOGIN, SENHA FROM senhas WHERE NIVEL = 'ADMIN' AND DEL = 'N' ORDER BY COD");
    ASSERT_TRUE(admin.next()) << "no ADMIN user";
    const QVariant adminCod = admin.value(0);
    // The login form turns typed letters into capitals, so stored texts must be in capitals.
    EXPECT_EQ(admin.value(1).toString(), admin.value(1).toString().toUpper());
    // An empty login would trivially equal its own upper case, so emptiness is tested separately.
    EXPECT_FALSE(admin.value(1).toString().isEmpty());
    EXPECT_EQ(admin.value(2).toString(), admin.value(2).toString().toUpper());

    QSqlQuery perm = run("SELECT * FROM permissoes WHERE CODUSU = ?", {adminCod});
    ASSERT_TRUE(perm.next()) << "the ADMIN user has no permissoes row";
    // Walks every column by name, so a permission column added to the table is covered
    // automatically.
    const QSqlRecord rec = perm.record();
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        // Only the key and the user link are exempt; every permission flag must be "S".
        if (name == "COD" || name == "CODUSU") continue;
        EXPECT_EQ(perm.value(i).toString(), "S") << name.toStdString();
    }
    // A second row for the same user fails the test, even when both rows grant everything.
    EXPECT_FALSE(perm.next()) << "more than one permissoes row for the ADMIN user";
}

// The settings' state picker lists the states found in municipiosibge: each state needs its capital.
TEST_F(Schema, EveryStateHasItsCapital) {
    // Twenty-seven code and state pairs. Each row is looked up by its code and must read "UF
    // MUNICIPIO", with a single space between.
    const std::vector<std::pair<int, QString>> capitals = {
        {1100205, "RO Porto Velho"},    {1200401, "AC Rio Branco"},     {1302603, "AM Manaus"},
        {1400100, "RR Boa Vista"},      {1501402, "PA Belém"},          {1600303, "AP Macapá"},
        {1721000, "TO Palmas"},         {2111300, "MA São Luís"},       {2211001, "PI Teresina"},
        {2304400, "CE Fortaleza"},      {2408102, "RN Natal"},          {2507507, "PB João Pessoa"},
        {2611606, "PE Recife"},         {2704302, "AL Maceió"},         {2800308, "SE Aracaju"},
        {2927408, "BA Salvador"},       {3106200, "MG Belo Horizonte"}, {3205309, "ES Vitória"},
        {3304557, "RJ Rio de Janeiro"}, {3550308, "SP São Paulo"},      {4106902, "PR Curitiba"},
        {4205407, "SC Florianópolis"},  {4314902, "RS Porto Alegre"},   {5002704, "MS Campo Grande"},
        {5103403, "MT Cuiabá"},         {5208707, "GO Goiânia"},        {5300108, "DF Brasília"},
    };
    for (const auto& [cod, expected] : capitals)
        EXPECT_EQ(scalar("SELECT CONCAT(UF, ' ', MUNICIPIO) FROM municipiosibge WHERE COD = ?", {cod})
                      .toString()
                      .toStdString(),
                  expected.toStdString())
            << cod;
    // No UF value outside the 27 states checked above may appear, so a misspelled state code would
    // raise the count.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT UF) FROM municipiosibge").toInt(), 27);
}

TEST_F(Schema, LookupColumnsAreIndexed) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"movimento", "DATAHORA"}, {"movimento", "CODCAIXA"}, {"detmovimento", "CODMOV"},
        {"pagamentos", "CODMOV"},  {"detcaixa", "CODCAIXA"},  {"produtos", "COD_BARRAS"},
        {"produtos", "CODPERS"},   {"caixa", "CODUSUA"},      {"senhas", "LOGIN"},
        {"clientes", "NOME"},      {"contas", "DATA"},        {"cancelamento", "DATA"},
    };
    for (const auto& [table, name] : cases) {
        // SEQ_IN_INDEX = 1 requires the column to lead some index, because an index on (A, B)
        // cannot serve a lookup by B alone. A primary key counts too.
        EXPECT_GT(scalar("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = ? "
                         "AND TABLE_NAME = ? AND COLUMN_NAME = ? AND SEQ_IN_INDEX = 1",
                         {dbName(), table, name})
                      .toInt(),
                  0)
            << table.toStdString() << "." << name.toStdString() << " has no index";
    }
}

TEST_F(Schema, TextsWithApostrophesAndAccentsRoundTrip) {
    // The apostrophes and the accented and euro characters test both value binding and character
    // set conversion in each direction.
    const QString text = QString::fromUtf8("D'OURO ÇÃÉ€ o'neil");
    const std::vector<std::pair<QString, QString>> cases = {
        {"clientes", "NOME"},    {"produtos", "NOME"}, {"fornecedores", "NOME"},
        {"favorecidos", "NOME"}, {"clientes", "OBS"},  {"detcaixa", "MOTIVO"},
    };
    for (const auto& [table, name] : cases) {
        // The text is bound rather than spliced into the SQL, so the apostrophes reach the server
        // unchanged. The other columns of each table must accept being omitted.
        QSqlQuery ins = run("INSERT INTO " + table + " (" + name + ") VALUES (?)", {text});
        EXPECT_EQ(
            scalar("SELECT " + name + " FROM " + table + " WHERE COD = ?", {ins.lastInsertId()}).toString(),
            text)
            << table.toStdString() << "." << name.toStdString();
        // Searching with the same text must find exactly this row. That depends on no earlier test
        // having stored this text in the same column.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + table + " WHERE " + name + " = ?", {text}).toInt(), 1)
            << table.toStdString() << "." << name.toStdString();
    }
}

} // namespace
