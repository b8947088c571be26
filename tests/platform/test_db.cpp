#include "kolva/platform/db/query.h"
#include "tests/support/testdb.h"
#include <gtest/gtest.h>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

TEST(Query, BoundValuesKeepApostrophesAndAccentsAndGiveTheNewKey) {
    db::Query ins(testDb(), "INSERT INTO clientes (NOME, EMAIL) VALUES (:NOME, :EMAIL)");
    ins.bind("NOME", QStringLiteral("D'OURO ÇÃÉ€")).bind("EMAIL", QStringLiteral("o'neil@x.test")).exec();
    const qint64 cod = ins.lastInsertId();
    ASSERT_GT(cod, 0);

    db::Query q(testDb(), "SELECT COD, NOME, EMAIL, DEL FROM clientes WHERE NOME = :NOME");
    q.bind("NOME", QStringLiteral("D'OURO ÇÃÉ€")).exec();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.toInt64("cod"), cod) << "fields are found regardless of letter case";
    EXPECT_EQ(q.str("EMAIL"), QStringLiteral("o'neil@x.test"));
    EXPECT_EQ(q.str("DEL"), QStringLiteral("N"));
}

TEST(Query, InjectionTextIsOnlyAValue) {
    db::Query q(testDb(), "SELECT COUNT(*) AS N FROM senhas WHERE LOGIN = :LOGIN");
    q.bind("LOGIN", QStringLiteral("' OR 1=1 -- ")).exec();
    EXPECT_EQ(q.toInt("N"), 0);
}

TEST(Query, NavigatesAndLocatesRows) {
    testDb().execute("DELETE FROM categprod");
    for (const char* nome : {"BEBIDAS", "Frios", "LATICINIOS"}) {
        db::Query(testDb(), "INSERT INTO categprod (NOME) VALUES (:N)")
            .bind("N", QString::fromLatin1(nome))
            .exec();
    }
    db::Query q(testDb(), "SELECT NOME FROM categprod ORDER BY NOME");
    q.exec();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.str("NOME"), QStringLiteral("BEBIDAS"));
    q.last();
    EXPECT_EQ(q.str("NOME"), QStringLiteral("LATICINIOS"));
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.locate("NOME", QStringLiteral("fri"), true, true));
    EXPECT_EQ(q.str("NOME"), QStringLiteral("Frios"));
    EXPECT_FALSE(q.locate("NOME", QStringLiteral("frios")));
    EXPECT_THROW(q.str("NAOEXISTE"), db::DbError);
}

TEST(Transaction, RollsBackWhenNotCommitted) {
    const int before = scalar(testDb(), "SELECT COUNT(*) FROM caixa").toInt();
    try {
        db::Transaction t(testDb());
        db::Query(testDb(), "INSERT INTO caixa (STATUS) VALUES ('A')").exec();
        db::Query(testDb(), "INSERT INTO caixa (NAOEXISTE) VALUES ('A')").exec();
        t.commit();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.code(), 1054); // unknown column
    }
    EXPECT_EQ(scalar(testDb(), "SELECT COUNT(*) FROM caixa").toInt(), before);
}

TEST(Connection, StrictModeRefusesValuesThatWouldBeCut) {
    db::Query q(testDb(), "INSERT INTO senhas (LOGIN) VALUES (:L)");
    q.bind("L", QStringLiteral("LOGINCOMMAISDEDEZ"));
    EXPECT_THROW(q.exec(), db::DbError);
}

TEST(Connection, ReportsTheServersCodesWhenOpeningFails) {
    struct Case {
        QString server;
        QString database;
        int code;
    };
    const QString here = kolva::test::testServer();
    const QList<Case> cases = {
        {QStringLiteral("127.0.0.1:1"), QStringLiteral("pdv"),
         db::DbError::CantConnect}, // or 2002: both mean unreachable
        {here, QStringLiteral("nao_existe_pdv"), db::DbError::UnknownDatabase},
    };
    for (const auto& c : cases) {
        db::Connection conn(QStringLiteral("probe"));
        try {
            conn.open({c.server, c.database, QStringLiteral("root"), QString(), 3});
            ADD_FAILURE() << "opened " << c.server.toStdString();
        } catch (const db::DbError& e) {
            if (c.code == db::DbError::CantConnect)
                EXPECT_TRUE(e.serverUnreachable()) << e.code() << " " << e.text().toStdString();
            else
                EXPECT_EQ(e.code(), c.code) << e.text().toStdString();
        }
    }
}

} // namespace
