// The connection survives a lost link: a server restarted or a connection killed under it.
// These tests stop and start a server of their own.
#include "kolva/platform/db/query.h"
#include "kolva/platform/ui/row_table_model.h"
#include "kolva/registers/TfrmImpressaoEtiquetas.h"
#include "kolva/registers/TfrmRemarcacao.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/link_proxy.h"
#include "tests/support/lock_pause.h"
#include "tests/support/private_server.h"
#include "tests/support/shell_app.h"
#include "tests/support/test_app.h"
#include "tests/support/testdb.h"
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace kolva;
using kolva::test::scalar;

namespace {

class LostConnection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new test::PrivateServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->failure().isEmpty()) << server->failure().toStdString();
        server->start(); // a test that failed half-way may have left it stopped
        server->sql("DELETE FROM clientes;");
        banco.open(server->params());
        banco.setErrorHandler([this](const db::DbError& e) {
            if (!e.serverUnreachable()) return false;
            ++serviceMessages;
            return true;
        });
        other.open(server->params());
    }

    int clientes() { return scalar(other, "SELECT COUNT(*) FROM clientes").toInt(); }
    qint64 sessionId(db::Connection& c) { return scalar(c, "SELECT CONNECTION_ID()").toLongLong(); }
    // Another session ends this one on the server, as a restart or an administrator would.
    void kill(db::Connection& c) {
        const qint64 id = sessionId(c);
        QSqlQuery q(QSqlDatabase::database(other.name(), false));
        ASSERT_TRUE(q.exec(QStringLiteral("KILL %1").arg(id)));
    }
    void insert(const QString& nome) {
        db::Query(banco, "INSERT INTO clientes (NOME) VALUES (:NOME)").bind("NOME", nome).exec();
    }
    // The server goes down and comes back while the program's connections sit idle.
    void restartWhileIdle() {
        server->stop();
        server->start();
        other.open(server->params());
    }

    // For a server that stays down: its reconnect gives up after a second.
    static db::ConnectionParams givingUpSoon() {
        db::ConnectionParams p = server->params();
        p.reconnectSeconds = 1;
        return p;
    }
    // Another station holds the row of clientes COD 1 in its open transaction (until the server
    // ends its session).
    void holdRow(const QString& lock = QStringLiteral("SELECT NOME FROM clientes WHERE COD=1 FOR UPDATE")) {
        QSqlQuery q(QSqlDatabase::database(other.name(), false));
        ASSERT_TRUE(q.exec(QStringLiteral("START TRANSACTION")));
        ASSERT_TRUE(q.exec(lock));
    }
    // Runs `statement` on the calling thread while it waits for the row of clientes COD 1, which
    // another session holds; once it waits there, the server is stopped and started again, so
    // that the statement's reconnect is tried while the server is down. The error it threw, if any.
    std::optional<db::DbError> restartWhileWaiting(
        db::Connection& c, const std::function<void()>& statement,
        const QString& lock = QStringLiteral("SELECT NOME FROM clientes WHERE COD=1 FOR UPDATE")) {
        const qint64 alvo = sessionId(c);
        db::Query(c, "SET SESSION innodb_lock_wait_timeout = 60").exec(); // outlasts a slow restart
        std::optional<db::DbError> error;
        std::string falha;
        {
            holdRow(lock);
            std::thread reinicio([&] {
                try {
                    db::Connection vigia(QStringLiteral("lost_vigia_reinicio"));
                    vigia.open(server->params());
                    QElapsedTimer t;
                    t.start();
                    bool esperando = false;
                    while (!esperando && t.elapsed() < 60'000) {
                        QThread::msleep(20);
                        esperando = test::esperaTravaDeLinha(vigia, int(alvo));
                    }
                    if (!esperando) falha = "the statement never waited for the row";
                } catch (const std::exception& e) {
                    falha = e.what();
                }
                server->stop();
                server->start();
            });
            try {
                statement();
            } catch (const db::DbError& e) {
                error = e;
            }
            reinicio.join();
        }
        EXPECT_EQ(falha, "");
        other.open(server->params());
        return error;
    }
    // The server is stopped; the statement starts while it is down and the server comes back
    // meanwhile.
    std::optional<db::DbError> restartUnder(const std::function<void()>& statement) {
        server->stop();
        std::thread volta([] { server->start(); });
        std::optional<db::DbError> error;
        try {
            statement();
        } catch (const db::DbError& e) {
            error = e;
        }
        volta.join();
        other.open(server->params());
        return error;
    }

    static test::PrivateServer* server;
    db::Connection banco{QStringLiteral("lost_banco")};
    db::Connection other{QStringLiteral("lost_other")};
    int serviceMessages = 0;
};

test::PrivateServer* LostConnection::server = nullptr;

TEST_F(LostConnection, AfterARestartReadsAndWritesOutsideATransactionRunExactlyOnce) {
    insert("ANTES");
    const qint64 before = sessionId(banco);
    server->stop();
    server->start();
    other.open(server->params());

    EXPECT_EQ(scalar(banco, "SELECT COUNT(*) FROM clientes").toInt(), 1);
    insert("DEPOIS");
    EXPECT_EQ(clientes(), 2) << "the write ran once";
    EXPECT_NE(sessionId(banco), before) << "a new session";
    EXPECT_EQ(scalar(banco, "SELECT @@SESSION.sql_mode").toString().contains("STRICT_TRANS_TABLES"), true)
        << "the new session has the program's settings";
    EXPECT_EQ(serviceMessages, 0);
}

TEST_F(LostConnection, AKilledSessionIsReopenedForTheNextStatement) {
    enum { Read, BoundWrite, PlainWrite };
    for (const int statement : {Read, BoundWrite, PlainWrite}) {
        kill(banco);
        if (statement == BoundWrite)
            EXPECT_NO_THROW(insert("X"));
        else if (statement == PlainWrite)
            EXPECT_NO_THROW(banco.execute("INSERT INTO clientes (NOME) VALUES ('Y')"));
        else
            EXPECT_NO_THROW(scalar(banco, "SELECT COUNT(*) FROM clientes"));
    }
    EXPECT_EQ(clientes(), 2);
}

TEST_F(LostConnection, InsideATransactionTheOperationFailsWholeAndIsNeverRetriedHalf) {
    // The loss is met at the second statement of the outer transaction, and inside an inner one.
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "nested" : "flat");
        server->sql("DELETE FROM clientes;");
        {
            db::Transaction t(banco);
            insert("PRIMEIRO");
            std::optional<db::Transaction> inner;
            if (nested) inner.emplace(banco);
            kill(banco);
            try {
                insert("SEGUNDO");
                ADD_FAILURE() << "the statement after the loss must fail";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.lostConnection()) << e.code();
                EXPECT_TRUE(e.text().contains(QStringLiteral("não foi concluída"))) << e.text().toStdString();
            }
            // Nothing more of this operation reaches the new session, not even a commit.
            EXPECT_THROW(insert("TERCEIRO"), db::DbError);
            if (inner) {
                EXPECT_THROW(inner->commit(), db::DbError);
            }
            inner.reset();
            EXPECT_THROW(t.commit(), db::DbError);
        }
        EXPECT_EQ(clientes(), 0);
        EXPECT_EQ(banco.transactionDepth(), 0);
        insert("DEPOIS");
        EXPECT_EQ(clientes(), 1) << "the connection works again once the transaction ended";
    }
}

TEST_F(LostConnection, AServerSilentPastTheReadTimeOutCountsAsALostConnection) {
    db::ConnectionParams impatient = server->params();
    // Long enough that an ordinary statement on a busy test machine never reaches it.
    impatient.readTimeoutSeconds = 3;
    banco.open(impatient);
    {
        db::Transaction t(banco);
        insert("ANTES");
        try {
            scalar(banco, "SELECT SLEEP(8)");
            ADD_FAILURE() << "the silent read must fail";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.lostConnection()) << e.code() << " " << e.text().toStdString();
        }
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_EQ(clientes(), 0);
    insert("DEPOIS");
    EXPECT_EQ(clientes(), 1);
}

TEST_F(LostConnection, AServerThatCannotBeReachedIsReportedAndTheNextStatementAfterItsReturnWorks) {
    banco.open(givingUpSoon());
    server->stop();
    try {
        scalar(banco, "SELECT COUNT(*) FROM clientes");
        ADD_FAILURE() << "a stopped server must fail the statement";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.serverUnreachable()) << e.code() << " " << e.text().toStdString();
        EXPECT_TRUE(e.reported());
    }
    EXPECT_EQ(serviceMessages, 1);
    server->start();
    other.open(server->params());
    insert("VOLTOU");
    EXPECT_EQ(clientes(), 1);
}

TEST_F(LostConnection, TheUserSeesTheDatabaseServiceMessageOnceAndNothingElse) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::ShellApp shell;
    shell.app->db().open(givingUpSoon());
    shell.splash->watchConnection();
    shell.createMain();

    server->stop();
    dialogs.expectBox(ui::DialogKind::Warning);
    shell.login(QStringLiteral("ADMIN"), QStringLiteral("123"));
    shell.splash->btLogar->click();
    server->start();

    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.last().kind, ui::DialogKind::Warning);
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Serviço de Banco"));
    EXPECT_TRUE(
        dialogs.last().text.startsWith(QStringLiteral("Serviço de banco de dados não inicializado!")));
    EXPECT_FALSE(shell.splash->BancoPronto);
    EXPECT_FALSE(shell.session().logado);
}

// The program sat idle while the server restarted, and the first thing it does is a write: the
// dead link is found before the write is sent, so the write runs once on a new session, without a
// word. The windows' writes are the plain statements of the labels window's opening and of the
// re-marking's confirm.
TEST_F(LostConnection, AWriteAsTheFirstStatementAfterARestartRunsOnceWithoutAWord) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::TestApp station;
    db::Connection& conexao = station.app.db();
    conexao.open(server->params());
    server->sql("DELETE FROM produtos;"
                "INSERT INTO produtos (NOME, PRECO, REMARCAR, SEL, QUANTIMPR) VALUES "
                "('ETIQUETADO', 10, 0, 'S', 4), ('REMARCADO', 10, 12.5, NULL, 0);");
    auto remarcado = [&] {
        db::Query q(other, "SELECT PRECO, REMARCAR FROM produtos WHERE NOME='REMARCADO'");
        q.exec();
        return std::pair{q.toDouble("PRECO"), q.toDouble("REMARCAR")};
    };
    TfrmImpressaoEtiquetas etiquetas;
    TfrmRemarcacao remarcacao;

    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"a plain statement", [&] { conexao.execute("INSERT INTO clientes (NOME) VALUES ('DEPOIS')"); },
         [&] { EXPECT_EQ(clientes(), 1) << "written once"; }},
        {"a bound statement",
         [&] {
             db::Query(conexao, "INSERT INTO clientes (NOME) VALUES (:NOME)").bind("NOME", "DEPOIS").exec();
         },
         [&] { EXPECT_EQ(clientes(), 1) << "written once"; }},
        {"the first statement of a transaction",
         [&] {
             db::Transaction t(conexao);
             conexao.execute("INSERT INTO clientes (NOME) VALUES ('DEPOIS')");
             t.commit();
         },
         [&] { EXPECT_EQ(clientes(), 1) << "written once"; }},
        {"the labels window opening", [&] { etiquetas.showForm(); },
         [&] {
             EXPECT_EQ(
                 scalar(other, "SELECT COUNT(*) FROM produtos WHERE SEL IS NOT NULL OR QUANTIMPR<>0").toInt(),
                 0)
                 << "the old selection was cleared";
             ASSERT_EQ(etiquetas.lista().rowCount(), 2);
             for (int row = 0; row < 2; ++row)
                 EXPECT_EQ(
                     etiquetas.lista().index(row, TfrmImpressaoEtiquetas::colSel).data(Qt::CheckStateRole),
                     Qt::Unchecked);
             etiquetas.hide();
         }},
        {"the re-marking's confirm",
         [&] {
             dialogs.answer(true);
             remarcacao.btCadCli->click();
         },
         [&] {
             EXPECT_EQ(remarcado(), std::pair(12.5, 0.0)) << "the staged price applied";
             EXPECT_EQ(dialogs.last().text, QStringLiteral("Remarcação realizada com sucesso"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->sql("DELETE FROM clientes;");
        scalar(conexao, "SELECT 1"); // the connection works and then sits idle
        restartWhileIdle();
        dialogs.clear();
        try {
            c.write();
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
        for (const auto& d : dialogs.shown())
            EXPECT_TRUE(d.kind != ui::DialogKind::Error && d.kind != ui::DialogKind::Warning)
                << d.text.toStdString();
        c.check();
    }
    dialogs.expectAllUsed();
}

// The connection is lost in the middle of a grid's read (the statement waits for a table that
// another session has locked, and the server ends the program's session meanwhile): the read is
// repeated on a new session and the list loads, without a word.
TEST_F(LostConnection, AGridReadLostInTheMiddleOfItsStatementIsReadAgainWithoutAWord) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::TestApp station;
    db::Connection& conexao = station.app.db();
    conexao.open(server->params());
    server->sql("DELETE FROM produtos; INSERT INTO produtos (NOME, PRECO) VALUES ('LISTADO', 10);");
    TfrmRemarcacao remarcacao;
    const qint64 alvo = sessionId(conexao);

    std::atomic<bool> travado{false}, morto{false};
    std::string falha;
    std::thread estacao([&] {
        // Connections of this thread: one holds the table, one watches and ends the session.
        db::Connection trava(QStringLiteral("lost_trava")), vigia(QStringLiteral("lost_vigia"));
        try {
            trava.open(server->params());
            vigia.open(server->params());
            trava.execute("LOCK TABLES produtos WRITE");
            travado = true;
            QElapsedTimer t;
            t.start();
            while (!morto && t.elapsed() < 60'000) {
                const int esperando =
                    scalar(vigia,
                           "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=:ID "
                           "AND COMMAND='Execute' AND STATE='Waiting for table metadata lock'",
                           {{"ID", alvo}})
                        .toInt();
                if (esperando == 1) {
                    QSqlQuery q(QSqlDatabase::database(vigia.name(), false));
                    morto = q.exec(QStringLiteral("KILL CONNECTION %1").arg(alvo));
                } else {
                    QThread::msleep(10);
                }
            }
            if (!morto) falha = "the list's read never waited for the table";
            trava.execute("UNLOCK TABLES");
        } catch (const std::exception& e) {
            falha = e.what();
        }
        travado = true;
    });
    while (!travado)
        QThread::msleep(5);
    remarcacao.btNovo->click();
    estacao.join();

    EXPECT_EQ(falha, "");
    EXPECT_TRUE(morto) << "the session was ended while it read";
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
    ASSERT_EQ(remarcacao.lista().rowCount(), 1);
    EXPECT_EQ(remarcacao.lista().index(0, TfrmRemarcacao::colNome).data().toString(), "LISTADO");
    EXPECT_NE(sessionId(conexao), alvo) << "read on a new session";
}

// A grid's list takes the same path as every other statement: reconnected without a word after
// a restart; with the server down, the one message, then nothing more reaches the server.
TEST_F(LostConnection, AGridListLoadedAfterARestartReconnectsWithoutAWord) {
    insert("ANTES");
    ui::RowTableModel lista{{ui::GridColumn::text("NOME", "Nome")}};
    lista.load(banco, "select COD, NOME from clientes order by COD");
    server->stop();
    server->start();
    other.open(server->params());
    db::Query(other, "INSERT INTO clientes (NOME) VALUES ('DEPOIS')")
        .exec(); // the list's is the first statement

    EXPECT_NO_THROW(lista.load(banco, "select COD, NOME from clientes order by COD"));
    ASSERT_EQ(lista.rowCount(), 2);
    EXPECT_EQ(lista.index(1, 0).data().toString(), "DEPOIS");
    EXPECT_EQ(serviceMessages, 0);
}

TEST_F(LostConnection, AGridListWithTheServerDownShowsTheOneMessageAndNothingReachesTheServerAfterIt) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::ShellApp shell;
    db::Connection& conexao = shell.app->db();
    conexao.open(givingUpSoon());
    shell.splash->watchConnection();
    ui::RowTableModel lista{{ui::GridColumn::text("NOME", "Nome")}};

    server->stop();
    dialogs.expectBox(ui::DialogKind::Warning);
    try {
        lista.load(conexao, "select COD, NOME from clientes order by COD");
        ADD_FAILURE() << "a stopped server must fail the list";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.reported()) << e.text().toStdString();
    }
    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.last().caption, QStringLiteral("Serviço de Banco"));
    EXPECT_TRUE(
        dialogs.last().text.startsWith(QStringLiteral("Serviço de banco de dados não inicializado!")));

    server->start();
    EXPECT_THROW(lista.load(conexao, "select COD, NOME from clientes order by COD"), db::DbError);
    EXPECT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
}

// The message says the program stops: the user starts the server again before pressing OK, and
// whatever the failed handler or anything else tries afterwards reaches the database no more.
TEST_F(LostConnection, AfterTheMessageThatTheProgramStopsNothingIsWrittenEvenWithTheServerBack) {
    test::TestDatabase::instance().reset();
    struct UserRestartsTheServer : test::FakeDialogs {
        bool show(const ui::DialogRequest& request) override {
            server->start();
            return FakeDialogs::show(request);
        }
    } dialogs;
    test::ShellApp shell;
    db::Connection& banco = shell.app->db();
    banco.open(givingUpSoon());
    shell.splash->watchConnection();

    server->stop();
    dialogs.expectBox(ui::DialogKind::Warning);
    EXPECT_THROW(scalar(banco, "SELECT COUNT(*) FROM clientes"), db::DbError);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    other.open(server->params());

    for (const bool inTransaction : {false, true}) {
        try {
            std::optional<db::Transaction> t;
            if (inTransaction) t.emplace(banco);
            db::Query(banco, "INSERT INTO clientes (NOME) VALUES ('DEPOIS')").exec();
            if (t) t->commit();
            ADD_FAILURE() << "written after the message";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.reported()) << "no second message";
        }
    }
    EXPECT_EQ(clientes(), 0);
    EXPECT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
}

// A server restart at any moment of a statement: the reconnect is tried while the server is still
// down and lasts until it is back, so the program goes on. Only a write the server may have
// applied is told, and nothing is told as the unreachable server.
TEST_F(LostConnection, ARestartAtAnyMomentOfAStatementIsOutlastedByTheReconnect) {
    const QString lostWrite = QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação. "
                                             "Confira se ela foi concluída antes de repeti-la.");
    // A connection whose last reconnect was refused (its account locked meanwhile): it is
    // closed, and its next statement opens it again.
    server->sql("CREATE USER IF NOT EXISTS 'kolva_perdido'@'127.0.0.1';"
                "GRANT ALL PRIVILEGES ON pdv.* TO 'kolva_perdido'@'127.0.0.1';");
    db::ConnectionParams perdidoParams = server->params();
    perdidoParams.user = QStringLiteral("kolva_perdido");
    db::Connection perdido(QStringLiteral("lost_perdido"));
    perdido.open(perdidoParams);

    enum Moment { IdleBeforeAWrite, ReadInFlight, WriteInFlight, TransactionInFlight, NextStatement };
    struct Case {
        const char* name;
        Moment moment;
        std::function<void()> statement;
        std::function<void(const std::optional<db::DbError>&)> check;
    };
    const std::vector<Case> cases = {
        {"an idle link found dead before a write", IdleBeforeAWrite, [&] { insert("DEPOIS"); },
         [&](const std::optional<db::DbError>& e) {
             EXPECT_FALSE(e) << e->text().toStdString();
             EXPECT_EQ(clientes(), 2) << "written once";
         }},
        {"a read in flight", ReadInFlight,
         [&] {
             EXPECT_EQ(scalar(banco, "SELECT NOME FROM clientes WHERE COD=1 FOR UPDATE").toString(),
                       "TRAVADO");
         },
         [&](const std::optional<db::DbError>& e) { EXPECT_FALSE(e) << e->text().toStdString(); }},
        {"a write in flight", WriteInFlight,
         [&] { db::Query(banco, "UPDATE clientes SET NOME=:NOME WHERE COD=1").bind("NOME", "NOVO").exec(); },
         [&](const std::optional<db::DbError>& e) {
             ASSERT_TRUE(e);
             EXPECT_EQ(e->text().toStdString(), lostWrite.toStdString());
             EXPECT_TRUE(e->lostConnection()) << e->code();
         }},
        {"a transaction in flight", TransactionInFlight,
         [&] {
             db::Transaction t(banco);
             insert("PRIMEIRO");
             db::Query(banco, "UPDATE clientes SET NOME=:NOME WHERE COD=1").bind("NOME", "NOVO").exec();
             t.commit();
         },
         [&](const std::optional<db::DbError>& e) {
             ASSERT_TRUE(e);
             EXPECT_TRUE(e->text().contains(QStringLiteral("nada dela foi gravado")))
                 << e->text().toStdString();
             EXPECT_EQ(clientes(), 1) << "nothing of the transaction";
         }},
        {"the reconnect at the start of the next statement", NextStatement,
         [&] {
             db::Query(perdido, "INSERT INTO clientes (NOME) VALUES (:NOME)").bind("NOME", "DEPOIS").exec();
         },
         [&](const std::optional<db::DbError>& e) {
             EXPECT_FALSE(e) << e->text().toStdString();
             EXPECT_EQ(clientes(), 2) << "written once";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->sql("DELETE FROM clientes; INSERT INTO clientes (COD, NOME) VALUES (1, 'TRAVADO');");
        if (c.moment == NextStatement) {
            scalar(perdido, "SELECT 1"); // open again after the earlier restarts
            server->sql("ALTER USER 'kolva_perdido'@'127.0.0.1' ACCOUNT LOCK;");
            kill(perdido);
            EXPECT_THROW(scalar(perdido, "SELECT 1"), db::DbError) << "its reconnect was refused";
            server->sql("ALTER USER 'kolva_perdido'@'127.0.0.1' ACCOUNT UNLOCK;");
        }
        const std::optional<db::DbError> error = c.moment == IdleBeforeAWrite || c.moment == NextStatement
                                                     ? restartUnder(c.statement)
                                                     : restartWhileWaiting(banco, c.statement);
        c.check(error);
        EXPECT_EQ(serviceMessages, 0);
        EXPECT_NO_THROW(insert("SEGUE")) << "the program goes on";
    }
}

// The server stays down after a write was lost in flight: the user hears that the write may have
// been saved before the message that the program stops.
TEST_F(LostConnection, AWriteLostInFlightIsToldBeforeTheUnreachableServer) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::ShellApp shell;
    db::Connection& conexao = shell.app->db();
    db::ConnectionParams params = server->params();
    params.reconnectSeconds = 1;
    conexao.open(params);
    shell.splash->watchConnection();
    server->sql("DELETE FROM clientes; INSERT INTO clientes (COD, NOME) VALUES (1, 'TRAVADO');");
    other.open(server->params());

    const qint64 alvo = sessionId(conexao);
    db::Query(conexao, "SET SESSION innodb_lock_wait_timeout = 60").exec();
    {
        holdRow();
        std::thread parada([&] {
            db::Connection vigia(QStringLiteral("lost_vigia_parada"));
            vigia.open(server->params());
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 60'000 && !test::esperaTravaDeLinha(vigia, int(alvo)))
                QThread::msleep(20);
            server->stop();
        });
        dialogs.expectBox(ui::DialogKind::Error,
                          QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação. "
                                         "Confira se ela foi concluída antes de repeti-la."));
        dialogs.expectBox(ui::DialogKind::Warning);
        ui::guarded([&] {
            db::Query(conexao, "UPDATE clientes SET NOME=:NOME WHERE COD=1").bind("NOME", "NOVO").exec();
        });
        parada.join();
        // What the user does next (a reconnect that met the server still going down told only the
        // lost write).
        ui::guarded([&] { scalar(conexao, "SELECT 1"); });
    }
    server->start();

    ASSERT_EQ(dialogs.shown().size(), 2u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[0].kind, ui::DialogKind::Error);
    EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("Serviço de Banco"));
    EXPECT_TRUE(
        dialogs.shown()[1].text.startsWith(QStringLiteral("Serviço de banco de dados não inicializado!")));
    EXPECT_FALSE(shell.splash->BancoPronto);
    dialogs.expectAllUsed();
}

// The link is lost around the COMMIT of a transaction. Lost before the COMMIT was sent (the server
// ended the session while the transaction was open), the transaction went with it: nothing was
// saved. Lost once the COMMIT was sent (here the server applies it and its answer never arrives),
// the program cannot know: it tells the lost write, and the row is there to be found.
TEST_F(LostConnection, ALinkLostBeforeTheCommitSavedNothingAndACommitWhoseAnswerIsLostIsALostWrite) {
    const QString lostWrite = QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação. "
                                             "Confira se ela foi concluída antes de repeti-la.");
    const QString nothingSaved = QStringLiteral("A conexão com o banco de dados foi perdida e a operação não "
                                                "foi concluída: nada dela foi gravado. Tente novamente.");
    test::LinkProxy proxy(QStringLiteral("127.0.0.1"), server->server().section(':', 1).toInt());
    db::ConnectionParams throughProxy = server->params();
    throughProxy.server = proxy.server();

    enum Moment { BeforeTheCommit, AnswerLost };
    struct Case {
        const char* name;
        Moment moment;
        bool nested;
    };
    const Case cases[] = {
        {"lost before the commit", BeforeTheCommit, false},
        {"lost before the commit, after an inner transaction", BeforeTheCommit, true},
        {"the commit's answer lost", AnswerLost, false},
        {"the commit's answer lost, after an inner transaction", AnswerLost, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->sql("DELETE FROM clientes;");
        // A KILL reaches the program directly; the proxy would pass the close on later.
        banco.open(c.moment == AnswerLost ? throughProxy : server->params());
        const int cutsBefore = proxy.cuts();
        std::optional<db::DbError> error;
        try {
            db::Transaction t(banco);
            insert("GRAVADO");
            if (c.nested) {
                db::Transaction inner(banco);
                insert("INTERNO");
                inner.commit();
            }
            if (c.moment == BeforeTheCommit)
                kill(banco);
            else
                proxy.cutAfterNextCommit();
            t.commit();
        } catch (const db::DbError& e) {
            error = e;
        }
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->lostConnection()) << error->code();
        EXPECT_EQ(banco.transactionDepth(), 0);
        if (c.moment == AnswerLost) {
            EXPECT_EQ(proxy.cuts(), cutsBefore + 1);
            EXPECT_EQ(error->text().toStdString(), lostWrite.toStdString());
            EXPECT_EQ(clientes(), c.nested ? 2 : 1) << "the server applied the commit";
        } else {
            EXPECT_EQ(error->text().toStdString(), nothingSaved.toStdString());
            EXPECT_EQ(clientes(), 0);
        }
        insert("DEPOIS");
        EXPECT_EQ(scalar(other, "SELECT COUNT(*) FROM clientes WHERE NOME='DEPOIS'").toInt(), 1)
            << "the program goes on";
    }
    EXPECT_EQ(serviceMessages, 0);
}

// The COMMIT's answer is lost and the server then stays out of reach: the user hears that the
// operation may have been saved before the message that the program stops, and it was saved.
TEST_F(LostConnection, ACommitWhoseAnswerIsLostWithTheServerAwayIsToldBeforeTheServiceMessage) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::ShellApp shell;
    test::LinkProxy proxy(QStringLiteral("127.0.0.1"), server->server().section(':', 1).toInt());
    db::Connection& conexao = shell.app->db();
    db::ConnectionParams params = givingUpSoon();
    params.server = proxy.server();
    conexao.open(params);
    shell.splash->watchConnection();

    proxy.cutAfterNextCommit(test::LinkProxy::AfterCut::Refuse);
    dialogs.expectBox(ui::DialogKind::Error,
                      QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação. "
                                     "Confira se ela foi concluída antes de repeti-la."));
    dialogs.expectBox(ui::DialogKind::Warning);
    ui::guarded([&] {
        db::Transaction t(conexao);
        db::Query(conexao, "INSERT INTO clientes (NOME) VALUES (:NOME)").bind("NOME", "GRAVADO").exec();
        t.commit();
    });

    EXPECT_EQ(proxy.cuts(), 1);
    ASSERT_EQ(dialogs.shown().size(), 2u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.shown()[1].caption, QStringLiteral("Serviço de Banco"));
    EXPECT_TRUE(
        dialogs.shown()[1].text.startsWith(QStringLiteral("Serviço de banco de dados não inicializado!")));
    EXPECT_FALSE(shell.splash->BancoPronto);
    EXPECT_EQ(clientes(), 1) << "the commit was applied";
    dialogs.expectAllUsed();
}

// Another session holds a table (LOCK TABLES, or a backup's global read lock): a write waiting for
// it gives up after the short wait, long before the read time-out, with the lock's message, and
// nothing of it is saved.
TEST_F(LostConnection, AStatementWaitingForATableGivesUpAfterTheShortWaitWithTheLockMessage) {
    const QString insertText = QStringLiteral(
        "A inclusão em clientes não foi feita: outra estação está usando os mesmos dados há mais de 5 "
        "segundos. Nada desta operação foi gravado; tente novamente.");
    const QString commitText = QStringLiteral(
        "A operação não foi feita: outra estação está usando os mesmos dados há mais de 5 segundos. Nada "
        "desta operação foi gravado; tente novamente.");
    auto hold = [&](const char* lock) {
        QSqlQuery q(QSqlDatabase::database(other.name(), false));
        ASSERT_TRUE(q.exec(QString::fromLatin1(lock))) << q.lastError().text().toStdString();
    };
    struct Case {
        const char* name;
        std::function<void()> statement;
        QString text;
    };
    const std::vector<Case> cases = {
        {"a write outside a transaction, the table locked for reading",
         [&] {
             hold("LOCK TABLES clientes READ");
             insert("NOVO");
         },
         insertText},
        {"a write inside a transaction, a global read lock held",
         [&] {
             hold("FLUSH TABLES WITH READ LOCK");
             db::Transaction t(banco);
             insert("NOVO");
             t.commit();
         },
         insertText},
        {"the commit, a global read lock taken after the write",
         [&] {
             db::Transaction t(banco);
             insert("NOVO");
             hold("FLUSH TABLES WITH READ LOCK");
             t.commit();
         },
         commitText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer waited;
        waited.start();
        std::optional<db::DbError> error;
        try {
            c.statement();
        } catch (const db::DbError& e) {
            error = e;
        }
        const qint64 ms = waited.elapsed();
        hold("UNLOCK TABLES");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), db::DbError::LockWaitTimeout);
        EXPECT_EQ(error->text().toStdString(), c.text.toStdString());
        EXPECT_GE(ms, 4'500);
        EXPECT_LT(ms, 20'000) << "the short wait, not the read time-out";
        EXPECT_EQ(banco.transactionDepth(), 0);
        EXPECT_EQ(clientes(), 0);
    }
    insert("DEPOIS");
    EXPECT_EQ(clientes(), 1);
}

// A restart while the labels window's opening waits for a product row that another station
// holds: its clearing is told as a write lost in flight, the program goes on, and the window opens
// with its list.
TEST_F(LostConnection, ARestartUnderAWaitingWriteEndsInTheLostWriteBoxAndTheProgramGoesOn) {
    test::TestDatabase::instance().reset();
    test::FakeDialogs dialogs;
    test::ShellApp shell;
    db::Connection& conexao = shell.app->db();
    conexao.open(server->params());
    shell.splash->watchConnection();
    server->sql("DELETE FROM produtos; INSERT INTO produtos (NOME, PRECO, SEL, QUANTIMPR) VALUES "
                "('ETIQUETADO', 10, 'S', 4), ('OUTRO', 5, NULL, 0);");
    other.open(server->params());
    TfrmImpressaoEtiquetas etiquetas;

    dialogs.expectBox(ui::DialogKind::Error,
                      QStringLiteral("A conexão com o banco de dados foi perdida durante a gravação. "
                                     "Confira se ela foi concluída antes de repeti-la."));
    restartWhileWaiting(
        conexao, [&] { etiquetas.showForm(); },
        QStringLiteral("SELECT NOME FROM produtos WHERE NOME='ETIQUETADO' FOR UPDATE"));
    ASSERT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_TRUE(shell.splash->BancoPronto);

    ASSERT_EQ(etiquetas.lista().rowCount(), 2) << "the window opened with its list";
    EXPECT_EQ(etiquetas.lista().index(0, TfrmImpressaoEtiquetas::colNome).data().toString(), "ETIQUETADO");
    // The next statement works: a tick is written.
    EXPECT_TRUE(etiquetas.lista().setData(etiquetas.lista().index(1, TfrmImpressaoEtiquetas::colSel),
                                          Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(scalar(other, "SELECT SEL FROM produtos WHERE NOME='OUTRO'").toString(), "S");
    EXPECT_EQ(dialogs.shown().size(), 1u) << dialogs.texts().join('|').toStdString();
    dialogs.expectAllUsed();
}

// A server clears the "#sql*" files of its tmpdir when it starts: this suite's server must not
// take the temporary tables of the server every other suite is using at the same moment.
TEST_F(LostConnection, RestartingThisServerLeavesTheSharedServersTemporaryFilesAlone) {
    const QString shared = scalar(test::testDb(), "SELECT @@tmpdir").toString();
    ASSERT_FALSE(shared.isEmpty());
    QFile probe(shared + QStringLiteral("/#sql-temptable-kolva-probe.MAD"));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.close();
    server->stop();
    server->start();
    EXPECT_TRUE(probe.exists()) << "deleted from " << shared.toStdString();
    probe.remove();
}

} // namespace
