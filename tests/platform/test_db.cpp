/*
 * Exercises the db layer against a live MySQL-family server. Query covers value binding, reading
 * fields, moving through rows, row counts from writes and money binding. Transaction covers
 * rollback when it leaves scope uncommitted and nesting, where only the outer level commits.
 * Connection covers errors when opening, strict mode, lock-wait timeouts and deadlocks. Most tests
 * share the testDb() connection and start by clearing the tables they use, so they assume nothing
 * else writes those tables. Second connections come from openAnother, and counts taken through
 * them see only committed work.
 */
#include "kolva/platform/db/query.h"
#include "tests/support/lock_pause.h"
#include "tests/support/testdb.h"
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace kolva;
using kolva::test::scalar;
using kolva::test::testDb;

namespace {

// The same accented, apostrophe-bearing text is bound both in the insert and in the WHERE, so
// finding exactly one row shows it was stored and compared without quoting damage; DEL was never
// set, and the test expects it to read back as N.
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

// The always-true clause is bound as one literal login, so no row matches and the count is 0; had
// it been pasted into the SQL, the count would cover every row.
TEST(Query, InjectionTextIsOnlyAValue) {
    db::Query q(testDb(), "SELECT COUNT(*) AS N FROM senhas WHERE LOGIN = :LOGIN");
    q.bind("LOGIN", QStringLiteral("' OR 1=1 -- ")).exec();
    EXPECT_EQ(q.toInt("N"), 0);
}

TEST(Query, NavigatesAndLocatesRows) {
    // The table is emptied first so the three inserted rows are the only ones and recordCount is
    // exactly 3.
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
    // With both flags set, the lowercase prefix "fri" finds "Frios" even though the cursor sits
    // past the end; with the defaults, even the full name in another case is not found.
    EXPECT_TRUE(q.locate("NOME", QStringLiteral("fri"), true, true));
    EXPECT_EQ(q.str("NOME"), QStringLiteral("Frios"));
    EXPECT_FALSE(q.locate("NOME", QStringLiteral("frios")));
    // An unknown field name throws DbError instead of giving an empty value.
    EXPECT_THROW(q.str("NAOEXISTE"), db::DbError);
}

// The second insert names an unknown column, so exec throws before commit; the Transaction leaves
// scope uncommitted and must take the first insert with it, so the count stays as before.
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

// The value is longer than LOGIN allows, so under strict mode the server refuses the insert
// instead of storing a cut value.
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
    // Port 1 on loopback is expected to have no listener; the second case reaches the real test
    // server but names a database it lacks.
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
            // The unreachable case checks serverUnreachable() rather than one exact code, since
            // more than one code means the same thing.
            if (c.code == db::DbError::CantConnect)
                EXPECT_TRUE(e.serverUnreachable()) << e.code() << " " << e.text().toStdString();
            else
                EXPECT_EQ(e.code(), c.code) << e.text().toStdString();
        }
    }
}

} // namespace

namespace {

// Counts through testDb(), so it also sees that connection's uncommitted rows.
int caixas(const QString& maquina) {
    return scalar(testDb(), "SELECT COUNT(*) FROM caixa WHERE NOMEMAQUINA=:M", {{"M", maquina}}).toInt();
}
// Adds exactly one caixa row tagged with the machine name per call.
void addCaixa(const QString& maquina) {
    db::Query(testDb(), "INSERT INTO caixa (STATUS, NOMEMAQUINA) VALUES ('A', :M)").bind("M", maquina).exec();
}

} // namespace

TEST(Transaction, AnInnerTransactionIsASavepointAndOnlyTheOuterCommits) {
    testDb().execute("DELETE FROM caixa");
    // Counts taken through this second connection see only committed rows, which is how the test
    // tells a real commit from a savepoint release.
    auto station = kolva::test::TestDatabase::instance().openAnother(QStringLiteral("db_other_station"));
    const auto seenElsewhere = [&](const char* m) {
        return scalar(*station, "SELECT COUNT(*) FROM caixa WHERE NOMEMAQUINA=:M",
                      {{"M", QString::fromLatin1(m)}})
            .toInt();
    };
    {
        db::Transaction outer(testDb());
        addCaixa("EXTERNO");
        {
            db::Transaction inner(testDb());
            addCaixa("INTERNO");
            inner.commit();
        }
        EXPECT_EQ(seenElsewhere("INTERNO"), 0) << "an inner commit commits nothing";
        {
            db::Transaction undone(testDb());
            addCaixa("DESFEITO");
        } // rolled back to its savepoint only
        // These reads go through testDb(), so they see the outer transaction's uncommitted rows:
        // EXTERNO is there and DESFEITO is gone.
        EXPECT_EQ(caixas("DESFEITO"), 0);
        EXPECT_EQ(caixas("EXTERNO"), 1);
        outer.commit();
    }
    EXPECT_EQ(seenElsewhere("EXTERNO"), 1);
    EXPECT_EQ(seenElsewhere("INTERNO"), 1);
    {
        // Here inner is not in its own block, so at the closing brace it is destroyed before
        // outer; outer then ends uncommitted and discards both rows.
        db::Transaction outer(testDb());
        addCaixa("PERDIDO");
        db::Transaction inner(testDb());
        addCaixa("PERDIDO");
        inner.commit();
    } // the outer one ends without a commit: the inner work goes too
    EXPECT_EQ(caixas("PERDIDO"), 0);
    // Every Transaction has left scope, so the depth must be back to 0 even for the levels that
    // never committed.
    EXPECT_EQ(testDb().transactionDepth(), 0);
}

TEST(Query, WritesCountTheRowsTheyFoundAndExecOneWantsExactlyOne) {
    testDb().execute("DELETE FROM caixa");
    addCaixa("A");
    addCaixa("B");
    addCaixa("B");
    // STATUS is already 'A', so nothing changes, yet rowsAffected reports the 1 row matched, and
    // execOne accepts it.
    db::Query same(testDb(), "UPDATE caixa SET STATUS='A' WHERE NOMEMAQUINA='A'");
    EXPECT_EQ(same.exec().rowsAffected(), 1) << "a row found but left unchanged counts";
    EXPECT_NO_THROW(same.execOne());

    struct Case {
        const char* maquina;
        int code;
    };
    // NENHUMA matches no row and must give NoRow; B matches the two rows added above and must give
    // TooManyRows.
    for (const Case c : {Case{"NENHUMA", db::DbError::NoRow}, Case{"B", db::DbError::TooManyRows}}) {
        SCOPED_TRACE(c.maquina);
        db::Query q(testDb(), "UPDATE caixa SET STATUS='F' WHERE NOMEMAQUINA=:M");
        q.bind("M", QString::fromLatin1(c.maquina));
        try {
            q.execOne();
            ADD_FAILURE() << "execOne accepted " << q.rowsAffected() << " rows";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    // The NENHUMA case writes nothing, so any 'F' here could only come from the two-row case that
    // execOne refused.
    EXPECT_EQ(scalar(testDb(), "SELECT COUNT(*) FROM caixa WHERE STATUS='F'").toInt(), 0)
        << "a write that reached two rows was undone";
}

TEST(Query, MoneyIsBoundAsAnExactDecimal) {
    testDb().execute("DELETE FROM caixa");
    struct Case {
        std::int64_t raw;
        const char* stored;
    };
    // Raw values are in ten-thousandths: 1505000 is 150.5000, -1 is -0.0001, and the 15-digit raw
    // value keeps every digit as 99999999999.9999.
    for (const Case c :
         {Case{1505000, "150.5000"}, Case{-1, "-0.0001"}, Case{999999999999999LL, "99999999999.9999"},
          Case{-123456789, "-12345.6789"}, Case{0, "0.0000"}}) {
        db::Query ins(testDb(), "INSERT INTO caixa (STATUS, VALORA) VALUES ('A', :V)");
        ins.bind("V", text::Currency::fromRaw(c.raw)).exec();
        // Casting to CHAR reads back the server's own decimal text, so the check compares exact
        // digits with no floating-point step.
        EXPECT_EQ(scalar(testDb(), "SELECT CAST(VALORA AS CHAR) FROM caixa WHERE COD=:C",
                         {{"C", ins.lastInsertId()}})
                      .toString(),
                  QString::fromLatin1(c.stored));
    }
}

namespace {

TEST(Connection, LocalhostWithAPortReachesThatPortOverTcp) {
    db::Connection conn(QStringLiteral("localhost_port"));
    // A host named localhost can be served over a local socket, where the port is ignored; reading
    // @@port shows the given TCP port was used.
    conn.open({QStringLiteral("localhost:%1").arg(kolva::test::testServerPort()),
               test::TestDatabase::instance().name(), QStringLiteral("root"), QString(), 3});
    EXPECT_EQ(scalar(conn, "SELECT @@port").toInt(), kolva::test::testServerPort());
}

TEST(Query, AColumnNotFoundIsLookedUpAgainOnceItExists) {
    testDb().execute("DROP TABLE IF EXISTS faixa_tmp");
    testDb().execute("CREATE TABLE faixa_tmp (COD INT)");
    const QString tabela = QStringLiteral("faixa_tmp");
    const QString coluna = QStringLiteral("VALOR");
    // The column does not exist yet, so no maximum is found; after the ALTER the same call must
    // find it, so a missing column is looked up again.
    EXPECT_FALSE(db::decimalColumnMax(testDb(), tabela, coluna));
    testDb().execute("ALTER TABLE faixa_tmp ADD VALOR DECIMAL(5,2)");
    const auto max = db::decimalColumnMax(testDb(), tabela, coluna);
    ASSERT_TRUE(max);
    // DECIMAL(5,2) tops out at 999.99, which is 9999900 in ten-thousandths; 10000000 is 1000.0000,
    // so it falls outside the column.
    EXPECT_EQ(max->raw(), 9999900);
    EXPECT_TRUE(db::outOfColumnRange(testDb(), tabela, coluna, text::Currency::fromRaw(10000000),
                                     QStringLiteral("Valor")));
    testDb().execute("DROP TABLE faixa_tmp");
}

// Another station holds a row: the write gives up after a short wait, in Portuguese, and nothing of
// its transaction is kept, not even what came before it.
TEST(Connection, ARowLockedElsewhereFailsTheWholeTransactionInPortuguese) {
    testDb().execute("DELETE FROM caixa");
    testDb().execute("DELETE FROM clientes");
    db::Query ins(testDb(), "INSERT INTO caixa (STATUS) VALUES ('A')");
    ins.exec();
    const qint64 caixa = ins.lastInsertId();
    // The session lock wait must be at most 10 seconds so the blocked update fails quickly instead
    // of hanging the test.
    EXPECT_LE(scalar(testDb(), "SELECT @@SESSION.innodb_lock_wait_timeout").toInt(), 10);

    auto other = test::TestDatabase::instance().openAnother(QStringLiteral("lock_holder"));
    other->begin();
    // Inside the other connection's open transaction, FOR UPDATE holds this row's lock until that
    // transaction's rollback.
    scalar(*other, "SELECT STATUS FROM caixa WHERE COD=:C FOR UPDATE", {{"C", caixa}});
    // The failure must undo the earlier ANTES insert both in a plain transaction and when an inner
    // level is open.
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "flat");
        {
            db::Transaction t(testDb());
            db::Query(testDb(), "INSERT INTO clientes (NOME) VALUES ('ANTES')").exec();
            std::optional<db::Transaction> inner;
            if (nested) inner.emplace(testDb());
            try {
                db::Query(testDb(), "UPDATE caixa SET STATUS='F' WHERE COD=:C").bind("C", caixa).exec();
                ADD_FAILURE() << "the locked row was written";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.code(), db::DbError::LockWaitTimeout);
                EXPECT_TRUE(e.text().startsWith(QStringLiteral("A alteração em caixa não foi feita")))
                    << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(QStringLiteral("Nada desta operação foi gravado")));
            }
            // After the lock failure the transaction can no longer be used: further statements and
            // each commit throw.
            EXPECT_THROW(db::Query(testDb(), "INSERT INTO clientes (NOME) VALUES ('DEPOIS')").exec(),
                         db::DbError);
            if (inner) {
                EXPECT_THROW(inner->commit(), db::DbError);
            }
            // The inner level is closed before the outer commit is tried, keeping the nesting
            // order.
            inner.reset();
            EXPECT_THROW(t.commit(), db::DbError);
        }
        EXPECT_EQ(testDb().transactionDepth(), 0);
        // Counted through the other connection, so zero means ANTES was never committed in either
        // round.
        EXPECT_EQ(scalar(*other, "SELECT COUNT(*) FROM clientes").toInt(), 0);
    }
    other->rollback();
    // With the lock released by the rollback, the same update now reaches exactly one row.
    db::Query(testDb(), "UPDATE caixa SET STATUS='F' WHERE COD=:C").bind("C", caixa).execOne();
    EXPECT_EQ(scalar(*other, "SELECT STATUS FROM caixa WHERE COD=:C", {{"C", caixa}}).toString(), "F")
        << "the connection works again once the other station let go";
}

// Two stations wait for each other's rows: the server undoes one of them, which says so in Portuguese.
TEST(Connection, ADeadlockIsReportedInPortugueseWithNothingWritten) {
    testDb().execute("DELETE FROM caixa");
    testDb().execute("DELETE FROM clientes");
    qint64 rows[2];
    for (qint64& r : rows) {
        db::Query ins(testDb(), "INSERT INTO caixa (STATUS) VALUES ('A')");
        ins.exec();
        r = ins.lastInsertId();
    }
    auto watcher = test::TestDatabase::instance().openAnother(QStringLiteral("deadlock_watch"));
    const QString database = test::TestDatabase::instance().name();
    // Both are written by the station thread and read by this one while it runs, hence atomic.
    std::atomic<qint64> otherId{0};
    std::atomic<bool> otherEnded{false};
    QString otherFailure;
    // The other station writes more, so the server picks this one to undo.
    std::thread station([&] {
        db::Connection c(QStringLiteral("deadlock_other"));
        try {
            c.open({test::testServer(), database, QStringLiteral("root"), QString(), 3});
            // Its wait lasts until this station is seen and runs into it, however loaded the machine.
            c.execute("SET SESSION innodb_lock_wait_timeout = 60");
            db::Transaction t(c);
            for (int i = 0; i < 50; ++i)
                db::Query(c, "INSERT INTO clientes (NOME) VALUES ('OUTRA')").exec();
            // The other station locks rows[1] first and then asks for rows[0], the reverse of this
            // station's order, which creates the cycle.
            db::Query(c, "UPDATE caixa SET STATUS='B' WHERE COD=:C").bind("C", rows[1]).exec();
            // Its connection id is published before the blocking update so the wait loop can look
            // for that session waiting on a row lock.
            otherId = scalar(c, "SELECT CONNECTION_ID()").toLongLong();
            db::Query(c, "UPDATE caixa SET STATUS='B' WHERE COD=:C").bind("C", rows[0]).exec();
            t.commit();
        } catch (const db::DbError& e) {
            otherFailure = e.text();
        }
        otherEnded = true;
    });
    {
        db::Transaction t(testDb());
        db::Query(testDb(), "INSERT INTO clientes (NOME) VALUES ('ESTA')").exec();
        db::Query(testDb(), "UPDATE caixa SET STATUS='X' WHERE COD=:C").bind("C", rows[0]).exec();
        // Until the other station waits for the row this one holds (bounded, so a broken case fails).
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms until the other session is seen waiting on a row lock, the thread has
        // ended, or 60 seconds pass.
        while (!otherEnded && waited.elapsed() < 60'000 &&
               (otherId == 0 || !test::esperaTravaDeLinha(*watcher, int(otherId.load()))))
            QThread::msleep(20);
        EXPECT_FALSE(otherEnded) << otherFailure.toStdString();
        try {
            // This station now asks for rows[1], which the waiting station holds, so the server
            // must break the cycle by undoing one of them.
            db::Query(testDb(), "UPDATE caixa SET STATUS='X' WHERE COD=:C").bind("C", rows[1]).exec();
            ADD_FAILURE() << "no deadlock";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.code(), db::DbError::Deadlock);
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("A alteração em caixa não foi feita")))
                << e.text().toStdString();
        }
        // The deadlock already undid this transaction on the server, so the commit throws.
        EXPECT_THROW(t.commit(), db::DbError);
    }
    station.join();
    EXPECT_TRUE(otherFailure.isEmpty()) << otherFailure.toStdString();
    EXPECT_EQ(scalar(*watcher, "SELECT COUNT(*) FROM clientes WHERE NOME='ESTA'").toInt(), 0);
    EXPECT_EQ(scalar(*watcher, "SELECT COUNT(*) FROM caixa WHERE STATUS='X'").toInt(), 0);
    // Both of the other station's updates were committed, and this station's insert and update
    // left nothing behind.
    EXPECT_EQ(scalar(*watcher, "SELECT COUNT(*) FROM caixa WHERE STATUS='B'").toInt(), 2);
}

} // namespace
